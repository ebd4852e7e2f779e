// The note window's text: handing it to the editor and back, the title,
// and one step of find and replace.
#include <cstring>
#include <new>

#include "app/app.h"
#include "app/settings.h"
#include "app/tasklist.h"
#include "notedisplay/notedisplay_1.h"
#include "notes/note.h"

void NoteDisplay_1::SetText(const char* pszText)
{
    WinSendMsg(hwndMle, MLM_DISABLEREFRESH, MPVOID, MPVOID);
    // The editor reports the new text as a change; it is none of the user's,
    // and a note nobody edited must be written back as it was read.
    fSettingText = true;
    ULONG len = LONGFROMMR(WinSendMsg(hwndMle, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0),
                                      MPFROMLONG(-1)));
    WinSendMsg(hwndMle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(len));
    WinSendMsg(hwndMle, MLM_CLEAR, MPVOID, MPVOID);
    if (pszText) {
        // The whole length, so that texts of 64 KiB and more pass whole.
        ULONG cb = static_cast<ULONG>(std::strlen(pszText));
        IPT ipt = 0;
        WinSendMsg(hwndMle, MLM_SETIMPORTEXPORT, MPFROMP(const_cast<char*>(pszText)),
                   MPFROMLONG(cb));
        WinSendMsg(hwndMle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(cb));
    }
    textGiven = pszText ? pszText : "";
    fTextAsGiven = true;
    fSettingText = false;
    SetTitle(pn->Title());
    WinSendMsg(hwndMle, MLM_ENABLEREFRESH, MPVOID, MPVOID);
}

char* NoteDisplay_1::QueryText()
{
    // Unedited, a note goes back exactly as it came: its code page, line ends
    // and stray bytes survive moves, sizes, hiding and a new editor.
    if (fTextAsGiven) {
        char* copy = new (std::nothrow) char[textGiven.size() + 1];
        if (copy)
            std::memcpy(copy, textGiven.c_str(), textGiven.size() + 1);
        return copy;
    }
    ULONG len = LONGFROMMR(WinSendMsg(hwndMle, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0),
                                      MPFROMLONG(-1)));
    char* buffer = new (std::nothrow) char[static_cast<size_t>(len) + 1];
    if (!buffer)
        return nullptr;
    IPT ipt = 0;
    ULONG count = len;
    WinSendMsg(hwndMle, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(len));
    ULONG got = LONGFROMMR(WinSendMsg(hwndMle, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&count)));
    // An export that delivered less must not hand out the buffer's rest.
    buffer[got < len ? got : len] = '\0';
    return buffer;
}

BOOL NoteDisplay_1::QueryTyping()
{
    return modified || WinQueryFocus(HWND_DESKTOP) == hwndMle;
}

void NoteDisplay_1::SetTitle(const char* pszTitle)
{
    WinSetWindowText(hwndFrame, pszTitle);
    Tasks()->ChangeEntryTitle(hwndFrame, pszTitle);
}

BOOL NoteDisplay_1::Find(LONG* piptStart)
{
    const char* pszFind = theSettings->GetString(PI_FIND_TEXT);
    if (!pszFind)
        pszFind = "";
    MLE_SEARCHDATA sd{};
    sd.cb = sizeof sd;
    sd.pchFind = const_cast<char*>(pszFind);
    sd.cchFind = static_cast<SHORT>(std::strlen(pszFind));
    sd.iptStart = *piptStart;
    sd.iptStop = -1;
    ULONG options = MLFSEARCH_SELECTMATCH;
    if (theSettings->GetFlag(PI_FIND_CASESENSITIVE))
        options |= MLFSEARCH_CASESENSITIVE;
    if (!LONGFROMMR(WinSendMsg(hwndMle, MLM_SEARCH, MPFROMLONG(options), MPFROMP(&sd)))) {
        *piptStart = 0;
        return FALSE;
    }
    if (theSettings->GetFlag(PI_FIND_REPLACE)) {
        const char* pszReplace = theSettings->GetString(PI_FIND_REPLACETEXT);
        WinSendMsg(hwndMle, MLM_INSERT, MPFROMP(const_cast<char*>(pszReplace ? pszReplace : "")),
                   MPVOID);
        // The next step starts behind the inserted text: a replacement that
        // holds the search text ("2" by "22") must not be replaced again.
        *piptStart = LONGFROMMR(WinSendMsg(hwndMle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL), MPVOID));
        return TRUE;
    }
    *piptStart = sd.iptStart + 1;
    return TRUE;
}
