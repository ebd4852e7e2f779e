// Command, control and resource identifiers of the program, and the
// registration of its resources (menus, accelerator tables, dialog
// templates, the icon) with the platform.
#pragma once

#include "pm.h"

// Resource identifiers.
enum : USHORT {
    ID_NOTELIST_MENU = 1,
    ID_NOTE_MENU = 2,
};
enum : USHORT {
    ID_NOTE_ACCEL = 1,
    ID_NOTELIST_ACCEL = 2,
};
enum : USHORT {
    ID_OUTPUT_DLG = 1,
    ID_FIND_DLG = 2,
    ID_ABOUT_DLG = 3,
};
enum : USHORT {
    ID_APP_ICON = 3,
};

// Command identifiers: the first parameter of WM_COMMAND. The submenu
// identifiers (36 to 40, 42 to 44, 62, 72) are never sent.
enum : USHORT {
    IDM_NEW_BLANK = 1,
    IDM_EXIT = 2,
    IDM_TITLEBAR = 4,
    IDM_VSCROLL = 5,
    IDM_HSCROLL = 6,
    IDM_WORDWRAP = 7,
    IDM_AUTOHIDE = 9,
    IDM_SAVE_DEFAULT = 10,
    IDM_CLOSE_DELETE = 11,
    IDM_TASKLIST = 12,
    IDM_HIDE = 13,
    IDM_SELECT_ALL = 14,
    IDM_SELECT_NONE = 16,
    IDM_SEL_TITLEBAR_ON = 17,
    IDM_SEL_TITLEBAR_OFF = 18,
    IDM_SEL_VSCROLL_ON = 19,
    IDM_SEL_VSCROLL_OFF = 20,
    IDM_SEL_HSCROLL_ON = 21,
    IDM_SEL_HSCROLL_OFF = 22,
    IDM_SEL_TASKLIST_YES = 23,
    IDM_SEL_TASKLIST_NO = 24,
    IDM_SEL_WORDWRAP_ON = 25,
    IDM_SEL_WORDWRAP_OFF = 26,
    IDM_SEL_AUTOHIDE_ON = 29,
    IDM_SEL_AUTOHIDE_OFF = 30,
    IDM_SEL_SHOW = 31,
    IDM_SEL_HIDE = 32,
    IDM_SEL_CLOSE_DELETE = 33,
    IDM_SEL_FIND = 34,
    IDM_SEL_PRINT = 35,
    IDM_SEL_TITLEBAR = 36,
    IDM_SEL_VSCROLL = 37,
    IDM_SEL_HSCROLL = 38,
    IDM_SEL_TASKLIST = 39,
    IDM_SEL_WORDWRAP = 40,
    IDM_SEL_AUTOHIDE = 42,
    IDM_SELECT = 43,
    IDM_FOR_SELECTED = 44,
    IDM_SELECT_HIDDEN = 45,
    IDM_SELECT_SHOWN = 46,
    IDM_SELECT_INVERT = 47,
    IDM_SAVE_ALL = 61,
    IDM_PRINT = 62,
    IDM_PRINT_QUICK = 63,
    IDM_PRINT_DIALOG = 64,
    IDM_PRODUCT_INFO = 65,
    IDM_CUT = 67,
    IDM_COPY = 68,
    IDM_PASTE = 69,
    IDM_NEW_CLIPBOARD = 70,
    IDM_NEW_FILE = 71,
    IDM_NEW_NOTE = 72,
    IDM_UNDO = 73,
    IDM_TOGGLE_TITLEBAR = 74,
};

// Dialog control identifiers.
enum : USHORT {
    IDC_OUT_FILE = 48,
    IDC_OUT_FILENAME = 49,
    IDC_OUT_BROWSE = 50,
    IDC_OUT_DEVICE = 51,
    IDC_OUT_DEVICELIST = 52,
    IDC_OUT_HEADLINE = 53,
    IDC_OUT_OUTPUT = 54,
    IDC_FIND_TEXT = 55,
    IDC_FIND_REPLACE = 56,
    IDC_FIND_REPLACETEXT = 57,
    IDC_FIND_CASE = 58,
    IDC_FIND_FIRST = 59,
    IDC_FIND_NEXT = 60,
    // The About box's two lines that tell where the notes are and when they are saved.
    IDC_ABOUT_SAVED = 61,
    IDC_ABOUT_FILES = 62,
};

// The icon, a PNG file embedded by the build.
extern const unsigned char jottaIconData[];
extern const unsigned long jottaIconSize;

// Registers the program's resources as module 0 (again, if called again).
void RegisterResources();
