// Start-up, the message loop and the shutdown in their fixed order.
#include "app/app.h"
#include "app/commandline.h"
#include "app/resources.h"
#include "app/settings.h"
#include "notes/autosave.h"
#include "notes/notelist.h"

#include "notelist/notelistdisplay.h"
#include "notelist/notelistdisplayfactory.h"

int main(int argc, char** argv)
{
    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    RegisterResources();

    theSettings = new SettingsProfile(settingsItems, INI_FILE_NAME, PROFILE_VERSION);
    ParseCommandLine(argc, argv);

    NoteList* pnl = new NoteList(theSettings->GetString(PI_FILES_NOTES));
    if (!theNotelistDisplayFactory)
        theNotelistDisplayFactory = new NotelistDisplayFactory();
    pnl->SetDisplay(theNotelistDisplayFactory->New(pnl));

    QMSG qmsg;
    while (!pnl->quit) {
        if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
    }

    // The autosave thread is stopped and joined first, so that it can use
    // neither the settings nor the notes once they are gone.
    StopAutosave();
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
