/*
 * Checks that SheetComposition pairs each planned ticket with the device rectangle of its
 * position. The numbers come from a job planned from PrintJobParams, and the rectangles come from
 * the stock sheet and the device metrics {dpiX, dpiY, vertical pixels}. For example, {600, 600,
 * 6600} is an 11 inch page at 600 dpi.
 */
#include "printing/sheetcomposition.h"

#include <gtest/gtest.h>

namespace sheetcomposition_test {

using namespace pv::printing;

namespace {

// Two columns at 1 and 4 inches and rows every 2 inches from 2 inches down. All eight positions
// are set, whatever nsub says.
StockSheet fourUp(const char *code = "T401", int nsub = 4)
{
    StockSheet s;
    s.formatCode = QString::fromLatin1(code);
    s.nsub = nsub;
    s.ticketWidth = 2.75;
    s.ticketHeight = 1.75;
    for (int i = 0; i < 8; ++i)
        s.positions[size_t(i)] = QPointF(1.0 + 3.0 * (i % 2), 2.0 + 2.0 * (i / 2));
    return s;
}

StockFormatInfo info(const StockSheet &s)
{
    StockFormatInfo f;
    f.formatCode = s.formatCode;
    f.nsub = s.nsub;
    f.sheetHeight = 11.0;
    f.sheetWidth = 8.5;
    return f;
}

} // namespace

TEST(SheetComposition, BookletSheetPlacesEachNumberInItsPositionsRectangle)
{
    const StockSheet stock = fourUp();
    PrintJobParams p;
    p.NCARDS = 10;
    p.NSTART = QStringLiteral("1");
    p.LROW = false;
    // LROW false gives booklet numbering, so sheet 2 holds 2, 5 and 8 in positions 1 to 3.
    const RaffleJob job = planRaffleJob(p, info(stock), {});
    const SheetComposition composition(job, stock, {600, 600, 6600});
    ASSERT_EQ(composition.sheetCount(), 3);

    const auto sheet2 = composition.sheet(2);
    ASSERT_EQ(sheet2.size(), 3u);
    const qint64 numbers[] = {2, 5, 8};
    for (size_t i = 0; i < sheet2.size(); ++i) {
        EXPECT_EQ(sheet2[i].ticket.number, numbers[i]);
        EXPECT_EQ(sheet2[i].rect, composition.geometry().ticketRect(int(i) + 1));
    }
    // Position 1 at (1, 2) inches gives left 600 - 150 = 450, right 450 + 1650, bottom 6600 - 1200
    // + 150 = 5550 and top 5550 - 1050.
    EXPECT_EQ(sheet2[0].rect, (DeviceRect{450, 4500, 2100, 5550}));
}

TEST(SheetComposition, RegistrationAndScaleOfTheJobMoveEveryTicket)
{
    const StockSheet stock = fourUp();
    PrintJobParams p;
    p.NCARDS = 4;
    p.NSTART = QStringLiteral("1");
    p.NHADJ = 16; // half an inch right
    p.NVADJ = -8; // a quarter inch down
    // NSADJ 20 scales by 1.2, so 1650 x 1050 becomes 1980 x 1260, while left and bottom stay where
    // the offsets put them.
    p.NSADJ = 20;
    const SheetComposition composition(planRaffleJob(p, info(stock), {}), stock, {600, 600, 6600});
    const auto sheet = composition.sheet(1);
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(sheet[0].rect.left, 750);
    EXPECT_EQ(sheet[0].rect.bottom, 5700);
    EXPECT_EQ(sheet[0].rect.width(), 1980);
    EXPECT_EQ(sheet[0].rect.height(), 1260);
}

TEST(SheetComposition, PositionsTheSheetLacksAreNotDrawn)
{
    const StockSheet stock = fourUp();
    // A sixteen-position plan on four-position stock places only the four tickets the geometry has
    // rectangles for.
    const SheetComposition composition(SheetPlan::numbered(16, 16, QStringLiteral("1"), Numbering::Consecutive),
                                       SheetGeometry(stock, {600, 600, 6600}));
    EXPECT_EQ(composition.sheet(1).size(), 4u);
}

TEST(SheetComposition, SixteenPositionJobFillsBothHalves)
{
    const StockSheet stock = fourUp("T808", 8);
    PrintJobParams p;
    p.NCARDS = 20;
    p.NSTART = QStringLiteral("1");
    const SheetComposition composition(planRaffleJob(p, info(stock), {}), stock, {600, 600, 13200});
    const auto first = composition.sheet(1);
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(first[8].ticket.number, 9);
    // Position 9 opens the upper half, so it lies wholly above position 1.
    EXPECT_LT(first[8].rect.bottom, first[0].rect.top);
    EXPECT_EQ(composition.sheet(2).size(), 4u);
}

} // namespace sheetcomposition_test
