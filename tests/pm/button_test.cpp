// Buttons: what a click does to the check states of a radio group and what
// it tells the owner, push buttons' posted WM_COMMAND, and how they show.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "control_spy.h"

namespace {

using ctl::count;

// The low word of the reply is the check state as the control itself reports it. The group test
// reads Qt's isChecked() beside it, so that the message side and the widget cannot drift apart
// unnoticed.
USHORT checked(HWND b) { return SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr)); }

// The output dialog's layout: a group box starts the group of the two radio
// buttons, the drop-down list starts the next one.
class RadioGroup : public ::testing::Test {
public:
    // The order of the calls is part of the layout: Owner::add puts each control behind its
    // earlier siblings, and a group runs from one WS_GROUP control up to the next. The entry field
    // and the push button between File and Device have no WS_GROUP, so they do not split the
    // group.
    void SetUp() override
    {
        owner.add(WC_STATIC, "Send output to ...", SS_GROUPBOX | WS_GROUP, 4, 100, 300, 100, 0);
        file = owner.add(WC_BUTTON, "File", BS_AUTORADIOBUTTON | WS_TABSTOP, 10, 160, 60, 20, 48);
        owner.add(WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP, 80, 160, 100, 20, 49);
        owner.add(WC_BUTTON, "Find...", BS_PUSHBUTTON | WS_TABSTOP, 200, 160, 60, 20, 50);
        device = owner.add(WC_BUTTON, "Device", BS_AUTORADIOBUTTON | WS_TABSTOP, 10, 120, 60, 20, 51);
        owner.add(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP, 80, 60, 200, 80, 52);
        // It has no WS_GROUP of its own and so belongs to the group that the drop-down list
        // starts. It is the control that clicks on File and Device must leave alone.
        other = owner.add(WC_BUTTON, "Other", BS_AUTORADIOBUTTON, 10, 20, 60, 20, 53);
        // Throws away whatever the creation reported, so that a test's first take() holds only its
        // own notes.
        owner.take();
    }

    ctl::Owner owner;
    HWND file = NULLHANDLE, device = NULLHANDLE, other = NULLHANDLE;
};

TEST_F(RadioGroup, ClickChecksOneOfTheGroup)
{
    struct Step {
        const char* what;
        std::function<void(RadioGroup&)> act;
        USHORT file, device, other;
        USHORT clickedId;  // 0: no BN_CLICKED
    };
    // The steps run in order on the same three controls, and each row gives the states after it.
    // Other stays 1 from the first step on, while File and Device swap: "click device" turns 1, 0
    // into 0, 1. Clicking Device again changes nothing but still reports id 51.
    const Step steps[] = {
        {"set other", [](RadioGroup& t) { WinSendMsg(t.other, BM_SETCHECK, MPFROMSHORT(1), nullptr); }, 0, 0, 1, 0},
        {"click file", [](RadioGroup& t) { WinSendMsg(t.file, BM_CLICK, MPFROMSHORT(TRUE), nullptr); }, 1, 0, 1, 48},
        {"click device", [](RadioGroup& t) { WinSendMsg(t.device, BM_CLICK, MPFROMSHORT(TRUE), nullptr); }, 0, 1, 1, 51},
        {"click device again", [](RadioGroup& t) { WinSendMsg(t.device, BM_CLICK, MPFROMSHORT(TRUE), nullptr); }, 0, 1, 1, 51},
        {"the user clicks file", [](RadioGroup& t) { ctl::widgetOf<QRadioButton>(t.file)->click(); }, 1, 0, 1, 48},
    };
    for (const Step& s : steps) {
        s.act(*this);
        // Taken once per step, which also empties the log, so a note left by one step cannot be
        // counted in the next.
        std::vector<ctl::Note> notes = owner.take();
        EXPECT_EQ(checked(file), s.file) << s.what;
        EXPECT_EQ(checked(device), s.device) << s.what;
        EXPECT_EQ(checked(other), s.other) << s.what;
        EXPECT_EQ(ctl::widgetOf<QRadioButton>(file)->isChecked(), s.file != 0) << s.what;
        EXPECT_EQ(ctl::widgetOf<QRadioButton>(device)->isChecked(), s.device != 0) << s.what;
        if (!s.clickedId) {
            EXPECT_TRUE(notes.empty()) << s.what;
            continue;
        }
        // An assertion that ends the test, because notes[0] below must not be read from an empty
        // vector.
        ASSERT_EQ(notes.size(), 1u) << s.what;
        EXPECT_EQ(notes[0].msg, ULONG(WM_CONTROL));
        EXPECT_EQ(notes[0].id, s.clickedId) << s.what;
        EXPECT_EQ(notes[0].code, BN_CLICKED);
    }
    // The last step left File checked. It is the first radio button of the group, hence index 0,
    // though the question goes to Device.
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(device, BM_QUERYCHECKINDEX, nullptr, nullptr))), 0);
}

TEST_F(RadioGroup, SetCheckReturnsTheOldState)
{
    // Each call returns the state before it: the fresh button gives 0, and clearing it gives the 1
    // that this call set.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(file, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(file, BM_SETCHECK, MPFROMSHORT(0), nullptr)), 1);
    EXPECT_TRUE(owner.take().empty()) << "BM_SETCHECK is no click";
}

TEST(PushButton, PostsCommandToItsOwner)
{
    ctl::Owner owner;
    HWND ok = owner.add(WC_BUTTON, "Output", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 4, 4, 80, 24, 54);
    // The unary plus turns each lambda into a plain function pointer. Both then have one type,
    // which the braced list needs. The first click comes as a message, the second from the widget,
    // and both must give the same command.
    for (auto click : {+[](HWND b) { WinSendMsg(b, BM_CLICK, MPFROMSHORT(TRUE), nullptr); },
                       +[](HWND b) { ctl::widgetOf<QPushButton>(b)->click(); }}) {
        click(ok);
        // This looks at the log before take() runs the queue; a command that had been sent would
        // already be in it.
        EXPECT_TRUE(ctl::log().empty()) << "posted, not sent";
        std::vector<ctl::Note> notes = owner.take();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].msg, ULONG(WM_COMMAND));
        // The whole parameter is compared, so the high word beside the id 54 must be zero.
        EXPECT_EQ(notes[0].mp1, uintptr_t(MPFROMSHORT(54)));
        EXPECT_EQ(notes[0].mp2, uintptr_t(MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE)));
    }
    EXPECT_TRUE(ctl::widgetOf<QPushButton>(ok)->isDefault());
}

// Each kind: the check state after each of two clicks; every click reports.
TEST(CheckBox, ClicksByStyle)
{
    struct Row {
        ULONG style;
        USHORT first, second;
    };
    // The auto styles change their own state: the check box goes 1, 0, and the radio button stays
    // at 1 on its second click. The other two styles stay at 0 and leave the checking to the
    // owner.
    const Row rows[] = {
        {BS_AUTOCHECKBOX, 1, 0},
        {BS_CHECKBOX, 0, 0},
        {BS_RADIOBUTTON, 0, 0},
        {BS_AUTORADIOBUTTON, 1, 1},
    };
    ctl::Owner owner;
    for (const Row& r : rows) {
        // WS_GROUP makes every button a group of its own. The id 7 can serve for all rows because
        // each button is destroyed before the next is made.
        HWND b = owner.add(WC_BUTTON, "x", r.style | WS_GROUP, 0, 0, 80, 20, 7);
        WinSendMsg(b, BM_CLICK, nullptr, nullptr);
        EXPECT_EQ(checked(b), r.first) << r.style;
        WinSendMsg(b, BM_CLICK, nullptr, nullptr);
        EXPECT_EQ(checked(b), r.second) << r.style;
        // Two clicks make two notes, also in the rows where the state never changes.
        EXPECT_EQ(count(owner.take(), WM_CONTROL, BN_CLICKED), 2) << r.style;
        WinDestroyWindow(b);
    }
}

TEST(ButtonLook, MnemonicKindAndFocus)
{
    ctl::Owner owner;
    HWND find = owner.add(WC_BUTTON, "~Find...", BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 80, 20, 1);
    HWND both = owner.add(WC_BUTTON, "Save & ~exit", BS_AUTOCHECKBOX, 0, 30, 80, 20, 2);
    ASSERT_NE(ctl::widgetOf<QPushButton>(find), nullptr);
    ASSERT_NE(ctl::widgetOf<QCheckBox>(both), nullptr);
    EXPECT_EQ(ctl::widgetOf<QPushButton>(find)->text(), "&Find...");
    // A tilde marks the mnemonic and becomes Qt's ampersand. An ampersand in the text itself has
    // to be doubled, or Qt would take it for the mark.
    EXPECT_EQ(ctl::widgetOf<QCheckBox>(both)->text(), "Save && &exit");
    // With WS_TABSTOP the button takes the focus by Tab and by click; the check box below lacks
    // the style and takes it by click only.
    EXPECT_EQ(ctl::widgetOf<QPushButton>(find)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(ctl::widgetOf<QCheckBox>(both)->focusPolicy(), Qt::ClickFocus);
    WinSetWindowText(find, "~Again");
    EXPECT_EQ(ctl::widgetOf<QPushButton>(find)->text(), "&Again");
}

}  // namespace
