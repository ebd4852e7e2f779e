/*
 * Replays queued answers to message boxes and file dialogs, logging each request first, so one
 * that ends in cancel or error is still on record.
 */
#include "seam.h"

#include <cstring>

ScriptedSeam::ScriptedSeam() : previous(PmSetSeam(this)) {}

// Seams that nest must be destroyed in reverse order of construction.
ScriptedSeam::~ScriptedSeam() { PmSetSeam(previous); }

ULONG ScriptedSeam::MessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                               ULONG flStyle)
{
    // A std::string cannot be built from a null pointer.
    boxes.push_back({hwndOwner, pszText ? pszText : "", pszCaption ? pszCaption : "", flStyle});
    if (boxAnswers.empty())
        return MBID_OK;
    ULONG answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

BOOL ScriptedSeam::FileDialog(HWND hwndOwner, PFILEDLG pfild)
{
    // Copied now because an accepted answer overwrites szFullFile below.
    fileDialogs.push_back({hwndOwner, pfild->fl, pfild->pszTitle ? pfild->pszTitle : "",
                           pfild->szFullFile});
    std::string answer;
    if (!fileAnswers.empty()) {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    }
    // An exhausted script cancels too, since answer is then still empty.
    if (answer.empty()) {
        pfild->lReturn = DID_CANCEL;
        return TRUE;
    }
    // As the desktop's dialog does, a path that does not fit is refused, not cut.
    if (answer.size() >= sizeof pfild->szFullFile) {
        pfild->lReturn = DID_ERROR;
        return FALSE;
    }
    pfild->lReturn = DID_OK;
    // The +1 copies the terminating null; a 10-byte buffer would take 9 characters at most.
    std::memcpy(pfild->szFullFile, answer.c_str(), answer.size() + 1);
    return TRUE;
}

void ScriptedSeam::Beep(ULONG freq, ULONG dur) { beeps.push_back({freq, dur}); }
