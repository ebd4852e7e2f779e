// The loop behind the note list's "For selected" commands: one command for
// every selected note that has a window, in ascending note number.
#include "app/resources.h"
#include "notedisplay/notedisplay.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "output/outputdialog.h"

namespace {

// Does one command to one note; the note may be gone afterwards (close).
void Apply(USHORT command, Note* pn, OutputDialog* pod, FILE* pf)
{
    NoteDisplay* pnd = pn->pnd;
    switch (command) {
    case IDM_SEL_TITLEBAR_ON: pnd->SetTitlebar(TRUE); break;
    case IDM_SEL_TITLEBAR_OFF: pnd->SetTitlebar(FALSE); break;
    case IDM_SEL_VSCROLL_ON: pnd->SetVScroll(TRUE); break;
    case IDM_SEL_VSCROLL_OFF: pnd->SetVScroll(FALSE); break;
    case IDM_SEL_HSCROLL_ON: pnd->SetHScroll(TRUE); break;
    case IDM_SEL_HSCROLL_OFF: pnd->SetHScroll(FALSE); break;
    case IDM_SEL_TASKLIST_YES: pnd->SetTasklist(TRUE); break;
    case IDM_SEL_TASKLIST_NO: pnd->SetTasklist(FALSE); break;
    case IDM_SEL_WORDWRAP_ON: pnd->SetWordwrap(TRUE); break;
    case IDM_SEL_WORDWRAP_OFF: pnd->SetWordwrap(FALSE); break;
    case IDM_SEL_AUTOHIDE_ON: pnd->SetAutohide(TRUE); break;
    case IDM_SEL_AUTOHIDE_OFF: pnd->SetAutohide(FALSE); break;
    case IDM_SEL_SHOW: pnd->SetHidden(FALSE); break;
    case IDM_SEL_HIDE: pnd->SetHidden(TRUE); break;
    case IDM_SEL_CLOSE_DELETE: pnd->Close(); break;
    case IDM_SEL_PRINT: pod->WriteNote(pf, pn); break;
    default: break;
    }
}

}  // namespace

int NoteList::ForSelected(USHORT command)
{
    // Only the output opens anything; every other command leaves files alone.
    FILE* pf = nullptr;
    if (command == IDM_SEL_PRINT) {
        if (!pod)
            return 0;
        pf = pod->Open();
        if (!pf)
            return 0;
    }
    int visited = 0;
    for (USHORT i = 0; i < MAX_NOTES; i++) {
        Note* pn = notes[i];
        if (!pn)
            continue;
        USHORT slot = Slot(pn->Number());
        if (slot == MAX_NOTES || !selected[slot] || !pn->pnd)
            continue;
        visited++;
        Apply(command, pn, pod, pf);
    }
    if (pf)
        pod->Close(pf);
    return visited;
}
