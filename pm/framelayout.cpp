// Where a frame's parts go: the border, the title-bar row (system menu,
// title bar, minimize/maximize) and the client; and WinCalcFrameRect, which
// converts between the frame's and the client's rectangle for the controls
// attached at this moment.
#include "frames.h"

#include <algorithm>

namespace pm {

namespace {

bool attached(Window* frame, HWND control)
{
    Window* c = win(control);
    return c && c->parent == frame->hwnd;
}

LONG titleRowHeight(Window* frame)
{
    return titleRowAttached(frame) ? WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0;
}

LONG minMaxWidth(const FrameData* fd)
{
    LONG buttons = ((fd->flCreateFlags & FCF_MINBUTTON) ? 1 : 0) +
                   ((fd->flCreateFlags & FCF_MAXBUTTON) ? 1 : 0);
    return buttons * WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
}

void place(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy)
{
    WinSetWindowPos(hwnd, NULLHANDLE, x, y, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0),
                    SWP_SIZE | SWP_MOVE);
}

}  // namespace

bool titleRowAttached(Window* frame)
{
    FrameData* fd = frameData(frame);
    if (!fd)
        return false;
    return attached(frame, fd->hwndTitleBar) || attached(frame, fd->hwndSysMenu) ||
           attached(frame, fd->hwndMinMax);
}

void formatFrame(Window* frame)
{
    FrameData* fd = frameData(frame);
    if (!fd)
        return;
    HWND hwnd = frame->hwnd;
    HWND client = WinWindowFromID(hwnd, FID_CLIENT);
    std::vector<HWND> controls;
    for (HWND c : {fd->hwndSysMenu, fd->hwndTitleBar, fd->hwndMinMax})
        if (attached(frame, c))
            controls.push_back(c);

    // A frame that was never placed has no room for anything: its parts all
    // report an empty rectangle until it gets a size.
    if (frame->cx <= 0 || frame->cy <= 0) {
        for (HWND c : controls)
            place(c, 0, 0, 0, 0);
        if (client)
            place(client, 0, 0, 0, 0);
        return;
    }

    LONG b = fd->border;
    LONG t = titleRowHeight(frame);
    LONG rowY = frame->cy - b - t;
    LONG left = b;
    LONG right = frame->cx - b;
    if (attached(frame, fd->hwndSysMenu)) {
        place(fd->hwndSysMenu, left, rowY, t, t);
        left += t;
    }
    if (attached(frame, fd->hwndMinMax)) {
        // Its restore button follows the maximized state.
        if (Window* mm = win(fd->hwndMinMax); mm->widget)
            mm->widget->update();
        LONG mw = minMaxWidth(fd);
        place(fd->hwndMinMax, std::max(left, right - mw), rowY, mw, t);
        right -= mw;
    }
    if (attached(frame, fd->hwndTitleBar))
        place(fd->hwndTitleBar, left, rowY, right - left, t);
    if (client)
        place(client, b, b, frame->cx - 2 * b, frame->cy - 2 * b - t);
}

}  // namespace pm

using namespace pm;

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient)
{
    Window* frame = win(hwndFrame);
    FrameData* fd = frameData(frame);
    if (!fd || !prcl)
        return FALSE;
    LONG b = fd->border;
    LONG t = titleRowHeight(frame);
    LONG sign = fClient ? 1 : -1;
    prcl->xLeft += sign * b;
    prcl->yBottom += sign * b;
    prcl->xRight -= sign * b;
    prcl->yTop -= sign * (b + t);
    return TRUE;
}
