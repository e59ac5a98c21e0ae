/*
 * Tests that StockFormatValues copies a stock-format record's named fields into 32 fixed slots
 * numbered from 1, leaving every slot empty until a record is loaded. Field names match regardless
 * of case, and a missing field leaves its slot empty. Tests that quarterInchStep turns a pixel
 * width and a width in inches into pixels per quarter inch, or no value.
 */
#include "layout/stockformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_stockformat {

using namespace pv::layout;

namespace {

// A stock-format record as the table engine returns it: numbers as double,
// text padded to the field width.
QVariantMap sampleRecord()
{
    QVariantMap r;
    for (int i = 1; i <= 10; ++i) {
        // X1UP..X10UP get 1.5..10.5 and Y1UP..Y10UP get 10.25..12.5, so the cases below can tell
        // which slot holds which ticket's X and Y.
        r.insert(QStringLiteral("X%1UP").arg(i), 0.5 + i);
        r.insert(QStringLiteral("Y%1UP").arg(i), 10.0 + i / 4.0);
    }
    r.insert("FOID", "T301");
    r.insert("FORI", "L");
    r.insert("FHIG", 8.5);
    r.insert("FWID", 11.0);
    r.insert("SUBH", 2.75);
    r.insert("SUBW", 7.5);
    r.insert("NSUB", 3.0);
    r.insert("SCAL", 1.8);
    r.insert("XDEV", -4.0);
    r.insert("YDEV", 2.0);
    r.insert("SDEV", 5.0);
    // The padding is kept: slot 31 holds all 40 characters, and only description().trimmed() drops
    // it.
    r.insert("FODE", QStringLiteral("3-up ticket").leftJustified(40, u' '));
    r.insert("FSCL", 1.0);
    r.insert("SHIG", 264.0);
    r.insert("SWID", 720.0);
    return r;
}

} // namespace

TEST(StockFormatValues, EmptyUntilLoaded)
{
    StockFormatValues v;
    EXPECT_FALSE(v.isLoaded());
    for (int i = 1; i <= 32; ++i)
        EXPECT_FALSE(v.at(i).isValid()) << i;
    EXPECT_EQ(v.ticketWidth(), 0.0);
    EXPECT_TRUE(v.description().isEmpty());
}

TEST(StockFormatValues, FilledFromTheRecordInTheirFixedOrder)
{
    const StockFormatValues v = StockFormatValues::fromRecord(sampleRecord());
    ASSERT_TRUE(v.isLoaded());
    struct Case
    {
        int index;
        QVariant value;
    };
    // X and Y alternate per ticket: X1UP is slot 1, Y1UP slot 2, X2UP slot 3, up to Y10UP in slot
    // 20. ticketWidth reads SUBW from slot 25, so ticketPosition(3) is (X3UP, Y3UP) = (3.5,
    // 10.75).
    const Case cases[] = {
        {1, 1.5},      {2, 10.25},    {3, 2.5},       {19, 10.5}, {20, 12.5},  {21, "L"},
        {22, 8.5},     {23, 11.0},    {24, 2.75},     {25, 7.5},  {26, 3.0},   {27, 1.8},
        {28, -4.0},    {29, 2.0},     {30, 5.0},      {32, 1.0},
        {31, QStringLiteral("3-up ticket").leftJustified(40, u' ')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(v.at(c.index), c.value);
    }
    EXPECT_EQ(StockFormatValues::fieldOrder().size(), 32);
    EXPECT_EQ(v.ticketWidth(), 7.5);
    EXPECT_EQ(v.ticketPosition(3), QPointF(3.5, 10.75));
    EXPECT_EQ(v.description().trimmed(), QStringLiteral("3-up ticket"));
    // Slots run from 1 to 32, so 0 and 33 are invalid rather than read out of range.
    EXPECT_FALSE(v.at(0).isValid());
    EXPECT_FALSE(v.at(33).isValid());
}

TEST(StockFormatValues, MissingFieldsStayEmpty)
{
    QVariantMap r = sampleRecord();
    r.remove("SUBW");
    r.remove("FSCL");
    const StockFormatValues v = StockFormatValues::fromRecord(r);
    EXPECT_FALSE(v.at(kTicketWidth).isValid());
    EXPECT_FALSE(v.at(kFurtherScale).isValid());
    EXPECT_EQ(v.ticketWidth(), 0.0);
    EXPECT_EQ(v.at(kTicketHeight), 2.75);
}

// A lower-case "subw" still fills the ticket width slot.
TEST(StockFormatValues, FieldNamesMatchWithoutRegardToCase)
{
    QVariantMap r;
    r.insert("subw", 2.0);
    EXPECT_EQ(StockFormatValues::fromRecord(r).ticketWidth(), 2.0);
}

TEST(QuarterInchStep, RoundsHalfUpAndNeverDividesByZero)
{
    struct Case
    {
        int width;
        double inches;
        std::optional<int> step;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Pixels per inch divided by four: 720 / 7.5 = 96, a step of 24. 10 / 1.0 / 4 = 2.5, rounded
    // up to 3. A width of 0 gives step 0. Inches that are zero, negative or NaN give no step.
    // 1e-300 inches gives 1000000 instead of overflowing.
    const Case cases[] = {
        {200, 2.0, 25}, {700, 7.0, 25}, {720, 7.5, 24},  {10, 1.0, 3}, // 2.5 goes up
        {30, 4.0, 2},   {0, 7.5, 0},    {700, 0.0, std::nullopt},      {700, -1.0, std::nullopt},
        {700, nan, std::nullopt},       {700, 1e-300, 1000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.width).arg(c.inches).toStdString());
        EXPECT_EQ(quarterInchStep(c.width, c.inches), c.step);
    }
    // This overload takes its inches from the ticket width: 0 when unloaded, so no step, and 7.5
    // from the sample record.
    EXPECT_EQ(quarterInchStep(700, StockFormatValues()), std::nullopt);
    EXPECT_EQ(quarterInchStep(720, StockFormatValues::fromRecord(sampleRecord())), 24);
}

} // namespace test_stockformat
