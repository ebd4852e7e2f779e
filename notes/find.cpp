// One step of the search through the selected notes: the next match after
// the remembered place, selected in its note, which comes to the front.
// Nothing more to find is told by beeps only.
#include "find/finddialog.h"
#include "notedisplay/notedisplay.h"
#include "notes/note.h"
#include "notes/notelist.h"

namespace {

bool Searchable(NoteList& list, int slot)
{
    return list.notes[slot] && list.selected[slot] && list.notes[slot]->pnd;
}

// The first searchable slot from slot upwards, or MAX_NOTES.
int32_t NextSearchable(NoteList& list, int32_t slot)
{
    for (; slot < MAX_NOTES; slot++)
        if (Searchable(list, slot))
            return slot;
    return MAX_NOTES;
}

}  // namespace

int NoteList::Find(int first)
{
    if (first) {
        findSlot = NextSearchable(*this, 0);
        findPos = 0;
        if (findSlot == MAX_NOTES) {
            DosBeep(1000, 100);
            DosBeep(2000, 100);
            return 0;
        }
    }
    for (;;) {
        // The remembered slot is searched again whatever its selection; a
        // slot without a note or window (closed since, never searched, or
        // past the end) counts as a note without further matches.
        NoteDisplay* pnd = nullptr;
        if (findSlot >= 0 && findSlot < MAX_NOTES && notes[findSlot])
            pnd = notes[findSlot]->pnd;
        LONG pos = findPos;
        bool found = pnd && pnd->Find(&pos);
        findPos = pos;
        if (found) {
            pnd->Activate(TRUE);
            return 1;
        }
        findSlot = NextSearchable(*this, findSlot < 0 ? 0 : findSlot + 1);
        if (findSlot == MAX_NOTES) {
            DosBeep(1000, 100);
            DosBeep(2000, 100);
            DosBeep(3000, 100);
            return 0;
        }
        findPos = 0;
    }
}
