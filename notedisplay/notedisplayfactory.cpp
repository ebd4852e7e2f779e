#include "notedisplay/notedisplayfactory.h"

#include <memory>

#include "app/app.h"
#include "app/settings.h"
#include "notedisplay/fatalerror.h"
#include "notedisplay/notedisplay.h"
#include "notedisplay/notedisplaytemplate.h"

#include "notedisplay/notedisplay_1.h"

static NoteDisplay* NewNoteDisplay_1(Note* pn, NoteDisplayTemplate_1* pndt)
{
    return new NoteDisplay_1(pn, pndt);
}
NoteDisplay* (*makeNoteDisplay_1)(Note*, NoteDisplayTemplate_1*) = NewNoteDisplay_1;

NoteDisplayFactory* theNoteDisplayFactory = nullptr;

NoteDisplayFactory::NoteDisplayFactory()
{
    NoteDisplayTemplate* initial = nullptr;
    if (theSettings->GetLong(PI_NOTE_DISPLAYTYPE) == 1) {
        unsigned long size = 0;
        const void* record = theSettings->GetBinary(PI_NOTE_DISPLAYDATA, &size);
        // An empty value is no record at all, the fatal "pv == NULL"; a record
        // of another size is not ours to read and the built-in look applies.
        if (size == 0)
            record = nullptr;
        if (record && size != NOTEDISPLAYDATA_1_SIZE)
            initial = new NoteDisplayTemplate_1();
        else
            initial = new NoteDisplayTemplate_1(record);
    } else {
        initial = new NoteDisplayTemplate_1();
    }
    Template(initial);
}

NoteDisplayFactory::~NoteDisplayFactory()
{
    delete pndt;
}

NoteDisplay* NoteDisplayFactory::New(Note* pn, NoteDisplayTemplate* pndtGiven)
{
    NoteDisplayTemplate* look = pndtGiven ? pndtGiven : pndt;
    if (!look)
        FatalError("NoteDisplayFactory::New", "pndt == NULL");
    // There is one kind of note window; the type does not choose.
    look->QueryDisplayType();
    if (!makeNoteDisplay_1)
        FatalError("NoteDisplayFactory::New", "makeNoteDisplay_1 == NULL");
    return makeNoteDisplay_1(pn, static_cast<NoteDisplayTemplate_1*>(look));
}

NoteDisplay* NoteDisplayFactory::New(Note* pn, FILE* pf)
{
    if (!pf)
        FatalError("NoteDisplayFactory::New", "pf == NULL");
    // The display type byte: one kind of window, so it is passed over.
    fgetc(pf);
    NoteDisplayTemplate_1 look(pf);
    return New(pn, &look);
}

void NoteDisplayFactory::Template(NoteDisplayTemplate* pndtNew)
{
    if (!pndtNew)
        FatalError("NoteDisplayFactory::Template", "pndt == NULL");
    if (pndt != pndtNew)
        delete pndt;
    pndt = pndtNew;
    theSettings->SetLong(PI_NOTE_DISPLAYTYPE, pndt->QueryDisplayType());
    ULONG cb = 0;
    std::unique_ptr<unsigned char[]> record(pndt->QueryDisplayData(&cb));
    theSettings->SetBinary(PI_NOTE_DISPLAYDATA, record.get(), cb);
}
