// Runs steps inside a dialog's modal loop. Each step is a message posted to
// an object window, so it runs after everything posted before it; the
// messages a step posts run before the next step.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "app/app.h"
#include "pm.h"

class DialogDriver {
public:
    // dialog: an object with the dialog's window in `hwnd` while it runs and
    // a Run() that runs it (the find and the output dialog).
    template <typename Dialog>
    explicit DialogDriver(Dialog* dialog)
        : dialogWindow([dialog] { return dialog->hwnd; }), runDialog([dialog] { return dialog->Run(); })
    {
        static BOOL registered = WinRegisterClass(hab, "TestDialogDriver", DriverProc, 0, 0);
        EXPECT_TRUE(registered);
        hwnd = WinCreateWindow(HWND_OBJECT, "TestDialogDriver", "", 0, 0, 0, 0, 0, NULLHANDLE,
                               HWND_TOP, 0, nullptr, nullptr);
        WinSetWindowPtr(hwnd, QWL_USER, this);
    }
    ~DialogDriver() { WinDestroyWindow(hwnd); }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    DialogDriver& Then(std::function<void(HWND dlg)> step)
    {
        steps.push_back(std::move(step));
        return *this;
    }

    // The steps begin once the dialog runs, however it is opened.
    void Start() { WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID); }

    int Run()
    {
        Start();
        return runDialog();
    }

private:
    // After the last step the dialog must close within a few rounds of the
    // queue; otherwise the test fails instead of hanging.
    static constexpr int GRACE_ROUNDS = 8;

    static MRESULT DriverProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
    {
        if (msg != WM_USER)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (auto* driver = static_cast<DialogDriver*>(WinQueryWindowPtr(hwnd, QWL_USER)))
            driver->Next();
        return MRFROMLONG(0);
    }

    void Next()
    {
        HWND dlg = dialogWindow();
        if (!dlg)
            return;
        if (!steps.empty()) {
            auto step = std::move(steps.front());
            steps.pop_front();
            step(dlg);
        } else if (++rounds > GRACE_ROUNDS) {
            ADD_FAILURE() << "the dialog did not close";
            WinDismissDlg(dlg, DID_ERROR);
            return;
        }
        WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID);
    }

    std::function<HWND()> dialogWindow;  // the dialog while it runs, else 0
    std::function<int()> runDialog;      // runs the dialog modally
    HWND hwnd = NULLHANDLE;              // the object window the steps run in
    std::deque<std::function<void(HWND)>> steps;
    int rounds = 0;                      // queue rounds since the last step
};
