// The note window: a frame whose client is filled by a multi-line editor
// holding the note's text, with a shared popup menu, shortcuts, dragging,
// automatic hiding and a title bar that can be taken off.
#pragma once

#include <cstdio>
#include <string>

#include "notedisplay/notedisplay.h"
#include "pm.h"

class NoteDisplayTemplate_1;
class TaskList;

// The client window class of every note window.
#define NOTE_CLASS "jotta.wc.notedisplay_1"
// The editor's window id inside the client.
#define NOTE_MLE_ID 1

class NoteDisplay_1 : public NoteDisplay {
public:
    // Builds, places and shows the window with the look of pndt (read only).
    NoteDisplay_1(Note* pn, NoteDisplayTemplate_1* pndt);
    // Destroys the window; the client and the editor go with the frame.
    ~NoteDisplay_1() override;

    void SetText(const char* pszText) override;
    char* QueryText() override;
    int Save(FILE* pf) override;
    void Close() override;
    int Show() override;
    void SetHidden(BOOL hide) override;
    ULONG QueryHidden() override;
    void SetWordwrap(BOOL on) override;
    BOOL QueryWordwrap() override;
    BOOL QueryVScroll() override;
    void SetVScroll(BOOL on) override;
    BOOL QueryHScroll() override;
    void SetHScroll(BOOL on) override;
    BOOL QueryTasklist() override;
    void SetTasklist(BOOL on) override;
    BOOL QueryAutohide() override;
    void SetAutohide(BOOL on) override;
    BOOL QueryTitlebar() override;
    void SetTitlebar(BOOL on) override;
    void SetModified(BOOL flag) override;
    BOOL Find(LONG* piptStart) override;
    void Activate(BOOL force) override;
    BOOL QueryTyping() override;

    // Creates the editor, or replaces it keeping its colours, font, text and
    // changed state (the arguments are then placeholders).
    void CreateEditor(ULONG rgbFg, ULONG rgbBg, const char* pszFont);
    // A new template describing the window as it is now; the caller owns it.
    NoteDisplayTemplate_1* QueryTemplate();
    // The frame's text and the task-list entry's title.
    void SetTitle(const char* pszTitle);

    // Moves the note with an outline that stays on the desktop.
    void TrackMove();
    // Opens the shared note menu with this note's check marks.
    void PopupMenu();
    // Sets this note's check marks and the undo item in the shared menu.
    void PreparePopupMenu();
    // Carries out a command of the note menu or the note's shortcuts.
    void Command(USHORT id);

    // Handlers of the client window's messages.
    void SizeEditor(LONG cx, LONG cy);
    void Activated(BOOL active);
    void EditorChanged();

    ULONG fTitlebar = 1;              // title bar, system menu and min/max attached
    PFNWP pfnwpMle = nullptr;         // the editor's own procedure (subclassed)
    HWND hwndMle = NULLHANDLE;        // the editor; replaced by CreateEditor
    HWND hwndFrame = NULLHANDLE;      // the frame window
    HWND hwndClient = NULLHANDLE;     // the client window (NOTE_CLASS)
    HWND hwndSysMenu = NULLHANDLE;    // FID_SYSMENU, attached or not
    HWND hwndTitleBar = NULLHANDLE;   // FID_TITLEBAR, attached or not
    HWND hwndMinMax = NULLHANDLE;     // FID_MINMAX, attached or not
    ULONG fHScroll = 0;               // the editor has a horizontal scroll bar
    ULONG fVScroll = 0;               // the editor has a vertical scroll bar
    ULONG fWordwrap = 0;              // the editor wraps words
    ULONG fAutohide = 0;              // minimizes itself when deactivated
    ULONG fReserved = 0;              // always 0; saved as the template's fReserved
    ULONG fTasklist = 0;              // the frame has a task-list entry

private:
    // The task list, made on first use.
    static TaskList* Tasks();
    void PrintNote(bool askFirst);
    void SetCheck(USHORT id, ULONG flag);

    HACCEL haccel = NULLHANDLE;       // this window's own shortcut table
    bool fSettingText = false;        // SetText is filling the editor
    std::string textGiven;            // the bytes SetText last put into the editor
    bool fTextAsGiven = false;        // nobody has changed the editor's text since
};

// The client window's procedure and the editor's subclass procedure.
MRESULT NoteWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT NoteMleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Shared by all note windows for the whole run.
extern BOOL fNoteClassRegistered;  // NOTE_CLASS is registered
extern HWND hwndNoteMenu;          // the note popup menu, loaded once
