// Start-up, the message loop and the shutdown in their fixed order.
#include "app/app.h"
#include "app/commandline.h"
#include "app/desktopstart.h"
#include "app/instance.h"
#include "app/messageloop.h"
#include "app/resources.h"
#include "app/settings.h"
#include "find/finddialog.h"
#include "notes/autosave.h"
#include "notes/notelist.h"
#include "output/outputdialog.h"

#include "notelist/notelistdisplay.h"
#include "notelist/notelistdisplayfactory.h"

int main(int argc, char** argv)
{
    if (int code = AnswerHelpOrVersion(argc, argv); code >= 0) return code;
    if (int code = PrepareDesktopStart(); code >= 0) return code;
    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    RegisterResources();
    // Until the message loop runs, a session end leaves the notes file alone.
    CatchSessionEndAtStartUp();

    theSettings = new SettingsProfile(settingsItems, INI_FILE_NAME, PROFILE_VERSION);
    CommandLineSwitches switches = ParseCommandLine(argc, argv);

    // One program per notes file: a second start hands its switches to the
    // first one, brings its note list window forward and ends, writing
    // nothing; a first one that does not answer is said in a box.
    InstanceStart start = BeginInstance(theSettings->GetString(PI_FILES_NOTES), switches);
    if (start != InstanceStart::First) {
        theSettings->Discard();
        delete theSettings;
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        return start == InstanceStart::Forwarded ? 0 : 1;
    }

    NoteList* pnl = new NoteList(theSettings->GetString(PI_FILES_NOTES));
    if (!theNotelistDisplayFactory)
        theNotelistDisplayFactory = new NotelistDisplayFactory();
    pnl->SetDisplay(theNotelistDisplayFactory->New(pnl));

    // Start-up is over: only now may the automatic save run, and a session
    // end now saves through the note list window.
    InstanceRunning();
    RunMessageLoop(pnl);

    // The autosave thread is stopped and joined first, so that it can use
    // neither the settings nor the notes once they are gone.
    StopAutosave();
    EndInstance();
    delete theSettings;
    theNoteList = nullptr;
    delete pnl->pnld;
    pnl->pnld = nullptr;
    // The list leaves its dialog objects to its owner, as it does its window.
    delete pnl->pfd;
    pnl->pfd = nullptr;
    delete pnl->pod;
    pnl->pod = nullptr;
    delete pnl;

    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
