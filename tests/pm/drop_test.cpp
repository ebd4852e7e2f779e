// Palette drops on pm windows: what each payload sets, and that a malformed
// one sets nothing. The drop itself is the real Qt event on the window's
// widget, so the hook that takes drops is tested too.
#include <gtest/gtest.h>

#include "control_spy.h"
#include "dragformat.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <cstring>

namespace {

// One drop and its outcome. The parameter named by id must hold the expected bytes and the other
// two must be empty; with id 0 all three must be empty.
struct DropCase {
    const char* name;
    const char* mime;
    QByteArray payload;
    Qt::KeyboardModifiers mods;
    ULONG id;            // 0: the drop must set nothing
    QByteArray expected; // the parameter's bytes
};

// A colour is stored as the four bytes of a ULONG in the machine's order: on a little-endian
// machine 0x3366CC is CC 66 33 00.
QByteArray rgbBytes(ULONG rgb)
{
    return QByteArray(reinterpret_cast<const char*>(&rgb), 4);
}

// Four 16-bit channels in the machine's order, the last one full. The drop keeps 8 bits of a
// colour channel, so 0xFFFF, 0x8080, 0 is expected as 0xFF8000.
QByteArray xcolor(uint16_t r, uint16_t g, uint16_t b)
{
    uint16_t v[4] = {r, g, b, 0xFFFF};
    return QByteArray(reinterpret_cast<const char*>(v), 8);
}

class PaletteDrop : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { hwnd = owner.add(GetParam(), nullptr, 0, 0, 0, 200, 100, 1); }

    // Delivers the drop to the widget where Qt would: the control's viewport.
    bool drop(const char* mime, const QByteArray& payload, Qt::KeyboardModifiers mods)
    {
        // Qt gives a scroll area's mouse and drop events to its viewport, found by the object name
        // Qt sets. A control without one gets the drop itself.
        QWidget* target = pm::win(hwnd)->widget;
        if (auto* area = target->findChild<QWidget*>("qt_scrollarea_viewport"))
            target = area;
        QMimeData data;
        data.setData(mime, payload);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(target, &enter);
        // Qt sends no drop to a widget that refused the enter, so neither does this.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    QByteArray param(ULONG id)
    {
        char buf[64] = {};
        // QPF_NOINHERIT keeps an owner's value from passing for the control's own. A parameter
        // that is not set gives length 0 and so an empty array.
        ULONG n = WinQueryPresParam(hwnd, id, 0, nullptr, sizeof buf, buf, QPF_NOINHERIT);
        return QByteArray(buf, static_cast<int>(n));
    }

    ctl::Owner owner;
    HWND hwnd = NULLHANDLE;
};

TEST_P(PaletteDrop, SetsTheParameterOfTheDropOrNothing)
{
    // Expected font lengths count the closing zero: "12.DejaVu Serif.Bold" has 20 characters and
    // is stored as 21 bytes. The limit is tried from both sides, with 30 bytes taken and 31
    // refused. "3366cc0" is as long as a valid "#rrggbb", so it is the missing # that refuses it,
    // not the length.
    const DropCase cases[] = {
        {"colour", jotta_drag::ColorMime, "#3366cc", Qt::NoModifier, PP_BACKGROUNDCOLOR, rgbBytes(0x3366CC)},
        {"colour with Ctrl", jotta_drag::ColorMime, "#A0B1C2", Qt::ControlModifier, PP_FOREGROUNDCOLOR,
         rgbBytes(0xA0B1C2)},
        {"other program's colour", jotta_drag::XColorMime, xcolor(0xFFFF, 0x8080, 0x0000), Qt::NoModifier,
         PP_BACKGROUNDCOLOR, rgbBytes(0xFF8000)},
        {"font", jotta_drag::FontMime, "12.DejaVu Serif.Bold", Qt::NoModifier, PP_FONTNAMESIZE,
         QByteArray("12.DejaVu Serif.Bold", 21)},
        {"colour without #", jotta_drag::ColorMime, "3366cc0", Qt::NoModifier, 0, {}},
        {"colour not hex", jotta_drag::ColorMime, "#33zz00", Qt::NoModifier, 0, {}},
        {"short x-color", jotta_drag::XColorMime, "abc", Qt::NoModifier, 0, {}},
        {"font without size", jotta_drag::FontMime, "Helv", Qt::NoModifier, 0, {}},
        {"font without face", jotta_drag::FontMime, "10.", Qt::NoModifier, 0, {}},
        {"font of 30 bytes", jotta_drag::FontMime, "10.DejaVu Sans Mono Bold Obliq", Qt::NoModifier,
         PP_FONTNAMESIZE, QByteArray("10.DejaVu Sans Mono Bold Obliq", 31)},
        {"font of 31 bytes", jotta_drag::FontMime, "10.DejaVu Sans Mono Bold Obliqu", Qt::NoModifier, 0, {}},
        {"font with a control character", jotta_drag::FontMime, QByteArray("10.A\nB"), Qt::NoModifier, 0, {}},
        {"font in UTF-8", jotta_drag::FontMime, "10.Caf\xC3\xA9 Sans", Qt::NoModifier, PP_FONTNAMESIZE,
         QByteArray("10.Caf\xC3\xA9 Sans", 14)},
        {"font cut in a character", jotta_drag::FontMime, "10.Caf\xC3", Qt::NoModifier, 0, {}},
        {"font of stray bytes", jotta_drag::FontMime, "10.A\xFF\xFE", Qt::NoModifier, 0, {}},
        {"font with an overlong form", jotta_drag::FontMime, "10.A\xC0\xAF", Qt::NoModifier, 0, {}},
        {"font with a surrogate", jotta_drag::FontMime, "10.A\xED\xA0\x80", Qt::NoModifier, 0, {}},
        {"plain text", "text/plain", "#3366cc", Qt::NoModifier, 0, {}},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows use the same control, so a value left by the row before would be taken for this
        // row's result.
        for (ULONG id : {PP_BACKGROUNDCOLOR, PP_FOREGROUNDCOLOR, PP_FONTNAMESIZE})
            WinRemovePresParam(hwnd, id);
        bool taken = drop(c.mime, c.payload, c.mods);
        if (c.id) {
            EXPECT_TRUE(taken);  // a refused drop may still be the editor's text
        }
        // Looking at all three parameters also catches a drop that sets the wrong one, such as a
        // Ctrl drop that changes the background.
        for (ULONG id : {PP_BACKGROUNDCOLOR, PP_FOREGROUNDCOLOR, PP_FONTNAMESIZE})
            EXPECT_EQ(param(id), id == c.id ? c.expected : QByteArray()) << "parameter " << id;
    }
}

// The note's editor and the note list's list box.
INSTANTIATE_TEST_SUITE_P(Controls, PaletteDrop, ::testing::Values(WC_MLE, WC_LISTBOX));

}  // namespace
