// Stand-ins for the two windows, so that the notes can be driven without a
// screen: a note display that keeps its text and look and acts on autosave
// as the note window does, and a list display that records every report.
// Also the fixture that gives each test its own folder and settings.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/settings.h"
#include "find/finddialog.h"
#include "notedisplay/notedisplay.h"
#include "notedisplay/notedisplayfactory.h"
#include "notedisplay/notedisplaytemplate.h"
#include "notelist/notelistdisplay.h"
#include "notes/autosave.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "output/outputdialog.h"
#include "seam.h"

class TestDisplay : public NoteDisplay {
public:
    TestDisplay(Note* pn, NoteDisplayTemplate_1* pndt) : NoteDisplay(pn), look(*pndt) { live++; }
    ~TestDisplay() override { live--; }

    void SetText(const char* pszText) override
    {
        text = pszText ? pszText : "";
        calls.push_back("SetText");
    }
    char* QueryText() override
    {
        calls.push_back("QueryText");
        char* copy = new char[text.size() + 1];
        std::memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    }
    int Save(FILE* pf) override
    {
        look.flMinimized = hidden;
        return look.Save(pf);
    }
    void Close() override { pn->Close(); }
    int Show() override
    {
        hidden = 0;
        return 1;
    }
    void SetHidden(BOOL hide) override
    {
        hidden = hide ? SWP_MINIMIZE : 0;
        SetModified(TRUE);
    }
    ULONG QueryHidden() override { return hidden; }
    void SetWordwrap(BOOL on) override { look.fWordwrap = on; }
    BOOL QueryWordwrap() override { return look.fWordwrap; }
    BOOL QueryVScroll() override { return look.fVScroll; }
    void SetVScroll(BOOL on) override { look.fVScroll = on; }
    BOOL QueryHScroll() override { return look.fHScroll; }
    void SetHScroll(BOOL on) override { look.fHScroll = on; }
    BOOL QueryTasklist() override { return look.fTasklist; }
    void SetTasklist(BOOL on) override { look.fTasklist = on; }
    BOOL QueryAutohide() override { return look.fAutohide; }
    void SetAutohide(BOOL on) override
    {
        look.fAutohide = on;
        calls.push_back(on ? "SetAutohide 1" : "SetAutohide 0");
    }
    BOOL QueryTitlebar() override { return look.fTitlebar; }
    void SetTitlebar(BOOL on) override { look.fTitlebar = on; }
    // As the note window does: a change starts the countdown, a fetch ends it.
    void SetModified(BOOL flag) override
    {
        modified = flag;
        if (flag)
            AutosaveChanged();
        else
            AutosaveFetched();
    }
    BOOL Find(LONG*) override { return FALSE; }

    // What the user does in the editor.
    void Edit(const std::string& newText)
    {
        text = newText;
        SetModified(TRUE);
    }

    std::string text;                // the editor's text
    NoteDisplayTemplate_1 look;      // position, colours, font, options
    ULONG hidden = 0;                // SWP_MINIMIZE while minimized
    std::vector<std::string> calls;  // the calls that matter to the tests
    static inline int live = 0;      // displays not yet deleted
};

inline NoteDisplay* MakeTestDisplay(Note* pn, NoteDisplayTemplate_1* pndt)
{
    return new TestDisplay(pn, pndt);
}

inline TestDisplay* DisplayOf(Note* pn)
{
    return static_cast<TestDisplay*>(pn->pnd);
}

class TestListDisplay : public NotelistDisplay {
public:
    using NotelistDisplay::NotelistDisplay;
    int Add(Note* pn) override { return Log("Add " + std::to_string(pn->Number())); }
    int Remove(USHORT number) override { return Log("Remove " + std::to_string(number)); }
    int Select(USHORT number) override { return Log("Select " + std::to_string(number)); }
    int Deselect(USHORT number) override { return Log("Deselect " + std::to_string(number)); }
    void Emptied() override { Log("Emptied"); }
    int SetTitle(USHORT number, const char* title) override
    {
        return Log("SetTitle " + std::to_string(number) + " " + title);
    }
    void Save() override { Log("Save"); }
    int ToggleTitlebar() override { return fTitlebar = !fTitlebar; }

    int Log(const std::string& call)
    {
        calls.push_back(call);
        return 1;
    }
    std::vector<std::string> calls;
};

using Bytes = std::vector<unsigned char>;

inline Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes BytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Each test: its own folder, fresh settings with autosave off, the test
// display as the note window, and no output dialog.
// A seam that runs a step once, inside the next box shown, as what the user
// or the program does while that box is open.
class StepInBoxSeam : public ScriptedSeam {
public:
    std::function<void()> inBox;
    ULONG MessageBox(HWND owner, PCSZ text, PCSZ caption, ULONG style) override
    {
        if (inBox) {
            auto step = std::move(inBox);
            inBox = nullptr;
            step();
        }
        return ScriptedSeam::MessageBox(owner, text, caption, style);
    }
};

class NotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "jotta-notes-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        notesPath = dir + "/jotta.nld";
        seam = std::make_unique<ScriptedSeam>();
        theSettings = new SettingsProfile(settingsItems, nullptr, PROFILE_VERSION);
        theSettings->ResetAll();
        theSettings->SetLong(PI_AUTOSAVE_DELAY, 0);
        theSettings->SetLong(PI_MISC_CONFIRMCLOSE, 0);
        theSettings->SetString(PI_FILES_NOTES, notesPath.c_str());
        makeNoteDisplay_1 = MakeTestDisplay;
        makeOutputDialog = nullptr;
        AutosaveLoaded();  // nothing pending from an earlier test
    }

    void TearDown() override
    {
        DestroyList();
        delete theNoteDisplayFactory;
        theNoteDisplayFactory = nullptr;
        delete theSettings;
        theSettings = nullptr;
        seam.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    NoteList* MakeList(const std::string& path)
    {
        DestroyList();
        list = new NoteList(path.c_str());
        ReleaseAutosave();  // as start-up does when it reaches the message loop
        return list;
    }

    // The list leaves its notes, windows and dialog objects to the end of
    // the program; a test releases them itself.
    void DestroyList()
    {
        if (!list)
            return;
        StopAutosave();
        for (Note*& pn : list->notes) {
            delete pn;
            pn = nullptr;
        }
        delete list->pnld;
        delete list->pfd;
        delete list->pod;
        delete list;
        list = nullptr;
    }

    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const ShownBox& box : seam->boxes)
            captions.push_back(box.caption);
        return captions;
    }

    std::string dir;
    std::string notesPath;
    std::unique_ptr<ScriptedSeam> seam;
    NoteList* list = nullptr;
};

// Serves messages (the autosave's request among them) until done() holds or
// the deadline passes; true when done() held.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds deadline)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    QMSG qmsg;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &qmsg);
        DosSleep(10);
    }
    return true;
}
