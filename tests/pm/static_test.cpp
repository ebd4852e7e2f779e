// Statics: text (word wrap, colour), group boxes under their controls, and
// icons from the program's resources.
#include <QBuffer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "control_spy.h"

namespace {

TEST(Static, TextWrapsOnlyWhenAsked)
{
    ctl::Owner owner;
    HWND plain = owner.add(WC_STATIC, "Jotta 1.10", SS_TEXT | WS_GROUP, 0, 0, 200, 20, 0xFFFF);
    HWND wrapped = owner.add(WC_STATIC, "a long line", SS_TEXT | DT_WORDBREAK, 0, 30, 200, 40, 0xFFFF);
    EXPECT_EQ(ctl::widgetOf<QLabel>(plain)->text(), "Jotta 1.10");
    EXPECT_FALSE(ctl::widgetOf<QLabel>(plain)->wordWrap());
    EXPECT_TRUE(ctl::widgetOf<QLabel>(wrapped)->wordWrap());
    // QLabel's default format guesses from the content, so a text that looks like HTML would lose
    // its tags on display.
    EXPECT_EQ(ctl::widgetOf<QLabel>(plain)->textFormat(), Qt::PlainText);
}

TEST(Static, ForegroundColourColoursTheText)
{
    ctl::Owner owner;
    HWND label = owner.add(WC_STATIC, "Jotta 1.10", SS_TEXT, 0, 0, 200, 20, 0xFFFF);
    // Packed as 0x00RRGGBB: C8, 0A and 0A are the 200, 10 and 10 of the QColor expected below.
    ULONG red = 0x00C80A0A;
    WinSetPresParam(label, PP_FOREGROUNDCOLOR, 4, &red);
    ULONG rgb = 0;
    // The result is the number of bytes stored, 4 for one colour. QPF_NOINHERIT keeps a colour set
    // on an owner from satisfying the query.
    EXPECT_EQ(WinQueryPresParam(label, PP_FOREGROUNDCOLOR, 0, nullptr, 4, &rgb, QPF_NOINHERIT), 4u);
    EXPECT_EQ(rgb, red);
    EXPECT_EQ(ctl::widgetOf<QLabel>(label)->palette().color(QPalette::WindowText), QColor(200, 10, 10));
}

TEST(Static, GroupBoxStaysUnderItsControls)
{
    ctl::Owner owner;
    HWND group = owner.add(WC_STATIC, "Options", SS_GROUPBOX | WS_GROUP, 10, 10, 300, 200, 0xFFFF);
    HWND button = owner.add(WC_BUTTON, "Do first", BS_PUSHBUTTON, 40, 40, 100, 30, 59);
    auto* box = ctl::widgetOf<QGroupBox>(group);
    auto* push = ctl::widgetOf<QPushButton>(button);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), "Options");
    QWidget* parent = push->parentWidget();
    QPoint onButton = push->geometry().center();
    EXPECT_EQ(parent->childAt(onButton), push);
    // Elsewhere on the frame the mouse goes through to the parent.
    QPoint onFrame = box->geometry().center() + QPoint(100, 50);
    // The point lies inside the 300 by 200 box, whose half size is 150 by 100, and clear of the
    // button, so null means the box is passed over.
    EXPECT_EQ(parent->childAt(onFrame), nullptr);
    // childAt() also skips hidden widgets, so the null above proves something only while the box
    // is visible.
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(push->isVisible());
}

TEST(Static, IconFromResources)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&out, "PNG"));
    // The icon only points into png's buffer, so png must stay alive and unchanged while the table
    // is registered.
    const ICONDEF icon{7, reinterpret_cast<const unsigned char*>(png.constData()), ULONG(png.size())};
    const ICONDEF* icons[] = {&icon};
    const RESOURCETABLE table{nullptr, 0, nullptr, 0, nullptr, 0, icons, 1};
    ASSERT_TRUE(PmRegisterResources(0, &table));

    ctl::Owner owner;
    HWND shown = owner.add(WC_STATIC, "#7", SS_ICON, 8, 49, 21, 16, 0xFFFF);
    HWND missing = owner.add(WC_STATIC, "#8", SS_ICON, 8, 20, 21, 16, 0xFFFF);
    QPixmap pixmap = ctl::widgetOf<QLabel>(shown)->pixmap();
    EXPECT_FALSE(pixmap.isNull());
    // The 8 by 8 image is scaled to the 21 by 16 control: the height limits it and it stays
    // square.
    EXPECT_EQ(pixmap.size(), QSize(16, 16));
    EXPECT_EQ(pixmap.toImage().pixelColor(4, 4), QColor(Qt::red));
    EXPECT_TRUE(ctl::widgetOf<QLabel>(missing)->pixmap().isNull());
    // The table, icon and png are locals, so the registration is replaced before they go out of
    // scope.
    PmRegisterResources(0, nullptr);
}

}  // namespace
