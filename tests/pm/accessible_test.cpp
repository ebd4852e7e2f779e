// What a screen reader learns of pm's windows through Qt's accessibility
// interfaces: the role and name of each window kind, renaming at a retitle,
// the frame buttons' press action and dialog labels.
#include "frames_spy.h"

#include "pm/core.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QMenu>

#include <functional>
#include <vector>

namespace {

// A note frame has a title bar, a system menu and both size buttons, so the lookups by
// FID_TITLEBAR, FID_SYSMENU and FID_MINMAX below find a window.
constexpr ULONG FCF_NOTE = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                           FCF_MAXBUTTON | FCF_NOBYTEALIGN;
constexpr const char* ClientClass = "accessible_test.client";
// The dialog is registered and loaded under this number, so PmRegisterResources and WinLoadDlg
// must be given the same one.
constexpr HMODULE DialogModule = 0x4D0A;
constexpr ULONG FindDlg = 1;
// Tests find the dialog's controls by these ids. The two group boxes have id 0 and are not looked
// up.
constexpr USHORT IdText = 10, IdReplace = 11, IdReplaceText = 12, IdGo = 13, IdDevice = 14,
                 IdDeviceList = 15;

// The order is part of the test. A field without text of its own takes its name from the item
// before it: IdText from the group box, IdReplaceText from the check box, IdDeviceList from the
// radio button. An item put between such a pair changes the expected name. The tilde is not part
// of a name, so "~Do first" is read as "Do first".
const DLGITEMDEF findItems[] = {
    {WC_STATIC, "~Search for ...", 0, 4, 74, 292, 24, WS_VISIBLE | WS_GROUP | SS_GROUPBOX, 0,
     FALSE},
    {WC_ENTRYFIELD, "", IdText, 12, 80, 276, 8, WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 0, FALSE},
    {WC_STATIC, "Options", 0, 4, 22, 292, 48, WS_VISIBLE | WS_GROUP | SS_GROUPBOX, 0, FALSE},
    {WC_BUTTON, "Replace with ...", IdReplace, 10, 50, 280, 10,
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, FALSE},
    {WC_ENTRYFIELD, "", IdReplaceText, 24, 40, 264, 8, WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 0,
     FALSE},
    {WC_BUTTON, "Device", IdDevice, 10, 30, 50, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 0,
     FALSE},
    {WC_COMBOBOX, "", IdDeviceList, 62, 1, 188, 40, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0,
     FALSE},
    {WC_BUTTON, "~Do first", IdGo, 4, 4, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT,
     0, FALSE},
};
// The closing 8 is the number of entries in findItems and has to change with them.
const DLGTEMPLATEDEF findDlg = {FindDlg, "Find", 64, 62, 300, 102, FCF_TITLEBAR | FCF_SYSMENU,
                                WS_VISIBLE, findItems, 8};
const DLGTEMPLATEDEF* const dialogsTable[] = {&findDlg};
const RESOURCETABLE resources = {nullptr, 0, nullptr, 0, dialogsTable, 1, nullptr, 0};

// Serves Qt's events and dispatches the posted messages (the frame buttons post).
void dispatchPosted()
{
    // A null window handle takes messages for any window of the thread, and the loop goes on until
    // the queue is empty, so messages posted by a handler on the way are served too. Messages
    // posted while Qt's events run wait for the next call.
    QMSG q;
    while (WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE))
        WinDispatchMsg(1, &q);
    QCoreApplication::processEvents();
}

// A press is carried out through a posted message, so its effect shows once that is dispatched.
// The wait is therefore given dispatchPosted to run.
bool waitFor(const std::function<bool()>& cond) { return spy::waitFor(cond, 15, dispatchPosted); }

// Gives null for a handle without a window record or with its widget gone. A caller that
// dereferences the result needs to know that the window exists.
QAccessibleInterface* ifaceOf(HWND hwnd)
{
    pm::Window* w = pm::win(hwnd);
    return w && w->widget ? QAccessible::queryAccessibleInterface(w->widget) : nullptr;
}

// A missing interface reads as an empty name, so a comparison fails with a message instead of
// crashing.
QString nameOf(QAccessibleInterface* i) { return i ? i->text(QAccessible::Name) : QString(); }

class AccessibleTest : public ::testing::Test {
protected:
    // Builds four top-level windows: a note with an editor, a frame without a title bar, a list
    // frame with two entries, and the dialog. If an ASSERT fails here, gtest skips the test body
    // but still runs TearDown, which is why the handles start as NULLHANDLE.
    void SetUp() override
    {
        WinRegisterClass(1, ClientClass, WinDefWindowProc, 0, 0);
        ASSERT_TRUE(PmRegisterResources(DialogModule, &resources));

        note = makeFrame(FCF_NOTE, "Shopping", &noteClient);
        ASSERT_NE(note, NULLHANDLE);
        // The editor's text differs from the frame's title, so a test can tell its accessible name
        // ("Shopping") from its content ("milk").
        editor = WinCreateWindow(noteClient, WC_MLE, "milk", WS_VISIBLE | MLS_VSCROLL, 0, 0, 200,
                                 150, noteClient, HWND_TOP, 1, nullptr, nullptr);
        bare = makeFrame(FCF_SIZEBORDER, "Bare", &bareClient);
        HWND listClient = NULLHANDLE;
        list = makeFrame(FCF_NOTE, "Notelist", &listClient);
        listBox = WinCreateWindow(listClient, WC_LISTBOX, nullptr, WS_VISIBLE, 0, 0, 200, 150,
                                  listClient, HWND_TOP, 2, nullptr, nullptr);
        for (const char* title : {"Shopping", "Ideas"})
            WinSendMsg(listBox, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(title));
        // Entries count from 0 and were added at the end, so index 1 is "Ideas", the one expected
        // to be selected.
        WinSendMsg(listBox, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, DialogModule, FindDlg, nullptr);
        ASSERT_NE(dialog, NULLHANDLE);
        dispatchPosted();
    }
    void TearDown() override
    {
        // Destroying a frame takes its client and the controls in it along, so these are not
        // destroyed by name.
        for (HWND f : {dialog, list, bare, note})
            WinDestroyWindow(f);
        dispatchPosted();
    }

    // The frame is created hidden and without a size; the placement that follows sizes and shows
    // it. The flags are passed by pointer, hence the local copy.
    static HWND makeFrame(ULONG fcf, const char* title, HWND* client)
    {
        ULONG flags = fcf;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, ClientClass, title, 0, 0, 0, client);
        WinSetWindowPos(f, HWND_TOP, 100, 100, 240, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        return f;
    }
    // Child 0 is Minimize and child 1 is Maximize or Restore. The result is null for any other
    // index the tests use.
    QAccessibleInterface* minMaxButton(int i)
    {
        QAccessibleInterface* mm = ifaceOf(WinWindowFromID(note, FID_MINMAX));
        return mm ? mm->child(i) : nullptr;
    }

    HWND note = NULLHANDLE, noteClient = NULLHANDLE, editor = NULLHANDLE;
    HWND bare = NULLHANDLE, bareClient = NULLHANDLE;
    HWND list = NULLHANDLE, listBox = NULLHANDLE, dialog = NULLHANDLE;
};

TEST_F(AccessibleTest, EachWindowKindHasItsRoleAndName)
{
    // The interface is fetched by a function, so the lookup runs inside the loop, where a failure
    // is reported with the case's name.
    struct Case {
        const char* what;
        std::function<QAccessibleInterface*()> iface;
        QAccessible::Role role;
        const char* name;
    };
    const Case cases[] = {
        {"frame with title bar", [&] { return ifaceOf(note); }, QAccessible::Window, "Shopping"},
        {"frame without title bar", [&] { return ifaceOf(bare); }, QAccessible::Window, "Bare"},
        {"title bar", [&] { return ifaceOf(WinWindowFromID(note, FID_TITLEBAR)); },
         QAccessible::TitleBar, "Shopping"},
        {"system-menu button", [&] { return ifaceOf(WinWindowFromID(note, FID_SYSMENU)); },
         QAccessible::PushButton, "System menu"},
        {"minimize button", [&] { return minMaxButton(0); }, QAccessible::PushButton, "Minimize"},
        {"maximize button", [&] { return minMaxButton(1); }, QAccessible::PushButton, "Maximize"},
        {"editor", [&] { return ifaceOf(editor); }, QAccessible::EditableText, "Shopping"},
        {"list box", [&] { return ifaceOf(listBox); }, QAccessible::List, "Notelist"},
        {"dialog", [&] { return ifaceOf(dialog); }, QAccessible::Window, "Find"},
        {"entry field after a group box", [&] { return ifaceOf(WinWindowFromID(dialog, IdText)); },
         QAccessible::EditableText, "Search for ..."},
        {"entry field after a check box",
         [&] { return ifaceOf(WinWindowFromID(dialog, IdReplaceText)); }, QAccessible::EditableText,
         "Replace with ..."},
        {"drop-down list after a radio button",
         [&] {
             // The control's widget is a holder here: findChild searches below it, and the role
             // belongs to the QComboBox inside.
             pm::Window* w = pm::win(WinWindowFromID(dialog, IdDeviceList));
             auto* box = w && w->widget ? w->widget->findChild<QComboBox*>() : nullptr;
             return box ? QAccessible::queryAccessibleInterface(box) : nullptr;
         },
         QAccessible::ComboBox, "Device"},
        {"push button", [&] { return ifaceOf(WinWindowFromID(dialog, IdGo)); },
         QAccessible::PushButton, "Do first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* i = c.iface();
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->role(), c.role);
        EXPECT_EQ(nameOf(i).toStdString(), c.name);
    }
    // The frame's parts are its children, as a screen reader walks them.
    QAccessibleInterface* frame = ifaceOf(note);
    // Comparing pointers works because Qt caches one interface for an object and hands out the
    // same one again.
    EXPECT_EQ(ifaceOf(WinWindowFromID(note, FID_TITLEBAR))->parent(), frame);
    EXPECT_EQ(minMaxButton(0)->parent(), ifaceOf(WinWindowFromID(note, FID_MINMAX)));
    EXPECT_EQ(minMaxButton(2), nullptr);

    // The list box's entries are items named by their titles, with their selection.
    QAccessibleInterface* box = ifaceOf(listBox);
    std::vector<std::pair<std::string, bool>> items;
    for (int i = 0; i < box->childCount(); ++i) {
        QAccessibleInterface* c = box->child(i);
        // Children of another role are passed over, so the comparison is about the entries alone.
        // The selected state is a one-bit field, and the comparison with 0 makes it a bool for the
        // pair.
        if (c && c->role() == QAccessible::ListItem)
            items.emplace_back(nameOf(c).toStdString(), c->state().selected != 0);
    }
    std::vector<std::pair<std::string, bool>> expected = {{"Shopping", false}, {"Ideas", true}};
    EXPECT_EQ(items, expected);
}

// One change of the frame's text must reach three names, two of them belonging to child windows,
// while the editor's content stays.
TEST_F(AccessibleTest, RetitleRenamesFrameTitleBarAndEditor)
{
    ASSERT_TRUE(WinSetWindowText(note, "Groceries"));
    dispatchPosted();
    EXPECT_EQ(nameOf(ifaceOf(note)).toStdString(), "Groceries");
    EXPECT_EQ(nameOf(ifaceOf(WinWindowFromID(note, FID_TITLEBAR))).toStdString(), "Groceries");
    EXPECT_EQ(nameOf(ifaceOf(editor)).toStdString(), "Groceries");
    // The text the editor shows is its own.
    QAccessibleInterface* e = ifaceOf(editor);
    ASSERT_NE(e->textInterface(), nullptr);
    EXPECT_EQ(e->textInterface()->text(0, e->textInterface()->characterCount()).toStdString(), "milk");
}

TEST_F(AccessibleTest, FrameButtonsPressLikeAClick)
{
    // Maximize, then the same button is Restore.
    QAccessibleInterface* max = minMaxButton(1);
    ASSERT_NE(max, nullptr);
    ASSERT_NE(max->actionInterface(), nullptr);
    EXPECT_EQ(max->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // The press only posts a command, so the state is waited for and not read at once.
    max->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitFor([&] { return pm::win(note)->maximized; })) << "Maximize did not maximize";
    // The button is fetched again by its index: the position stays the same while the name follows
    // the frame's state.
    EXPECT_EQ(nameOf(minMaxButton(1)).toStdString(), "Restore");

    QAccessibleInterface* min = minMaxButton(0);
    min->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitFor([&] { return pm::win(note)->minimized; })) << "Minimize did not minimize";

    // The system-menu button opens the system menu.
    QAccessibleInterface* sys = ifaceOf(WinWindowFromID(list, FID_SYSMENU));
    ASSERT_NE(sys, nullptr);
    ASSERT_NE(sys->actionInterface(), nullptr);
    sys->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
        << "no system menu opened";
    // An open popup would still be the active one when the next test starts.
    QApplication::activePopupWidget()->close();
    dispatchPosted();
}

}  // namespace
