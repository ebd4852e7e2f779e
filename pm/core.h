// pm/ internals shared by its files: the window table, window classes,
// message queues and the bridge to Qt widgets. Never included outside pm/.
#pragma once

#include "pm.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pm {

struct Window;
struct Queue;

// Creates the Qt widget of a window of a class (nullptr: the window is never
// seen, for example an object window). parentWidget is the parent's widget
// or nullptr for a top-level window.
using WidgetFactory = std::function<QWidget*(Window* w, QWidget* parentWidget)>;

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;        // the class's window procedure
    ULONG style = 0;             // CS_*
    ULONG cbWindowData = 0;      // bytes of window words
    WidgetFactory factory;       // empty: a plain widget (PlainWidget)
};

// One presentation parameter: its id and value bytes.
struct PresParam {
    ULONG id = 0;
    std::string bytes;
};

// One window. The record is what the program reads; the widget follows it.
struct Window {
    HWND hwnd = NULLHANDLE;
    WindowClass* cls = nullptr;
    PFNWP proc = nullptr;                 // current procedure (subclassable)
    HWND parent = NULLHANDLE;             // HWND_DESKTOP, HWND_OBJECT or a window
    HWND owner = NULLHANDLE;
    std::vector<HWND> children;           // z-order: front (top) first
    std::vector<HWND> owned;              // windows this one owns, any order
    ULONG id = 0;
    ULONG style = 0;                      // QWL_STYLE; WS_VISIBLE, WS_DISABLED ...
    std::string text;                     // window text, bytes
    std::vector<uint8_t> words;           // window words (QWL_USER at 0)
    // Presentation parameters by id, in id order. A window has a few, so a
    // small array: reading them (every note's, at each save) touches one
    // block of memory, and short values are kept in place.
    std::vector<PresParam> presParams;
    // Position relative to the parent's lower-left corner (desktop pixels for
    // a top-level window).
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool minimized = false;
    bool maximized = false;
    SHORT xRestore = 0, yRestore = 0, cxRestore = 0, cyRestore = 0;
    bool updateEnabled = true;
    std::shared_ptr<Queue> queue;         // the queue of the creating thread, kept
                                          // while the window lives
    QPointer<QWidget> widget;             // the Qt widget, when seen
    void* kindData = nullptr;             // a control's or frame's own state
    std::function<void()> freeKindData;   // releases kindData
    bool destroying = false;
    HACCEL accel = NULLHANDLE;            // frames: accelerator table

    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
};

// A message sent from another thread, waiting to run on the owner's thread.
struct PendingSend {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1, mp2;
    MRESULT result = nullptr;
    bool done = false;
    bool failed = false;
};

struct Queue {
    Queue();
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    HMQ hmq = NULLHANDLE;
    std::thread::id thread;
    bool guiThread = false;
    std::mutex mutex;
    std::condition_variable cv;           // wakes a non-GUI thread
    std::deque<QMSG> posted;
    std::deque<std::shared_ptr<PendingSend>> sends;
    bool dead = false;
};

// ---- the window table -------------------------------------------------------

// The record of a live window, or nullptr for a stale or unknown handle.
// Only the thread that owns windows (the user-interface thread) may keep the
// pointer across calls.
Window* win(HWND hwnd);
// Every live window (desktop and object roots excluded), in creation order.
std::vector<HWND> allWindows();

Window* desktop();
Window* objectRoot();

WindowClass* findClass(const std::string& name);
// Registers one of pm's own classes (frame, controls, menu, dialog ...).
void registerSystemClass(const std::string& name, PFNWP proc, ULONG style,
                         ULONG cbWindowData, WidgetFactory factory);
void registerAllSystemClasses();   // called once by WinInitialize

// Creates a window record (and widget) without any of the class-specific
// handling of WinCreateStdWindow. Sends WM_CREATE.
HWND createWindow(HWND parent, const char* cls, const char* text, ULONG style,
                  LONG x, LONG y, LONG cx, LONG cy, HWND owner,
                  HWND insertBehind, ULONG id, PVOID ctlData, PVOID presParams);

// ---- messages ---------------------------------------------------------------

Queue* currentQueue();                    // this thread's queue or nullptr
std::shared_ptr<Queue> currentQueueRef(); // the same, for a window to keep
// The live queue of a handle; nullptr for a destroyed, stale or unknown one.
std::shared_ptr<Queue> queueFromHandle(HMQ hmq);
// Queue slots in the table and queue records still alive (a destroyed
// queue's record lives on while a window or a waiting sender holds it).
struct QueueCounts {
    size_t tableSize;   // slots, free ones included
    size_t alive;
};
QueueCounts queueCounts();
// Calls the window's procedure on this thread (the caller is the owner).
MRESULT callProc(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2);
// Runs sends waiting for this thread's queue; called by every loop pm runs
// and by the GUI thread's wake-up event.
void serveSends(Queue* q);
// Wakes the thread of a queue (posted message or send waiting).
void wake(Queue* q);
// Runs Qt's event loop once, waiting for an event; serves sends.
void pumpOnce(Queue* q);
bool isGuiThread();

// ---- geometry and the Qt bridge --------------------------------------------

// The virtual desktop in Qt's coordinates (union of all screens).
QRect virtualDesktopQt();
// Converts a window's record rectangle (PM, lower-left origin relative to
// its parent) into Qt coordinates for its widget and back.
QRect toQt(const Window* w);
void fromQtGeometry(Window* w, const QRect& qtGeometry);
// Brings the widget in line with the record: geometry, visibility, enabled
// state, and the geometry of all children (their Qt y depends on our height).
void syncWidget(Window* w);
void syncChildren(Window* w);
// Position of a window's lower-left corner in desktop coordinates.
POINTL toDesktop(const Window* w);

// The window whose widget is `widget` (or one of its ancestors' windows).
Window* windowFromWidget(QObject* widget);
// Puts the Window* into a widget so that windowFromWidget finds it, and
// installs pm's input filter (mouse button 2, context-menu keys, accelerators,
// activation) on it.
void attachWidget(Window* w, QWidget* widget);

// While WM_BEGINDRAG is being sent for a drag with mouse button 2: the
// desktop point (Qt coordinates) where the button went down, so that a
// tracking outline follows the pointer from there rather than from where the
// drag was recognised.
bool dragAnchor(QPoint& global);

// The frame (top-level window) a window belongs to, or nullptr.
Window* frameOf(Window* w);

// A plain widget for windows of program classes: draws nothing but its
// background colour (PP_BACKGROUNDCOLOR) when it has one.
class PlainWidget : public QWidget {
public:
    explicit PlainWidget(QWidget* parent) : QWidget(parent) {}
protected:
    void paintEvent(QPaintEvent*) override;
};

// ---- hooks filled in by the other parts of pm/ ------------------------------

// Translates a key through the accelerator table of the window's frame;
// returns true (and posts WM_COMMAND) when it matched. Defined with the
// accelerator tables.
bool translateAccel(Window* frame, USHORT fsKC, USHORT ch, USHORT vk);

// Registration of pm's own window classes, one function per area.
void registerFrameClasses();    // frame.cpp: WC_FRAME, WC_TITLEBAR, frame controls
void registerControlClasses();  // controls.cpp: MLE, list box, buttons, entry field ...
void registerMenuClasses();     // menu.cpp: WC_MENU
void registerDialogClasses();   // dialog.cpp: the dialog frame

// Updates the record after the window manager or the user moved, sized,
// iconified or restored a top-level window, and sends what that implies.
void topLevelChangedByUser(Window* w);

// ---- presentation parameters ------------------------------------------------

// The value of presentation parameter id on w (or, inheriting, on its
// nearest owner that has one); NULL when none has it. Valid until a
// parameter of the window that has it is set or removed.
const std::string* findPresParam(const Window* w, ULONG id, bool inherit);
bool presColor(const Window* w, ULONG id, ULONG& rgb, bool inherit);
// The window's own font presentation parameter as a Qt font; false without one.
bool presFont(const Window* w, QFont& font);
// A presentation-parameter colour (0x00RRGGBB) as a Qt colour.
QColor colorFromRgb(ULONG rgb);
// A font string "8.Helv" as a Qt font (sizes are points; "Helv" and other
// old faces map to the desktop's sans-serif).
QFont fontFromPresParam(const std::string& fontNameSize);

// ---- text -------------------------------------------------------------------

// Bytes to a display string, sequence by sequence: each valid UTF-8
// sequence as UTF-8, each other byte as its code page 850 character. A
// valid beginning of a sequence cut off by the end is a title cut by bytes:
// Drop shows it as nothing; Keep (texts that are edited and handed back)
// shows each of its bytes. And back: always UTF-8.
enum class CutEnd { Drop, Keep };
QString textFromBytes(const char* bytes, size_t len, CutEnd cut = CutEnd::Drop);
QString textFromBytes(const std::string& bytes, CutEnd cut = CutEnd::Drop);
std::string bytesFromText(const QString& text);

// ---- frames (frame.cpp) -------------------------------------------------------

// Creates a frame window with the frame controls that flCreateFlags ask for
// (FCF_TITLEBAR, FCF_SYSMENU, FCF_MINBUTTON, FCF_MAXBUTTON, FCF_SIZEBORDER,
// FCF_DLGBORDER, FCF_ICON ...), no client. Used by WinCreateStdWindow and by
// the dialogs.
HWND createFrame(HWND parent, ULONG flStyle, ULONG flCreateFlags, PCSZ title,
                 HWND owner, HMODULE hmod, ULONG idResources);
// Places the frame controls and the client (FID_CLIENT) inside the frame.
void formatFrame(Window* frame);

// ---- resources (resources.cpp) -------------------------------------------------

const MENUDEF* findMenuResource(HMODULE hmod, ULONG id);
const ACCELTABLEDEF* findAccelResource(HMODULE hmod, ULONG id);
const DLGTEMPLATEDEF* findDialogResource(HMODULE hmod, ULONG id);
const ICONDEF* findIconResource(HMODULE hmod, ULONG id);
// The icon's picture, decoded on first use; a null pixmap when there is none
// or its bytes are no image. User-interface thread only.
QPixmap iconResourcePixmap(HMODULE hmod, ULONG id);

// ---- services -----------------------------------------------------------------

PmSeam* seam();
HAB theHab();
// What a box of this style answers when nobody can answer it: Cancel or No
// for a question, OK for a notice.
ULONG safeAnswer(ULONG flStyle);
// Answers every message box open now with its safe answer; each returns once
// control is back in its loop.
void answerOpenBoxes();

}  // namespace pm
