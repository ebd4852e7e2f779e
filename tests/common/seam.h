// A scripted seam for tests: answers message boxes and file dialogs from a
// script and records what was shown and every beep.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "pm.h"

struct ShownBox {
    HWND owner;
    std::string text;
    std::string caption;
    ULONG style;
};

struct ShownFileDialog {
    HWND owner;
    ULONG fl;
    std::string title;
    std::string fullFile;
};

struct BeepRecord {
    ULONG freq;
    ULONG dur;
};

class ScriptedSeam : public PmSeam {
public:
    ScriptedSeam();   // installs itself
    ~ScriptedSeam() override;  // restores the previous seam

    // Answers for the next boxes, in order; MBID_OK when the script is empty.
    std::deque<ULONG> boxAnswers;
    // Answers for the next file dialogs: a path, or "" for Cancel.
    std::deque<std::string> fileAnswers;

    std::vector<ShownBox> boxes;
    std::vector<ShownFileDialog> fileDialogs;
    std::vector<BeepRecord> beeps;

    ULONG MessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                     ULONG flStyle) override;
    BOOL FileDialog(HWND hwndOwner, PFILEDLG pfild) override;
    void Beep(ULONG freq, ULONG dur) override;

private:
    PmSeam* previous;
};
