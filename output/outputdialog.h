// Output of notes: the output dialog that chooses the target, and the
// writer that sends notes as plain bytes to a device or a file.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <string>

#include "pm.h"

class Note;
class NoteList;

class OutputDialog {
public:
    explicit OutputDialog(NoteList* pnl);
    OutputDialog(const OutputDialog&) = delete;
    OutputDialog& operator=(const OutputDialog&) = delete;

    // Shows the dialog modally: 1 when the user chose "Output", else 0. The
    // "Print" settings hold the dialog's final state either way.
    int Run();
    // Opens the target the settings name; NULL after an error box.
    FILE* Open();
    // Writes one note: optional headline, its text, a blank line. 1 when all
    // was written, 0 after the write error was reported (once per output).
    int WriteNote(FILE* pf, Note* pn);
    // Closes a stream from Open; for the print queue waits until the spooler
    // has taken the job. 1 when everything reached the target, 0 after a
    // "FILE ERROR" box.
    int Close(FILE* pf);
    // The file dialog behind "Find...": 1 and the setting changed when a
    // file was chosen, else 0.
    int AskFile();

    NoteList* pnl;            // the owning collection
    HWND hwnd = NULLHANDLE;   // the dialog while Run runs

private:
    friend MRESULT OutputDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    void ReportWriteError(int error);

    // What each running dialog returns (1 = output), by its window: two
    // dialogs open at once each keep their own.
    std::map<HWND, ULONG> results;
    FILE* pfOpen = nullptr;    // the stream of the output in progress
    std::string target;        // its name as the user knows it ("PRN", a path)
    pid_t pidSpooler = -1;     // the print spooler fed by pfOpen, or -1
    bool fWriteFailed = false; // a write error was already reported
};

// The dialog procedure of ID_OUTPUT_DLG; the creation parameter is the
// OutputDialog.
MRESULT OutputDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
