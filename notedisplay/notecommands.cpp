// The commands of a note: its menu items and its keyboard shortcuts.
#include "app/app.h"
#include "app/resources.h"
#include "app/settings.h"
#include "notedisplay/notedisplay_1.h"
#include "notedisplay/notedisplayfactory.h"
#include "notedisplay/notedisplaytemplate.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "output/outputdialog.h"

namespace {

const char* NotesPath()
{
    const char* path = theSettings->GetString(PI_FILES_NOTES);
    return path ? path : "";
}

}  // namespace

void NoteDisplay_1::Command(USHORT id)
{
    NoteList* pnl = pn->pnl;
    switch (id) {
    case IDM_HIDE:
        SetHidden(TRUE);
        break;
    case IDM_CLOSE_DELETE:
        // May delete this display; nothing may follow.
        Close();
        return;
    case IDM_TITLEBAR:
        SetTitlebar(!QueryTitlebar());
        break;
    case IDM_VSCROLL:
        SetVScroll(!QueryVScroll());
        break;
    case IDM_HSCROLL:
        SetHScroll(!QueryHScroll());
        break;
    case IDM_TASKLIST:
        SetTasklist(!QueryTasklist());
        break;
    case IDM_WORDWRAP:
        SetWordwrap(!QueryWordwrap());
        break;
    case IDM_AUTOHIDE:
        SetAutohide(!QueryAutohide());
        break;
    case IDM_PRINT_DIALOG:
        PrintNote(true);
        break;
    case IDM_PRINT_QUICK:
        PrintNote(false);
        break;
    case IDM_SAVE_DEFAULT:
        if (!theNoteDisplayFactory)
            theNoteDisplayFactory = new NoteDisplayFactory();
        theNoteDisplayFactory->Template(QueryTemplate());
        break;
    case IDM_CUT:
        WinSendMsg(hwndMle, MLM_CUT, MPVOID, MPVOID);
        break;
    case IDM_COPY:
        WinSendMsg(hwndMle, MLM_COPY, MPVOID, MPVOID);
        break;
    case IDM_PASTE:
        WinSendMsg(hwndMle, MLM_PASTE, MPVOID, MPVOID);
        break;
    case IDM_UNDO:
        WinSendMsg(hwndMle, MLM_UNDO, MPVOID, MPVOID);
        break;
    case IDM_NEW_BLANK:
        if (pnl)
            pnl->NewBlank();
        break;
    case IDM_NEW_CLIPBOARD:
        if (pnl)
            pnl->NewFromClipboard();
        break;
    case IDM_NEW_FILE:
        if (pnl)
            pnl->NewFromFile();
        break;
    case IDM_SAVE_ALL:
        if (pnl)
            pnl->Save(NotesPath());
        break;
    case IDM_PRODUCT_INFO:
        ShowAboutBox(hwndFrame);
        break;
    case IDM_EXIT:
        // The program ends only once the notes are safe, or the user chose
        // to end it after a failed save; open dialogs are cancelled first.
        PmCancelDialogs();
        if (pnl && pnl->SaveForExit(NotesPath()))
            pnl->quit = 1;
        break;
    default:
        break;
    }
}

// Outputs this note, after the output dialog when askFirst is set, else
// with the output settings as they are.
void NoteDisplay_1::PrintNote(bool askFirst)
{
    OutputDialog* pod = pn->pnl ? pn->pnl->pod : nullptr;
    if (!pod)
        return;
    if (askFirst) {
        // The dialog leaves every note usable: this one may be closed and
        // deleted, window and all, before it returns.
        HWND frame = hwndFrame;
        if (!pod->Run() || !WinIsWindow(hab, frame))
            return;
    }
    FILE* pf = pod->Open();
    if (!pf)
        return;
    pod->WriteNote(pf, pn);
    pod->Close(pf);
}
