// The commands of the note list window: new notes, saving, the selection,
// the commands for the selected notes, find and output, the title bar, the
// About box and the end of the program.
#include "app/app.h"
#include "app/resources.h"
#include "app/settings.h"
#include "find/finddialog.h"
#include "notedisplay/fatalerror.h"
#include "notedisplay/notedisplay.h"
#include "notelist/notelistdisplay_1.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "output/outputdialog.h"

namespace {

const char* NotesPath()
{
    const char* path = theSettings->GetString(PI_FILES_NOTES);
    return path ? path : "";
}

// A note without a window counts as hidden.
bool Hidden(Note* pn)
{
    return !pn->pnd || pn->pnd->QueryHidden() != 0;
}

// The new selection flag of a note for one of the selection commands.
int32_t NewFlag(USHORT id, Note* pn, int32_t flag)
{
    switch (id) {
    case IDM_SELECT_ALL: return 1;
    case IDM_SELECT_HIDDEN: return Hidden(pn) ? 1 : 0;
    case IDM_SELECT_SHOWN: return Hidden(pn) ? 0 : 1;
    case IDM_SELECT_INVERT: return flag ? 0 : 1;
    default: return 0;
    }
}

}  // namespace

NoteList* NotelistDisplay_1::List()
{
    if (!pnl)
        FatalError("NotelistDisplay_1", "pnl == NULL");
    return pnl;
}

void NotelistDisplay_1::Command(USHORT id)
{
    NoteList* list = List();
    switch (id) {
    case IDM_NEW_BLANK:
        list->NewBlank();
        break;
    case IDM_NEW_CLIPBOARD:
        list->NewFromClipboard();
        break;
    case IDM_NEW_FILE:
        list->NewFromFile();
        break;
    case IDM_SAVE_ALL:
        list->Save(NotesPath());
        break;
    case IDM_CLOSE_DELETE:
        CloseCursorNote();
        break;
    case IDM_SELECT_ALL:
    case IDM_SELECT_NONE:
    case IDM_SELECT_HIDDEN:
    case IDM_SELECT_SHOWN:
    case IDM_SELECT_INVERT:
        SelectWhere(id);
        break;
    case IDM_SEL_FIND:
        if (list->pfd)
            list->pfd->Run();
        break;
    case IDM_SEL_PRINT:
        if (list->pod && list->pod->Run() == 1)
            list->ForSelected(IDM_SEL_PRINT);
        break;
    case IDM_TOGGLE_TITLEBAR:
        if (list->pnld)
            list->pnld->ToggleTitlebar();
        break;
    case IDM_PRODUCT_INFO:
        ShowAboutBox(hwndFrame);
        break;
    case IDM_EXIT:
        Exit();
        break;
    default:
        if (id >= IDM_SEL_TITLEBAR_ON && id <= IDM_SEL_CLOSE_DELETE)
            list->ForSelected(id);
        break;
    }
}

// Acts on the cursor entry, not on the selection; the user sees the note
// before being asked about it.
void NotelistDisplay_1::CloseCursorNote()
{
    Note* pn = CurrentNote();
    if (!pn)
        return;
    USHORT slot = pnl->Slot(pn->Number());
    if (slot != MAX_NOTES && pnl->notes[slot]->pnd)
        pnl->notes[slot]->pnd->Show();
    pn->Close();
}

void NotelistDisplay_1::SelectWhere(USHORT id)
{
    for (USHORT i = 0; i < MAX_NOTES; i++) {
        Note* pn = pnl->notes[i];
        if (!pn)
            continue;
        pnl->selected[i] = NewFlag(id, pn, pnl->selected[i]);
        if (!pnl->pnld)
            continue;
        if (pnl->selected[i])
            pnl->pnld->Select(pn->Number());
        else
            pnl->pnld->Deselect(pn->Number());
    }
}

// The program ends only once the notes are safe, or the user chose to end
// it after a failed save. An open find or output dialog is cancelled first,
// so that nothing done in it can come after the save.
void NotelistDisplay_1::Exit()
{
    NoteList* list = List();
    PmCancelDialogs();
    if (list->SaveForExit(NotesPath()))
        list->quit = 1;
}
