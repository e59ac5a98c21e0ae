/*
 * Checks fitDesignerWindow against a table of canvas and client sizes. Each case gives the
 * expected window size, its place, which scroll bars show and the view's surface height, with the
 * boundaries taken one pixel either side of the client.
 */
#include "layout/canvasfit.h"

#include <gtest/gtest.h>

namespace test_canvasfit {

using namespace pv::layout;

TEST(CanvasFit, WindowSizePlaceAndScrollBars)
{
    struct Case
    {
        const char *name;
        int canvasW, canvasH, clientW, clientH;
        bool hbar, vbar;
        int width, height, x, y, surface;
    };
    // In "fits" the window is the canvas plus 6 and 25, so 706 by 525. It sits at (1000-706)/2 =
    // 147 and (800-525)/2 = 137, rounded down. A horizontal bar adds 18 to the surface, so 500
    // becomes 518.
    const Case cases[] = {
        {"fits", 700, 500, 1000, 800, false, false, 706, 525, 147, 137, 500},
        {"one pixel too wide", 995, 500, 1000, 800, true, false, 1000, 543, 0, 128, 518},
        {"exactly as high as the client", 700, 775, 1000, 800, false, true, 724, 800, 138, 0, 775},
        {"one pixel less high", 700, 774, 1000, 800, false, false, 706, 799, 147, 0, 774},
        {"both bars", 1200, 900, 1000, 800, true, true, 1018, 800, 0, 0, 918},
        // The band itself can push the height over.
        {"band tips the height", 1200, 760, 1000, 800, true, true, 1018, 800, 0, 0, 778},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DesignerWindowFit f = fitDesignerWindow(c.canvasW, c.canvasH, c.clientW, c.clientH);
        EXPECT_EQ(f.view.horizontalScrollBar, c.hbar);
        EXPECT_EQ(f.verticalScrollBar, c.vbar);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.x, c.x);
        EXPECT_EQ(f.y, c.y);
        EXPECT_EQ(f.view.surfaceHeight(), c.surface);
        // The canvas keeps the stock format's height; the band is the view's.
        EXPECT_EQ(f.view.height, c.canvasH);
        EXPECT_EQ(f.view.width, c.canvasW);
    }
}

} // namespace test_canvasfit
