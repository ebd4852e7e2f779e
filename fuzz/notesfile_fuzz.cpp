// The notes-file reader as start-up runs it: the NoteList constructor with
// the file's path (header check, every record, every display block), then
// what a loaded list must satisfy whatever the bytes were.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/settings.h"
#include "find/finddialog.h"
#include "fuzz_setup.h"
#include "notedisplay/notedisplay.h"
#include "notedisplay/notedisplayfactory.h"
#include "notedisplay/notedisplaytemplate.h"
#include "notelist/notelistdisplay.h"
#include "notes/autosave.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "output/outputdialog.h"

namespace {

// The note window's stand-in: keeps the look the factory read from the
// display block and draws nothing, so that a run costs microseconds.
class FuzzDisplay : public NoteDisplay {
public:
    FuzzDisplay(Note* pn, NoteDisplayTemplate_1* pndt) : NoteDisplay(pn), look(*pndt) {}
    void SetText(const char*) override {}
    char* QueryText() override { return nullptr; }
    int Save(FILE* pf) override { return look.Save(pf); }
    void Close() override {}
    int Show() override { return 1; }
    void SetHidden(BOOL) override {}
    ULONG QueryHidden() override { return look.flMinimized ? SWP_MINIMIZE : 0; }
    void SetWordwrap(BOOL) override {}
    BOOL QueryWordwrap() override { return look.fWordwrap != 0; }
    BOOL QueryVScroll() override { return look.fVScroll != 0; }
    void SetVScroll(BOOL) override {}
    BOOL QueryHScroll() override { return look.fHScroll != 0; }
    void SetHScroll(BOOL) override {}
    BOOL QueryTasklist() override { return look.fTasklist != 0; }
    void SetTasklist(BOOL) override {}
    BOOL QueryAutohide() override { return look.fAutohide != 0; }
    void SetAutohide(BOOL) override {}
    BOOL QueryTitlebar() override { return look.fTitlebar != 0; }
    void SetTitlebar(BOOL) override {}
    BOOL Find(LONG*) override { return FALSE; }

    NoteDisplayTemplate_1 look;
};

NoteDisplay* MakeFuzzDisplay(Note* pn, NoteDisplayTemplate_1* pndt)
{
    return new FuzzDisplay(pn, pndt);
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "notes file: %s\n", what);
        std::abort();
    }
}

// The smallest note record: selection, number, length, display block
// without a font.
const size_t MIN_RECORD = 1 + 2 + 4 + NOTE_DISPLAY_BLOCK_FIXED;
const size_t HEADER = 21;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (!theSettings) {
        theSettings = new SettingsProfile(settingsItems, nullptr, PROFILE_VERSION);
        theSettings->ResetAll();
        theSettings->SetLong(PI_AUTOSAVE_DELAY, 0);
    }
    makeNoteDisplay_1 = MakeFuzzDisplay;
    makeOutputDialog = nullptr;
    std::string path = FuzzFolder() + "/jotta.nld";
    FuzzWriteFile(path, data, size);

    auto* list = new NoteList(path.c_str());

    size_t count = 0;
    size_t textBytes = 0;
    for (USHORT slot = 0; slot < MAX_NOTES; slot++) {
        Note* pn = list->notes[slot];
        if (!pn) {
            Check(!list->selected[slot], "a free slot is selected");
            continue;
        }
        count++;
        Check(pn->Number() == slot, "a note is not in the slot of its number");
        Check(pn->pnd && pn->pnd->pn == pn, "a note has no window of its own");
        const auto* display = static_cast<FuzzDisplay*>(pn->pnd);
        Check(strnlen(display->look.szFont, NOTE_FONT_SIZE) < NOTE_FONT_SIZE,
              "a font longer than its field");
        if (const char* text = pn->Text())
            textBytes += std::strlen(text);
    }
    Check(count == list->count, "the count differs from the notes in the table");
    Check(count == 0 || HEADER + count * MIN_RECORD + textBytes <= size,
          "more notes or text than the file holds");

    // The list leaves its notes and dialogs to its owner.
    StopAutosave();
    for (Note*& pn : list->notes) {
        delete pn;
        pn = nullptr;
    }
    delete list->pfd;
    list->pfd = nullptr;
    delete list->pod;
    list->pod = nullptr;
    delete list->pnld;
    list->pnld = nullptr;
    delete list;
    FuzzClearFolder();
    return 0;
}
