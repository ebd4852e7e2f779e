// The notes file as start-up loads it, through the real note windows on Qt's
// offscreen platform: every position, size and look of a display block
// reaches the window system, which then paints what it was given. A file that
// makes a window too large to paint, overflows on the way or never finishes
// shows here as a sanitizer report or a run that does not end.
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/resources.h"
#include "app/settings.h"
#include "find/finddialog.h"
#include "fuzz_setup.h"
#include "notedisplay/notedisplay_1.h"
#include "notedisplay/notedisplayfactory.h"
#include "notedisplay/notedisplaytemplate.h"
#include "notelist/notelistdisplay.h"
#include "notes/autosave.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "output/outputdialog.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "note windows: %s\n", what);
        std::abort();
    }
}

// The real note window, without automatic hiding: Qt's offscreen platform
// activates another window whenever one is minimized (a window manager does
// not), so two notes that hide when they lose the activation would hand it to
// each other for ever.
NoteDisplay* MakeNoteWindow(Note* pn, NoteDisplayTemplate_1* pndt)
{
    NoteDisplayTemplate_1 look = *pndt;
    look.fAutohide = 0;
    return new NoteDisplay_1(pn, &look);
}

// Lets the windows be laid out and painted; posted messages are dropped, as
// no message loop runs here.
void Paint()
{
    QMSG qmsg;
    for (int i = 0; i < 3; i++)
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (!theSettings) {
        RegisterResources();
        theSettings = new SettingsProfile(settingsItems, nullptr, PROFILE_VERSION);
        theSettings->ResetAll();
        theSettings->SetLong(PI_AUTOSAVE_DELAY, 0);
    }
    makeNoteDisplay_1 = MakeNoteWindow;
    makeOutputDialog = nullptr;
    std::string path = FuzzFolder() + "/jotta.nld";
    FuzzWriteFile(path, data, size);

    auto* list = new NoteList(path.c_str());
    Paint();

    for (Note* pn : list->notes) {
        if (!pn)
            continue;
        auto* pnd = static_cast<NoteDisplay_1*>(pn->pnd);
        Check(pnd && WinIsWindow(hab, pnd->hwndFrame) && WinIsWindow(hab, pnd->hwndMle),
              "a note has no window");
        SWP swp{};
        Check(WinQueryWindowPos(pnd->hwndFrame, &swp), "a note window has no position");
    }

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
    Paint();
    FuzzClearFolder();
    return 0;
}
