#include "layout/canvasfit.h"

namespace pv::layout {

DesignerWindowFit fitDesignerWindow(int canvasWidth, int canvasHeight, int clientWidth, int clientHeight)
{
    DesignerWindowFit f;
    f.view.width = canvasWidth;
    f.view.height = canvasHeight;

    f.view.horizontalScrollBar = canvasWidth + kWindowFrameWidth > clientWidth;
    f.width = f.view.horizontalScrollBar ? clientWidth : canvasWidth + kWindowFrameWidth;

    // The height test runs on the surface, band included, and asks for one
    // pixel more than the window would take.
    const int surface = f.view.surfaceHeight();
    f.verticalScrollBar = surface + kWindowFrameHeight + 1 > clientHeight;
    if (f.verticalScrollBar) {
        f.height = clientHeight;
        f.width += kScrollBarWidth;
    } else {
        f.height = surface + kWindowFrameHeight;
    }

    const int ownClientWidth = f.width - kWindowFrameWidth;
    f.x = ownClientWidth < clientWidth ? (clientWidth - f.width) / 2 : 0;
    f.y = f.height < clientHeight ? (clientHeight - f.height) / 2 : 0;
    return f;
}

} // namespace pv::layout
