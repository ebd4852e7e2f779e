// The platform layer: windows, messages, controls, menus, dialogs, profile
// and system services, as the program calls them. This is the only header of
// pm/ that code outside pm/ includes; no Qt type appears here.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Basic types. Widths are those of the original platform so that records
// keep their sizes; MPARAM and MRESULT are pointer-sized.

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef uint32_t BOOL;
typedef ULONG APIRET;
typedef void* PVOID;
typedef char* PSZ;
typedef const char* PCSZ;
typedef char* PCHAR;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef USHORT* PUSHORT;
typedef BOOL* PBOOL;

typedef ULONG LHANDLE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HSWITCH;
typedef LHANDLE HINI;
typedef LHANDLE HACCEL;
typedef LHANDLE HMODULE;
typedef LHANDLE HPS;
typedef LHANDLE HPOINTER;
typedef LHANDLE HPROGRAM;
typedef ULONG PID;
typedef ULONG TID;
typedef PID* PPID;
typedef TID* PTID;
typedef HWND* PHWND;

typedef void* MPARAM;
typedef void* MRESULT;
typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
typedef void (*PFNTHREAD)(ULONG arg);

#define NULLHANDLE ((LHANDLE)0)
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Message parameter packing.
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(USHORT)(c))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)(((ULONG)(uintptr_t)(mp)) >> 16))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) \
    ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)(((ULONG)(uintptr_t)(mr)) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))

// ---------------------------------------------------------------------------
// Records.

struct POINTL {
    LONG x;
    LONG y;
};
typedef POINTL* PPOINTL;

struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};
typedef RECTL* PRECTL;

// Window position: flags, size, position, z-order; the field order is part
// of records the program stores.
struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
typedef SWP* PSWP;

struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
typedef QMSG* PQMSG;

struct TRACKINFO {
    LONG cxBorder;
    LONG cyBorder;
    LONG cxGrid;
    LONG cyGrid;
    LONG cxKeyboard;
    LONG cyKeyboard;
    RECTL rclTrack;
    RECTL rclBoundary;
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG fs;
};
typedef TRACKINFO* PTRACKINFO;

#define MAXNAMEL 60
struct SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    HPROGRAM hprog;
    PID idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    CHAR szSwtitle[MAXNAMEL + 4];
    ULONG bProgType;
};
typedef SWCNTRL* PSWCNTRL;

// Menu item as MM_QUERYITEM fills it.
struct MENUITEM {
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;
    ULONG hItem;
};
typedef MENUITEM* PMENUITEM;

// Search record of the multi-line editor.
struct MLE_SEARCHDATA {
    USHORT cb;
    PCHAR pchFind;
    PCHAR pchReplace;
    SHORT cchFind;
    SHORT cchReplace;
    LONG iptStart;
    LONG iptStop;
    USHORT cchFound;
};
typedef MLE_SEARCHDATA* PMLE_SEARCHDATA;
typedef LONG IPT;
typedef IPT* PIPT;

#define CCHMAXPATH 260
struct FILEDLG {
    ULONG cbSize;
    ULONG fl;
    ULONG ulUser;
    LONG lReturn;
    LONG lSRC;
    PSZ pszTitle;
    PSZ pszOKButton;
    PVOID pfnDlgProc;
    PSZ pszIType;
    PVOID papszITypeList;
    PSZ pszIDrive;
    PVOID papszIDriveList;
    HMODULE hMod;
    CHAR szFullFile[CCHMAXPATH];
    PVOID papszFQFilename;
    ULONG ulFQFCount;
    USHORT usDlgId;
    SHORT x;
    SHORT y;
    SHORT sEAType;
};
typedef FILEDLG* PFILEDLG;

// ---------------------------------------------------------------------------
// Special windows and window-word offsets.

#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

#define QWL_USER 0
#define QWL_STYLE (-2)
#define QWS_ID (-1)
#define QWS_XRESTORE 0x000C
#define QWS_YRESTORE 0x000E
#define QWS_CXRESTORE 0x0010
#define QWS_CYRESTORE 0x0012

#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_FRAMEOWNER 7

// Frame control ids.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// ---------------------------------------------------------------------------
// Messages.

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_CALCVALIDRECTS 0x0009
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030
#define WM_CHAR 0x007A
#define WM_INITDLG 0x003B
#define WM_SAVEAPPLICATION 0x003E
#define WM_UPDATEFRAME 0x0042
#define WM_MINMAXFRAME 0x0046
#define WM_PRESPARAMCHANGED 0x0049
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BEGINDRAG 0x0420
#define WM_CONTEXTMENU 0x0424
#define WM_USER 0x1000

// WM_SYSCOMMAND values (the system menu and frame buttons).
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_RESTORE 0x8008

// Command sources in WM_COMMAND's mp2.
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

// ---------------------------------------------------------------------------
// Window styles and class styles.

#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_TABSTOP 0x00020000UL
#define WS_GROUP 0x00010000UL

#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL

// Frame creation flags.
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_ICON 0x00004000UL
#define FCF_AUTOICON 0x40000000UL
#define FCF_STANDARD 0x0000CC3FUL

// Frame style bits (QWL_STYLE of a frame window).
#define FS_DLGBORDER 0x00000004UL
#define FS_SIZEBORDER 0x00000008UL
#define FS_TASKLIST 0x00000800UL

// ---------------------------------------------------------------------------
// WinSetWindowPos / WinQueryWindowPos flags.

#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

// ---------------------------------------------------------------------------
// System values.

#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_CXDLGFRAME 8
#define SV_CYDLGFRAME 9
#define SV_CYTITLEBAR 30
#define SV_CXMINMAXBUTTON 31
#define SV_CYMINMAXBUTTON 32

// ---------------------------------------------------------------------------
// Presentation parameters.

#define PP_FOREGROUNDCOLOR 1L
#define PP_BACKGROUNDCOLOR 3L
#define PP_FONTNAMESIZE 15L

#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004

// ---------------------------------------------------------------------------
// Title bar, tracking.

#define TBM_SETHILITE 0x01E3
#define TBM_QUERYHILITE 0x01E4

#define TF_LEFT 0x0001
#define TF_TOP 0x0002
#define TF_RIGHT 0x0004
#define TF_BOTTOM 0x0008
#define TF_MOVE 0x000F
#define TF_SETPOINTERPOS 0x0010
#define TF_GRID 0x0020
#define TF_STANDARD 0x0040
#define TF_ALLINBOUNDARY 0x0080

// ---------------------------------------------------------------------------
// Window classes of the controls.

#define WC_FRAME ((PCSZ) "#1")
#define WC_COMBOBOX ((PCSZ) "#2")
#define WC_BUTTON ((PCSZ) "#3")
#define WC_MENU ((PCSZ) "#4")
#define WC_STATIC ((PCSZ) "#5")
#define WC_ENTRYFIELD ((PCSZ) "#6")
#define WC_LISTBOX ((PCSZ) "#7")
#define WC_SCROLLBAR ((PCSZ) "#8")
#define WC_TITLEBAR ((PCSZ) "#9")
#define WC_MLE ((PCSZ) "#10")

// Multi-line editor.
#define MLS_WORDWRAP 0x00000001UL
#define MLS_BORDER 0x00000002UL
#define MLS_VSCROLL 0x00000004UL
#define MLS_HSCROLL 0x00000008UL
#define MLS_READONLY 0x00000010UL

#define MLM_SETFORMATRECT 0x01B2
#define MLM_SETWRAP 0x01B4
#define MLM_QUERYWRAP 0x01B5
#define MLM_QUERYCHANGED 0x01BA
#define MLM_SETCHANGED 0x01BB
#define MLM_QUERYTEXTLENGTH 0x01BF
#define MLM_FORMAT 0x01C1
#define MLM_SETIMPORTEXPORT 0x01C2
#define MLM_IMPORT 0x01C3
#define MLM_EXPORT 0x01C4
#define MLM_QUERYFORMATTEXTLENGTH 0x01C8
#define MLM_INSERT 0x01C9
#define MLM_SETSEL 0x01CA
#define MLM_QUERYSEL 0x01CB
#define MLM_QUERYUNDO 0x01CD
#define MLM_UNDO 0x01CE
#define MLM_CUT 0x01D8
#define MLM_COPY 0x01D9
#define MLM_PASTE 0x01DA
#define MLM_CLEAR 0x01DB
#define MLM_ENABLEREFRESH 0x01DC
#define MLM_DISABLEREFRESH 0x01DD
#define MLM_SEARCH 0x01DE

#define MLN_CHANGE 0x0007

#define MLFIE_CFTEXT 0
#define MLFIE_NOTRANS 1

#define MLFFMTRECT_MATCHWINDOW 0x0004

#define MLFSEARCH_CASESENSITIVE 0x00000001UL
#define MLFSEARCH_SELECTMATCH 0x00000002UL
#define MLFSEARCH_CHANGEALL 0x00000004UL

#define MLFQS_MINSEL 0
#define MLFQS_MAXSEL 1
#define MLFQS_ANCHORSEL 2
#define MLFQS_CURSORSEL 3

// List box (and the list of a drop-down list).
#define LS_MULTIPLESEL 0x00000001UL
#define LS_OWNERDRAW 0x00000002UL
#define LS_NOADJUSTPOS 0x00000004UL
#define LS_HORZSCROLL 0x00000008UL

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_DELETEALL 0x016E

#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_CURSOR (-4)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// Drop-down list (combination box).
#define CBS_SIMPLE 0x0001UL
#define CBS_DROPDOWN 0x0002UL
#define CBS_DROPDOWNLIST 0x0004UL

#define CBM_SHOWLIST 0x0170
#define CBM_HILITE 0x0171
#define CBM_ISLISTSHOWING 0x0172

#define CBN_EFCHANGE 1
#define CBN_LBSELECT 3

// Buttons.
#define BS_PUSHBUTTON 0UL
#define BS_CHECKBOX 1UL
#define BS_AUTOCHECKBOX 2UL
#define BS_RADIOBUTTON 3UL
#define BS_AUTORADIOBUTTON 4UL
#define BS_DEFAULT 0x0400UL

#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126

#define BN_CLICKED 1

// Entry fields.
#define ES_LEFT 0x00000000UL
#define ES_AUTOSCROLL 0x00000004UL
#define ES_MARGIN 0x00000008UL

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143

#define EN_CHANGE 0x0004

// Statics.
#define SS_TEXT 0x0001UL
#define SS_GROUPBOX 0x0002UL
#define SS_ICON 0x0003UL
#define DT_LEFT 0x0000UL
#define DT_VCENTER 0x0400UL
#define DT_WORDBREAK 0x4000UL

// ---------------------------------------------------------------------------
// Menus.

#define MS_ACTIONBAR 0x0001UL
#define MS_TITLEBUTTON 0x0002UL
#define MS_VERTICALFLIP 0x0004UL
#define MS_CONDITIONALCASCADE 0x0040UL

#define MIS_TEXT 0x0001
#define MIS_SUBMENU 0x0010
#define MIS_SEPARATOR 0x0004

#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000

#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_ERROR (-1)

#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_QUERYITEMTEXT 0x018B
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193
#define MM_QUERYDEFAULTITEMID 0x0431
#define MM_SETDEFAULTITEMID 0x0432

#define PU_POSITIONONITEM 0x0001
#define PU_HCONSTRAIN 0x0002
#define PU_VCONSTRAIN 0x0004
#define PU_NONE 0x0000
#define PU_MOUSEBUTTON1DOWN 0x0008
#define PU_MOUSEBUTTON2DOWN 0x0010
#define PU_MOUSEBUTTON1 0x0040
#define PU_MOUSEBUTTON2 0x0080
#define PU_KEYBOARD 0x0200

// ---------------------------------------------------------------------------
// Keyboard: WM_CHAR flags, virtual keys, accelerators.

#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B
#define VK_MENU 0x2C

#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

struct ACCEL {
    USHORT fs;
    USHORT key;
    USHORT cmd;
};
typedef ACCEL* PACCEL;

// ---------------------------------------------------------------------------
// Dialogs and message boxes.

#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x0030
#define MB_INFORMATION MB_ICONASTERISK
#define MB_ICONHAND 0x0040
#define MB_ERROR MB_ICONHAND
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_MOVEABLE 0x4000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

#define FDS_CENTER 0x00000001UL
#define FDS_CUSTOM 0x00000002UL
#define FDS_FILTERUNION 0x00000004UL
#define FDS_HELPBUTTON 0x00000008UL
#define FDS_APPLYBUTTON 0x00000010UL
#define FDS_PRELOAD_VOLINFO 0x00000020UL
#define FDS_MODELESS 0x00000040UL
#define FDS_INCLUDE_EAS 0x00000080UL
#define FDS_OPEN_DIALOG 0x00000100UL
#define FDS_SAVEAS_DIALOG 0x00000200UL
#define FDS_MULTIPLESEL 0x00000400UL
#define FDS_ENABLEFILELB 0x00000800UL

// Clipboard formats.
#define CF_TEXT 1

// Switch list.
#define SWL_INVISIBLE 0x01
#define SWL_GRAYED 0x02
#define SWL_VISIBLE 0x04
#define SWL_NOTJUMPABLE 0x01
#define SWL_JUMPABLE 0x02

// ---------------------------------------------------------------------------
// Resources: the program declares its menus, accelerator tables, dialog
// templates and icons as tables, the way a resource script would, and
// registers them for a module handle (0 is the program itself).

struct MENUDEF;

struct MENUITEMDEF {
    USHORT id;           // command identifier (0 for separators)
    const char* text;    // "~" marks the mnemonic, "\t" starts the key text
    USHORT afStyle;      // MIS_TEXT, MIS_SEPARATOR, MIS_SUBMENU
    USHORT afAttribute;  // MIA_CHECKED, MIA_DISABLED
    const MENUDEF* submenu;
};

struct MENUDEF {
    USHORT id;
    const MENUITEMDEF* items;
    ULONG count;
};

struct ACCELTABLEDEF {
    USHORT id;
    const ACCEL* entries;
    ULONG count;
};

// One control of a dialog template. Coordinates are dialog units, origin at
// the lower-left corner of the dialog's client area.
struct DLGITEMDEF {
    PCSZ pszClass;  // WC_BUTTON, WC_STATIC, WC_ENTRYFIELD ...
    PCSZ pszText;   // text; for an icon static, "#<icon id>"
    USHORT id;
    SHORT x, y, cx, cy;
    ULONG flStyle;  // WS_*, and the class's own style bits
    ULONG rgbForeground;  // PP_FOREGROUNDCOLOR when fForeground is set
    BOOL fForeground;
};

struct DLGTEMPLATEDEF {
    USHORT id;
    PCSZ pszTitle;
    SHORT x, y, cx, cy;
    ULONG flCreateFlags;  // FCF_TITLEBAR | FCF_SYSMENU ...
    ULONG flStyle;        // WS_VISIBLE ...
    const DLGITEMDEF* items;
    ULONG count;
};

struct ICONDEF {
    USHORT id;
    const unsigned char* data;  // an image file's bytes (PNG)
    ULONG size;
};

struct RESOURCETABLE {
    const MENUDEF* const* menus;
    ULONG cMenus;
    const ACCELTABLEDEF* const* accelTables;
    ULONG cAccelTables;
    const DLGTEMPLATEDEF* const* dialogs;
    ULONG cDialogs;
    const ICONDEF* const* icons;
    ULONG cIcons;
};

// Registers the resource tables of a module; the table must outlive its use.
BOOL PmRegisterResources(HMODULE hmod, const RESOURCETABLE* table);

// ---------------------------------------------------------------------------
// Anchor block and message queues.

HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
               ULONG msgFilterLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                ULONG msgFilterLast, ULONG fl);
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
HAB WinQueryAnchorBlock(HWND hwnd);

// ---------------------------------------------------------------------------
// Windows.

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc,
                      ULONG flStyle, ULONG cbWindowData);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName,
                     ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                     HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                        PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle,
                        HMODULE hmod, ULONG idResources, PHWND phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
BOOL WinIsWindow(HAB hab, HWND hwnd);

PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL WinIsChild(HWND hwnd, HWND hwndParent);

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx,
                     LONG cy, ULONG fl);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
// Visible and not minimized (a window the window manager did not iconify counts as showing).
BOOL WinIsWindowShowing(HWND hwnd);
// The part of the desktop that panels and task bars leave free, in desktop
// coordinates.
BOOL WinQueryDesktopWorkArea(HWND hwndDesktop, PRECTL prcl);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndFocus);
BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid);
ULONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch);

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId,
                        ULONG cbBuf, PVOID pbBuf, ULONG fs);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);

BOOL WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);

// ---------------------------------------------------------------------------
// Menus and accelerators.

HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x,
                  LONG y, LONG idItem, ULONG fs);
HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
BOOL WinDestroyAccelTable(HACCEL haccel);

// ---------------------------------------------------------------------------
// Dialogs, message boxes, file dialog.

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
ULONG WinProcessDlg(HWND hwndDlg);
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText,
                          PSZ pszText);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1,
                          MPARAM mp2);

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText,
                    PCSZ pszCaption, ULONG idWindow, ULONG flStyle);
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);

// ---------------------------------------------------------------------------
// Clipboard.

BOOL WinOpenClipbrd(HAB hab);
BOOL WinCloseClipbrd(HAB hab);
BOOL WinEmptyClipbrd(HAB hab);
// For CF_TEXT: the address of the clipboard's NUL-terminated text (valid
// until the clipboard is closed), or 0 when it holds no text.
uintptr_t WinQueryClipbrdData(HAB hab, ULONG fmt);
BOOL WinSetClipbrdData(HAB hab, uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo);

// ---------------------------------------------------------------------------
// Switch list (the desktop's task list).

HSWITCH WinAddSwitchEntry(PSWCNTRL pswctl);
HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid);
ULONG WinRemoveSwitchEntry(HSWITCH hsw);
ULONG WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);

// ---------------------------------------------------------------------------
// Profile (INI files).

#define HINI_USERPROFILE ((HINI)0xFFFFFFFF)

HINI PrfOpenProfile(HAB hab, PCSZ pszFileName);
BOOL PrfCloseProfile(HINI hini);
LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulSize);
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                         PULONG pulBufferLength);
ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey,
                            PCSZ pszDefault, PVOID pBuffer, ULONG cchBufferMax);
BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData,
                         ULONG cchDataLen);
BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);

// ---------------------------------------------------------------------------
// System services.

#define NO_ERROR 0
#define ERROR_INVALID_PARAMETER 87
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_THREADID 309

#define CREATE_READY 0
#define DCWW_WAIT 0
#define DCWW_NOWAIT 1

// Starts fn(arg) on a new thread with the given stack size.
APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG arg, ULONG flags,
                       ULONG cbStack);
// Waits for the thread to end. A thread with a message queue keeps serving
// messages sent to its windows while it waits, so the waited-for thread may
// still send to it.
APIRET DosWaitThread(PTID ptid, ULONG option);
APIRET DosSleep(ULONG msec);
APIRET DosBeep(ULONG freq, ULONG dur);

// ---------------------------------------------------------------------------
// Folder watch. Once files in the folder were created, written, renamed or
// removed and the folder has then been quiet for a moment, msg is posted to
// hwnd (mp1 and mp2 0), on the thread that owns hwnd. Returns the watch, or
// 0 when the folder cannot be watched. Call on the user-interface thread.
ULONG PmWatchFolder(PCSZ pszFolder, HWND hwnd, ULONG msg);
void PmStopWatch(ULONG watch);
// Whether a modal loop (a dialog, a message box, a file dialog, a menu) runs
// on the user-interface thread now.
BOOL PmInModalLoop(void);
// Windows that appeared by themselves take no activation: drops the one a
// frame shown just now would get once events run, and gives the active
// frame back to hwndActive (NULLHANDLE: none) without asking the window
// manager for anything.
void PmKeepActivation(HWND hwndActive);

// ---------------------------------------------------------------------------
// Testing seam. Modal boxes, file dialogs and beeps go through one
// interface; the program uses the desktop's, tests install a scripted one.

class PmSeam {
public:
    virtual ~PmSeam() = default;
    // Returns an MBID_* value.
    virtual ULONG MessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                             ULONG flStyle) = 0;
    // Fills pfild->lReturn (DID_OK/DID_CANCEL) and, on DID_OK, szFullFile.
    // Returns FALSE when the dialog could not be shown.
    virtual BOOL FileDialog(HWND hwndOwner, PFILEDLG pfild) = 0;
    virtual void Beep(ULONG freq, ULONG dur) = 0;
};

// The end of the session (SIGTERM, SIGHUP, SIGINT or the session manager).
// pm first ends every modal dialog and file dialog as if cancelled and
// answers every open message box with its safe answer (Cancel or No for a
// question, OK for a notice), then calls the program's handler; when there is
// none or it returns FALSE, the top-level frames get WM_SAVEAPPLICATION, and
// until it arrives every box, file dialog and modal dialog ends that way at
// once. Returns the previous handler.
typedef BOOL (*PFNSESSIONEND)(void);
PFNSESSIONEND PmSetSessionEndHandler(PFNSESSIONEND pfn);
// Acts as if the session ended now (what a signal does), on the calling
// user-interface thread.
void PmEndSession(void);
// Closes every modal dialog that is running as if cancelled: each gets
// WM_COMMAND with DID_CANCEL, and one still open after it is dismissed with
// DID_CANCEL. Their loops return once control is back in them.
void PmCancelDialogs(void);

// The display went away under the program (the X server ended or crashed).
// Qt then ends the process through exit(), with no session end first; on
// the way out pm calls this handler once, on the user-interface thread. It
// can show nothing any more: boxes are answered with their default button
// and their text goes to standard error, file dialogs are cancelled.
// Returns the previous handler.
typedef void (*PFNDISPLAYLOST)(void);
PFNDISPLAYLOST PmSetDisplayLostHandler(PFNDISPLAYLOST pfn);

// Installs a seam (NULL restores the desktop's); returns the previous one.
// The caller keeps ownership.
PmSeam* PmSetSeam(PmSeam* seam);
