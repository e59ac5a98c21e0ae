/*
 * Checks SheetGeometry, which turns a stock sheet's positions in inches into device-pixel ticket
 * rectangles, and positionsPerSheet, which decides how many positions a format prints. A rectangle
 * depends on the dpi on each axis, the device's vertical pixel count, a scale, and horizontal and
 * vertical offsets in inches. pixFactor is derived from the stock's scal together with the scale.
 */
#include "printing/sheetgeometry.h"

#include <gtest/gtest.h>

namespace sheetgeometry_test {

using namespace pv::printing;

namespace {

// Only position 1 is set; the other positions keep what StockSheet gives them.
StockSheet stockAt(double x, double y, const char *code = "T401", int nsub = 4)
{
    StockSheet s;
    s.formatCode = QString::fromLatin1(code);
    s.positions[0] = QPointF(x, y);
    s.ticketWidth = 2.75;
    s.ticketHeight = 1.75;
    s.nsub = nsub;
    return s;
}

} // namespace

TEST(SheetGeometry, TicketRectanglesFollowResolutionOffsetsAndScale)
{
    // hoff moves a rectangle right and a negative voff moves it down. The scale grows it from its
    // bottom-left corner, so in the scaled case the top is 5550 - 1.2 * 1050 = 4290 and the right
    // is 450 + 1.2 * 1650 = 2430.
    const struct {
        const char *name;
        int dpiX, dpiY;
        double scale, hoff, voff;
        DeviceRect rect;
    } cases[] = {
        {"plain 600 dpi", 600, 600, 1.0, 0.0, 0.0, {450, 4500, 2100, 5550}},
        {"offsets right and down", 600, 600, 1.0, 0.5, -0.25, {750, 4650, 2400, 5700}},
        {"x with 1200, y with 600", 1200, 600, 1.0, 0.0, 0.0, {900, 4500, 4200, 5550}},
        {"scaled up keeps the corner", 600, 600, 1.2, 0.0, 0.0, {450, 4290, 2430, 5550}},
    };
    for (const auto &c : cases) {
        // x and y each use their own dpi: at 1200 across, the left is 1200 - 300 and the width is
        // 3300, while the vertical values stay as at 600.
        const SheetGeometry g(stockAt(1.0, 2.0), {c.dpiX, c.dpiY, 6600}, c.scale, c.hoff, c.voff);
        EXPECT_EQ(g.ticketRect(1), c.rect) << c.name;
    }
}

TEST(SheetGeometry, EachTermIsCutToWholePixelsSeparately)
{
    // -1/32 inch at 300 dpi is -9.375: cut toward zero to -9.
    const SheetGeometry left(stockAt(1.0, 2.0), {300, 300, 3300}, 1.0, -0.03125, 0.0);
    EXPECT_EQ(left.ticketRect(1).left, 300 - 9 - 75);
    // 2.3 inches at 300 dpi is 690 pixels, though the double holds 689.99...
    const SheetGeometry decimal(stockAt(2.3, 2.0), {300, 300, 3300});
    EXPECT_EQ(decimal.ticketRect(1).left, 690 - 75);
}

TEST(SheetGeometry, PositionsPerSheetAndTheSixteenPositionFormat)
{
    // nsub 10 is kept, while 0, 12 and -3 fall back to one position. T808 doubles to sixteen only
    // for Tickets, even with nsub 0; Cards and Theater keep nsub 8, and Theater with 12 also falls
    // back to one.
    const struct { int nsub; const char *code; SheetKind kind; int positions; } cases[] = {
        {4, "T401", SheetKind::Tickets, 4},  {10, "T101", SheetKind::Tickets, 10},
        {0, "T401", SheetKind::Tickets, 1},  {12, "T401", SheetKind::Tickets, 1},
        {-3, "T401", SheetKind::Tickets, 1}, {8, "T808", SheetKind::Tickets, 16},
        {0, "T808", SheetKind::Tickets, 16}, {8, "T808", SheetKind::Cards, 8},
        {8, "T808", SheetKind::Theater, 8},  {12, "T808", SheetKind::Theater, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(positionsPerSheet(c.nsub, QString::fromLatin1(c.code), c.kind), c.positions) << c.code << " " << c.nsub;
}

TEST(SheetGeometry, UpperHalfOfSixteenPositionSheetSitsEightAndAHalfInchesHigherWithoutTheEdge)
{
    StockSheet s = stockAt(1.0, 2.0, "T808", 8);
    // A second position one column right lets the last check compare position 10 with position 2.
    s.positions[1] = QPointF(4.0, 2.0);
    const SheetGeometry g(s, {600, 600, 13200});
    ASSERT_EQ(g.positions(), 16);
    const DeviceRect p1 = g.ticketRect(1);
    const DeviceRect p9 = g.ticketRect(9);
    // The upper half sits 150 pixels (a quarter inch) further right, and 8.5 inches (5100) plus
    // another 150 higher, with the same size.
    EXPECT_EQ(p9.left, p1.left + 150);
    EXPECT_EQ(p9.bottom, p1.bottom - 5100 - 150);
    EXPECT_EQ(p9.width(), p1.width());
    EXPECT_EQ(p9.height(), p1.height());
    EXPECT_EQ(g.ticketRect(10).left, g.ticketRect(2).left + 150);
}

TEST(SheetGeometry, PositionsOutsideTheSheetGiveNoRectangle)
{
    const SheetGeometry g(stockAt(1.0, 2.0, "T401", 4), {600, 600, 6600});
    // Index 0 and indexes past positions() both give an empty DeviceRect.
    EXPECT_EQ(g.ticketRect(0), DeviceRect{});
    EXPECT_EQ(g.ticketRect(5), DeviceRect{});
    // nsub 12 is out of range, so only position 1 exists, and it is drawn as usual.
    const SheetGeometry odd(stockAt(1.0, 2.0, "T401", 12), {600, 600, 6600});
    EXPECT_EQ(odd.positions(), 1);
    EXPECT_EQ(odd.ticketRect(1), (DeviceRect{450, 4500, 2100, 5550}));
}

TEST(SheetGeometry, PixFactorFallsBackToOnePointEightWithoutScal)
{
    // A scal of zero or less acts as 1.8, and the factor works out to 2 * scal * scale, so 1.8 *
    // 1.0 * 2 = 3.6 and 1.5 * 1.2 * 2 = 3.6.
    const struct { double scal; double scale; double factor; } cases[] = {
        {0.0, 1.0, 3.6}, {-1.0, 1.0, 3.6}, {1.5, 1.0, 3.0}, {1.5, 1.2, 3.6},
    };
    for (const auto &c : cases) {
        StockSheet s = stockAt(1.0, 2.0);
        s.scal = c.scal;
        EXPECT_DOUBLE_EQ(SheetGeometry(s, {600, 600, 6600}, c.scale).pixFactor(), c.factor) << c.scal;
    }
}

} // namespace sheetgeometry_test
