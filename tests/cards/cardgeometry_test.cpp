// Card geometry over the four delivered card formats: the canvas grid and
// stub text size, and the printed boxes.
#include "cards/cardgeometry.h"

#include <gtest/gtest.h>

namespace cardgeometry_test {

using namespace pv::cards;

namespace {

struct Card
{
    const char *code;
    int width;   // SWID
    int height;  // SHIG
    double subw; // card width in inches
};

// The delivered canvases.
const Card AU01{"AU01", 500, 1092, 4.25};
const Card AU02{"AU02", 925, 425, 9.25};
const Card AU04{"AU04", 425, 925, 4.25};
const Card AU44{"AU44", 213, 1100, 2.125};

} // namespace

// The expected steps equal width / (4 × subw) cut toward zero: 500 / (4 × 4.25) = 29.41 gives 29,
// 925 / 37 is exactly 25, and 502 / 16 = 31.375 gives 31. A zero or negative inch count gives
// kFallbackQuarterInch instead of dividing.
TEST(CardGeometry, QuarterInchStepAndItsFallback)
{
    EXPECT_EQ(cardQuarterInch(AU01.width, AU01.subw), 29); // 29.41
    EXPECT_EQ(cardQuarterInch(AU02.width, AU02.subw), 25);
    EXPECT_EQ(cardQuarterInch(AU44.width, AU44.subw), 25); // 25.06
    EXPECT_EQ(cardQuarterInch(510, 4.25), 30);             // 30.0
    EXPECT_EQ(cardQuarterInch(502, 4.0), 31);              // 31.375
    // A card width that divides nothing falls back to the fixed step.
    EXPECT_EQ(cardQuarterInch(500, 0.0), kFallbackQuarterInch);
    EXPECT_EQ(cardQuarterInch(500, -1.0), kFallbackQuarterInch);
}

// The expectations match width × 0.338 for the stub share and height × 0.205 for the header share,
// cut toward zero: 925 × 0.338 = 312.65 gives 312 and 1100 × 0.205 = 225.5 gives 225. The 500 and
// 200 cases have products that are whole numbers, so those results must stay whole.
TEST(CardGeometry, StoredFractionsAreCutTowardZero)
{
    EXPECT_EQ(stubShare(925), 312);  // 312.65
    EXPECT_EQ(stubShare(500), 169);  // exactly 169: no cut one short
    EXPECT_EQ(stubShare(1000), 338);
    EXPECT_EQ(headerShare(1100), 225); // 225.5
    EXPECT_EQ(headerShare(200), 41);   // exactly 41
    EXPECT_EQ(headerShare(1000), 205);
}

TEST(CardGeometry, CanvasGridPerFormat)
{
    struct Case
    {
        Card card;
        int offset;
        QSize cell;
        size_t lines;
        // Guide lines compare as pairs of endpoints, so front and back check both the first and
        // last lines drawn and the direction each is drawn in.
        pv::layout::GuideLine first, last;
    };
    // The offsets trace to the card numbers: AU01's 319 is 11 × 29, AU02's 275 is 11 × 25, AU04's
    // 312 equals stubShare(925) and AU44's 225 is 9 × 25. The columns split the width: 500 / 5 =
    // 100 and (925 − 275) / 5 = 130. AU44 splits its 875 remaining units into ten rows of 87.
    const Case cases[] = {
        {AU01, 319, {100, 153}, 9, {{0, 773}, {500, 773}}, {{400, 773}, {400, 0}}},
        {AU02, 275, {130, 85}, 9, {{275, 425}, {275, 0}}, {{275, 85}, {925, 85}}},
        {AU04, 312, {85, 122}, 9, {{0, 613}, {425, 613}}, {{340, 613}, {340, 0}}},
        {AU44, 225, {213, 87}, 10, {{0, 875}, {213, 875}}, {{0, 92}, {213, 92}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card.code);
        const auto g = canvasGrid(c.card.code, c.card.width, c.card.height,
                                  cardQuarterInch(c.card.width, c.card.subw));
        // ASSERT rather than EXPECT, so that an empty result stops the case before g is
        // dereferenced. The size check below likewise guards front() and back().
        ASSERT_TRUE(g);
        EXPECT_EQ(g->offset, c.offset);
        EXPECT_EQ(g->cell, c.cell);
        ASSERT_EQ(g->lines.size(), c.lines);
        EXPECT_EQ(g->lines.front(), c.first);
        EXPECT_EQ(g->lines.back(), c.last);
    }
}

// With no quarter-inch step there is nothing to place the header by, so no grid is produced at
// all.
TEST(CardGeometry, NoGridWithoutAQuarterInch)
{
    EXPECT_FALSE(canvasGrid("AU01", 500, 1092, std::nullopt));
}

// A width of 503 is not a multiple of five. The last column line and the fifth box origin still
// sit at x = 400, as they do for 500, so the 3 leftover units form a strip with no cell and the
// box count stays at 25.
TEST(CardGeometry, WidthNotAMultipleOfFiveLeavesAStripWithoutCells)
{
    const auto g = canvasGrid("AU01", 503, 1092, 29);
    const PrintedBoxes b = printedNumberBoxes("AU01", 503, 1092, 29);
    EXPECT_EQ(g->lines.back().from.x(), 400);
    EXPECT_EQ(b.origins.size(), 25u);
    EXPECT_EQ(b.origins.at(4).x(), 400);
}

// There is one stub copy per AU44 row, ten in all. The first copy's y, 788, is 1100 − 225 − 87,
// one 87-unit row below the 875 line. Its x of 25 is one quarter-inch step in.
TEST(CardGeometry, BucketStubCopiesOnTheCanvas)
{
    const auto g = canvasGrid("AU44", AU44.width, AU44.height, 25);
    const std::vector<QPoint> copies = canvasStubCopies(AU44.width, AU44.height, 25, *g);
    ASSERT_EQ(copies.size(), 10u);
    EXPECT_EQ(copies.front(), QPoint(25, 788));
    EXPECT_EQ(copies.back(), QPoint(25, 5));
}

// Each case traces to the grid cell: width is placementWidth minus two steps, e.g. AU01 100 − 2 ×
// 29 = 42 and AU44 213 − 2 × 25 = 163. AU02 takes its height from the cell width 130 and its
// placement from the cell height 85.
TEST(CardGeometry, StubTextDefaultSize)
{
    struct Case
    {
        Card card;
        int height, placement, width;
    };
    const Case cases[] = {
        {AU01, 153, 100, 42},
        {AU02, 130, 85, 35},
        {AU04, 122, 85, 35},
        {AU44, 87, 213, 163},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card.code);
        const StubTextSize s = stubTextDefaultSize(c.card.code, c.card.width, c.card.height,
                                                   cardQuarterInch(c.card.width, c.card.subw));
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.placementWidth, c.placement);
        EXPECT_EQ(s.width, c.width);
    }
    // A card width of 0 divides nothing: the fixed step sizes the field.
    const StubTextSize s = stubTextDefaultSize("AU44", 213, 1100, cardQuarterInch(213, 0.0));
    EXPECT_EQ(s.width, 213 - 2 * kFallbackQuarterInch);
}

// On a 213 × 1100 canvas with no point given, the origin is x 0 and y 1100 − 26 − 87 = 987. A
// given point is moved so that the 213-wide field and its 87-high body stay on the card: (0, 1050)
// comes back to y 987. With a scroll bar, a y of 500 becomes 483.
TEST(CardGeometry, NewStubTextFieldPlaceAndDescriptor)
{
    const StubTextSize s{87, 213, 163};
    struct Case
    {
        std::optional<QPoint> at;
        bool scrollBar;
        QPoint origin;
    };
    const Case cases[] = {
        {std::nullopt, false, {0, 1100 - 26 - 87}},
        {QPoint(100, 500), false, {213 - 26 - 213, 500}}, // too wide: pushed left
        {QPoint(10, 5), false, {-26, 22}},
        {QPoint(0, 1050), false, {-26, 1100 - 26 - 87}},
        {QPoint(0, 500), true, {-26, 483}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(newStubTextOrigin(c.at, s, 213, 1100, c.scrollBar), c.origin);

    // The descriptor is a fixed 80 characters. After ".RTF" and 47 blanks come four zero-padded
    // five-digit fields: 00000, 00987, 00163, 00087. These are the origin's x and y and the
    // field's width and height. The flags follow from position 71.
    const QString d = newStubTextDescriptor(QPoint(0, 987), s);
    ASSERT_EQ(d.size(), 80);
    EXPECT_TRUE(d.startsWith(".RTF"));
    EXPECT_EQ(d.mid(4, 47), QString(47, u' '));
    EXPECT_EQ(d.mid(51, 20), "00000009870016300087");
    EXPECT_EQ(d.mid(71), "C000000SR");
}

// Each last origin is the first one plus four (or nine) cells: AU01 319 + 4 × 154 = 935, and AU44
// 225 + 9 × 87 = 1008. AU02's first box sits at y 340, which is 4 × 85, so its rows run bottom
// first. The boxes start after the 312-unit band.
TEST(CardGeometry, PrintedBoxesPerFormat)
{
    struct Case
    {
        Card card;
        QSize size;
        size_t count;
        QPoint first, last;
        bool oneByOne;
    };
    const Case cases[] = {
        // Header of 11 quarter inches; five rows share the rest of the card.
        {AU01, {100, 154}, 25, {0, 319}, {400, 935}, false},
        // Left band of 0.338 of the width; the bottom row first.
        {AU02, {122, 85}, 25, {312, 340}, {800, 0}, true},
        {AU04, {85, 122}, 25, {0, 312}, {340, 800}, false},
        // Header of nine quarter inches.
        {AU44, {213, 87}, 10, {0, 225}, {0, 1008}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card.code);
        const PrintedBoxes b = printedNumberBoxes(c.card.code, c.card.width, c.card.height,
                                                  cardQuarterInch(c.card.width, c.card.subw));
        EXPECT_EQ(b.size, c.size);
        ASSERT_EQ(b.origins.size(), c.count);
        EXPECT_EQ(b.origins.front(), c.first);
        EXPECT_EQ(b.origins.back(), c.last);
        EXPECT_EQ(b.oneByOne, c.oneByOne);
    }
}

// The fallback step keeps the AU44 header at nine steps, so the boxes never start at the card's
// top edge.
TEST(CardGeometry, PrintedBoxesWithTheFallbackStep)
{
    // A card width of 0: the header is 9 fixed quarter inches, never 0.
    const PrintedBoxes b = printedNumberBoxes("AU44", 213, 1100, cardQuarterInch(213, 0.0));
    EXPECT_EQ(b.origins.front(), QPoint(0, 9 * kFallbackQuarterInch));
}

TEST(CardGeometry, PrintedStubCopies)
{
    const std::vector<QPoint> copies = printedStubCopies(AU44.width, AU44.height, 25);
    ASSERT_EQ(copies.size(), 10u);
    EXPECT_EQ(copies.front(), QPoint(25, 788));
    EXPECT_EQ(copies.back(), QPoint(25, 5));
    // A shorter quarter inch lowers the header and widens the rows.
    const std::vector<QPoint> narrow = printedStubCopies(200, 1000, 20);
    // With a step of 20, the header is 9 × 20 = 180 and the ten rows share the remaining 820 units
    // at 82 each. The lowest copy therefore starts at 1000 − 180 − 82.
    EXPECT_EQ(narrow.front(), QPoint(20, 1000 - 180 - 82));
}

// The start pattern sets the zero padding: "007" pads to three digits, a bare "7" adds none, and
// blanks around the pattern are ignored. Both "0" and "0000001" come out six digits wide.
TEST(CardGeometry, CardNumberText)
{
    struct Case
    {
        bool roman;
        qint64 number;
        const char *start;
        bool noPrefix;
        const char *prefix;
        const char *text;
    };
    // The Roman cases show that 4000 gives no figure but keeps the prefix. A zero with noPrefix
    // set gives an empty string.
    const Case cases[] = {
        {false, 12, "007", false, "No. ", "No. 012"},
        {false, 12, "7", false, "No. ", "No. 12"},
        {false, 12, "0", false, "No. ", "No. 000012"},
        {false, 12, "0000001", false, "No. ", "No. 000012"},
        {false, 12, " 007 ", false, "No. ", "No. 012"},
        {false, 12, "7", false, "# ", "# 12"},
        {false, 12, "7", true, "No. ", "12"},
        {false, 12, "7", false, "Item ", "Item 12"},
        {true, 12, "007", false, "No. ", "No. XII"},
        {true, 4000, "1", false, "No. ", "No. "},
        {true, 0, "1", true, "No. ", ""},
        // A list entry typed 007 prints with the start pattern 001.
        {false, 7, "001", false, "No. ", "No. 007"},
        {false, 7, "1", false, "No. ", "No. 7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cardNumberText(c.roman, c.number, QString::fromLatin1(c.start), c.noPrefix,
                                 QString::fromLatin1(c.prefix)),
                  QString::fromLatin1(c.text));
    }
}

} // namespace cardgeometry_test
