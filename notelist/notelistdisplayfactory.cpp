#include "notelist/notelistdisplayfactory.h"

#include "app/app.h"
#include "app/settings.h"
#include "notelist/notelistdisplay_1.h"

NotelistDisplayFactory* theNotelistDisplayFactory = nullptr;

NotelistDisplayFactory::NotelistDisplayFactory()
{
    long type = theSettings->GetLong(PI_NOTELIST_DISPLAYTYPE);
    if (type == 0) {
        kind = 1;
        pnldd = std::make_unique<NotelistDisplayData_1>();
        return;
    }
    kind = static_cast<USHORT>(type);
    // A type without a record (an empty value is none) leaves pnldd NULL;
    // the window refuses that. A record of the wrong size is not ours and
    // gives the built-in layout.
    unsigned long size = 0;
    const void* record = theSettings->GetBinary(PI_NOTELIST_DISPLAYDATA, &size);
    if (record && size > 0)
        pnldd = std::make_unique<NotelistDisplayData_1>(record, size);
}

NotelistDisplayFactory::~NotelistDisplayFactory() = default;

// There is one window kind; the stored kind does not choose among others.
NotelistDisplay* NotelistDisplayFactory::New(NoteList* pnl)
{
    return new NotelistDisplay_1(pnl, pnldd.get());
}
