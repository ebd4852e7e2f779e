// A dialog from a template of the tests' own on a real X server: its
// controls' pixels are on the screen where the template puts them.
#include <gtest/gtest.h>

#include "pm.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

constexpr HMODULE ShotModule = 0x4D04;
constexpr ULONG ShotDlg = 1;
constexpr USHORT IdRed = 20, IdBlue = 21;

const DLGITEMDEF shotItems[] = {
    {WC_STATIC, "MMMMMMMM", IdRed, 10, 60, 80, 10, WS_VISIBLE | WS_GROUP | SS_TEXT, 0xFF0000, TRUE},
    {WC_STATIC, "MMMMMMMM", IdBlue, 110, 10, 80, 10, WS_VISIBLE | WS_GROUP | SS_TEXT, 0x0000FF, TRUE},
    {WC_BUTTON, "Ok", DID_OK, 10, 10, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 0,
     FALSE},
};
const DLGTEMPLATEDEF shotDlg = {ShotDlg, "Screenshot", 60, 120, 200, 80,
                                FCF_TITLEBAR | FCF_SYSMENU, WS_VISIBLE, shotItems, 3};
const DLGTEMPLATEDEF* const dialogsTable[] = {&shotDlg};
const RESOURCETABLE resources = {nullptr, 0, nullptr, 0, dialogsTable, 1, nullptr, 0};

bool waitFor(const std::function<bool()>& cond)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        QMSG q;
        while (WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(1, &q);
        if (cond())
            return true;
        DosSleep(20);
    }
    return cond();
}

// A control's rectangle on Qt's screen, from its record.
QRect onScreen(HWND hwnd)
{
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    POINTL p{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    QRect vd = QGuiApplication::primaryScreen()->virtualGeometry();
    return QRect(vd.left() + p.x, vd.top() + vd.height() - (p.y + swp.cy), swp.cx, swp.cy);
}

// The bounding box of the pixels that are clearly of one colour.
QRect pixelsOf(const QImage& img, const std::function<bool(QRgb)>& isColour)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (isColour(img.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

bool isRed(QRgb c) { return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90; }
bool isBlue(QRgb c) { return qBlue(c) > 170 && qRed(c) < 90 && qGreen(c) < 90; }

TEST(DialogX11Test, ControlsAreOnTheScreenWhereTheTemplatePutsThem)
{
    ASSERT_TRUE(PmRegisterResources(ShotModule, &resources));
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, ShotModule, ShotDlg, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);

    QImage shot;
    QRect red, blue;
    bool painted = waitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        red = pixelsOf(shot, isRed);
        blue = pixelsOf(shot, isBlue);
        return !red.isEmpty() && !blue.isEmpty();
    });
    if (const char* keep = std::getenv("JOTTA_KEEP_SCREENSHOT"))
        shot.save(QString::fromLocal8Bit(keep));
    ASSERT_TRUE(painted);

    QRect redItem = onScreen(WinWindowFromID(dlg, IdRed));
    QRect blueItem = onScreen(WinWindowFromID(dlg, IdBlue));
    EXPECT_TRUE(redItem.contains(red)) << "red text at " << red.x() << "," << red.y() << " "
                                       << red.width() << "x" << red.height() << ", static at "
                                       << redItem.x() << "," << redItem.y();
    EXPECT_TRUE(blueItem.contains(blue)) << "blue text at " << blue.x() << "," << blue.y()
                                         << ", static at " << blueItem.x() << "," << blueItem.y();
    // The template puts the red static above and left of the blue one.
    EXPECT_LT(red.left(), blue.left());
    EXPECT_LT(red.bottom(), blue.top());
    // Each text fills a fair part of its static, so it is really drawn there.
    EXPECT_GT(red.width(), redItem.width() / 3);
    EXPECT_GT(blue.width(), blueItem.width() / 3);

    WinDestroyWindow(dlg);
}

}  // namespace
