// The real note window on the offscreen platform: each test in its own
// folder with settings from an INI file there, notes in a list of their own.
#pragma once

#include "testdisplay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "app/resources.h"
#include "app/tasklist.h"
#include "core.h"
#include "notedisplay/notedisplay_1.h"

inline NoteDisplay* MakeNoteWindow(Note* pn, NoteDisplayTemplate_1* pndt)
{
    return new NoteDisplay_1(pn, pndt);
}

inline NoteDisplay_1* WindowOf(Note* pn)
{
    return static_cast<NoteDisplay_1*>(pn->pnd);
}

inline SWP PosOf(HWND hwnd)
{
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

struct Rect {
    LONG x, y, cx, cy;
    bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.cx << ", " << r.cy << ")";
}

inline Rect RectOf(HWND hwnd)
{
    SWP swp = PosOf(hwnd);
    return Rect{swp.x, swp.y, swp.cx, swp.cy};
}

inline Rect RestoreOf(HWND hwnd)
{
    return Rect{static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_XRESTORE)),
                static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_YRESTORE)),
                static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_CXRESTORE)),
                static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_CYRESTORE))};
}

inline std::string EditorText(HWND hwndMle)
{
    LONG n = WinQueryWindowTextLength(hwndMle);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    WinQueryWindowText(hwndMle, n + 1, text.data());
    text.resize(static_cast<size_t>(n));
    return text;
}

// Types one character into the editor as the user would.
inline void TypeInto(HWND hwndMle, char c)
{
    pm::Window* w = pm::win(hwndMle);
    ASSERT_TRUE(w && w->widget);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(w->widget, &press);
}

class NoteWindowTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        RegisterResources();
        delete theSettings;
        iniPath = dir + "/jotta.ini";
        theSettings = new SettingsProfile(settingsItems, iniPath.c_str(), PROFILE_VERSION);
        theSettings->SetLong(PI_AUTOSAVE_DELAY, 0);
        theSettings->SetLong(PI_MISC_CONFIRMCLOSE, 0);
        theSettings->SetString(PI_FILES_NOTES, notesPath.c_str());
        makeNoteDisplay_1 = MakeNoteWindow;
        MakeList(notesPath);
    }

    // A note in the list, shown in a window with the given look.
    Note* AddNote(const NoteDisplayTemplate_1& look, const char* text = nullptr)
    {
        USHORT number = 0;
        while (list->notes[number])
            number++;
        Note* pn = new Note(text, number);
        list->Add(pn);
        NoteDisplayTemplate_1 copy = look;
        pn->SetDisplay(new NoteDisplay_1(pn, &copy));
        return pn;
    }

    Note* AddNote(const char* text = nullptr) { return AddNote(NoteDisplayTemplate_1(), text); }

    // Delivers the messages posted so far (menu choices, closes).
    static void Pump()
    {
        QMSG qmsg;
        for (int i = 0; i < 5; i++) {
            QApplication::processEvents();
            while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
                WinDispatchMsg(hab, &qmsg);
        }
    }

    std::string iniPath;
};
