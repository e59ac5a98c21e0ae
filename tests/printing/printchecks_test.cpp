/*
 * Tests the raffle print checks as pure functions of typed dialog text: `checkRafflePrint` turns a
 * `RaffleInput` into a verdict (print, refuse, ask about overflow, open page selection) plus the
 * values the job will use. The tests also cover the renderer-matched digit limit, quantity
 * proposals, mode lists and captions, booklet number maps, page clipping, number lists and
 * adjustment wording. Each test builds inputs with the two helpers below and compares the results
 * against a table of expected rows.
 */
#include "printing/printchecks.h"

#include "layout/numbering.h"

#include <gtest/gtest.h>

namespace printchecks_test {

using namespace pv::printing;

namespace {

// Quantity is formatted as text, so the check parses it as it would a typed box; mode defaults to
// 1.
RaffleInput input(const char *start, qint64 quantity, int mode = 1)
{
    RaffleInput in;
    in.startText = QString::fromLatin1(start);
    in.quantityText = QString::number(quantity);
    in.mode = mode;
    return in;
}

// Works on a copy, so one base input can feed several rows; the two pool texts may be given in
// either order.
RaffleInput withPool(RaffleInput in, const char *first, const char *second)
{
    in.hasRandomField = true;
    in.poolFirstText = QString::fromLatin1(first);
    in.poolSecondText = QString::fromLatin1(second);
    return in;
}

} // namespace

TEST(RaffleChecks, OverflowLimitOfTheTypedStart)
{
    // Each start is tried just at and just past its limit, e.g. "500000" with 500000 tickets ends
    // at 999999 and prints, while one more reaches 1000000 and asks.
    const struct { const char *start; qint64 quantity; RaffleVerdict verdict; } cases[] = {
        {"001", 999, RaffleVerdict::Print},
        {"001", 1000, RaffleVerdict::AskOverflow},
        {"0", 10, RaffleVerdict::Print},
        {"0", 11, RaffleVerdict::AskOverflow},
        {"1", 999999, RaffleVerdict::Print},
        {"1", 1000000, RaffleVerdict::AskOverflow},
        {"500000", 500000, RaffleVerdict::Print},
        {"500000", 500001, RaffleVerdict::AskOverflow},
        {"", 1000000, RaffleVerdict::Print},
    };
    for (const auto &c : cases) {
        const RaffleCheck check = checkRafflePrint(input(c.start, c.quantity));
        EXPECT_EQ(check.verdict, c.verdict) << c.start << " + " << c.quantity;
        // Start text and quantity are passed through into `NSTART` and `NCARDS` whatever the
        // verdict.
        EXPECT_EQ(check.NSTART, QString::fromLatin1(c.start));
        EXPECT_EQ(check.NCARDS, c.quantity);
        // Only overflow rows are expected to carry the overflow question.
        if (c.verdict == RaffleVerdict::AskOverflow)
            EXPECT_EQ(check.message, overflowQuestion());
    }
}

TEST(RaffleChecks, RandomRangeMustHoldTheQuantityAndFitTheStart)
{
    // An empty `Message {}` means the verdict must come with no message at all.
    const struct {
        const char *name;
        RaffleInput in;
        RaffleVerdict verdict;
        Message message;
    } cases[] = {
        {"boxes in either order", withPool(input("1", 50), "50", "1"), RaffleVerdict::Print, {}},
        {"one short", withPool(input("1", 51), "50", "1"), RaffleVerdict::Refuse, insufficientRandomMessage()},
        {"single number", withPool(input("1", 1), "100", "100"), RaffleVerdict::Print, {}},
        {"random check before overflow", withPool(input("001", 1000), "1", "10"), RaffleVerdict::Refuse,
         insufficientRandomMessage()},
        {"pool past three digits asks", withPool(input("001", 5), "1", "1000"), RaffleVerdict::AskOverflow,
         overflowQuestion()},
        {"pool within three digits", withPool(input("001", 5), "1", "999"), RaffleVerdict::Print, {}},
        {"start 0 prints six digits", withPool(input("0", 5), "1", "50"), RaffleVerdict::Print, {}},
        {"start 0 widest pool", withPool(input("0", 5), "1", "999999"), RaffleVerdict::Print, {}},
        {"start 000001", withPool(input("000001", 5), "1", "999999"), RaffleVerdict::Print, {}},
        {"start 01 past two digits", withPool(input("01", 5), "1", "100"), RaffleVerdict::AskOverflow,
         overflowQuestion()},
        {"mode 4 asks before its pages", withPool(input("01", 5, 4), "1", "100"), RaffleVerdict::AskOverflow,
         overflowQuestion()},
        {"pool and quantity overflow ask once", withPool(input("01", 100), "1", "100"), RaffleVerdict::AskOverflow,
         overflowQuestion()},
        {"seven digits", withPool(input("1", 5), "1", "1234567"), RaffleVerdict::Refuse,
         {"Random numbers out of range", "The range of random numbers specified will not fit the number range for the specified starting number."}},
        {"widest plain range", withPool(input("1", 5), "0", "999999"), RaffleVerdict::Print, {}},
        {"text and images mode checks too", withPool(input("1", 20, 2), "1", "10"), RaffleVerdict::Refuse,
         insufficientRandomMessage()},
    };
    for (const auto &c : cases) {
        // Pool 50..1 holds 50 numbers, so 50 tickets print and 51 are refused. With start "001"
        // the limit is 1000, so a pool top of 1000 asks and 999 prints. The random shortfall is
        // reported ahead of any overflow.
        const RaffleCheck check = checkRafflePrint(c.in);
        EXPECT_EQ(check.verdict, c.verdict) << c.name;
        EXPECT_EQ(check.message, c.message) << c.name;
    }
    // Reversed boxes are normalised, so `NPOOLFROM` always holds the smaller bound.
    const RaffleCheck swapped = checkRafflePrint(withPool(input("1", 50), "50", "1"));
    EXPECT_EQ(swapped.NPOOLFROM, 1);
    EXPECT_EQ(swapped.NPOOLTO, 50);
    EXPECT_TRUE(swapped.poolRead);
    // Without a random field the pool boxes are not read.
    EXPECT_FALSE(checkRafflePrint(input("1", 50)).poolRead);
}

TEST(RaffleChecks, DigitsOfAPrintedNumberFollowTheRenderer)
{
    // Leading zeros set the width ("01" gives 100), but widths past six digits still cap at
    // 1000000, and surrounding spaces are ignored.
    const struct { const char *start; qint64 limit; } cases[] = {
        {"0", 1000000}, {"1", 1000000}, {"", 1000000}, {"001", 1000},
        {"000001", 1000000}, {"0000001", 1000000}, {"01", 100}, {" 001 ", 1000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(printedNumberLimit(QString::fromLatin1(c.start)), c.limit) << c.start;
        // The limit is the first number that no longer prints in full.
        const QString last = pv::layout::arabicNumberText(c.limit - 1, QString::fromLatin1(c.start));
        const QString first = pv::layout::arabicNumberText(c.limit, QString::fromLatin1(c.start));
        EXPECT_FALSE(last.contains(u'*')) << c.start;
        EXPECT_TRUE(first.contains(u'*')) << c.start;
    }
}

TEST(RaffleChecks, QuantityBelowOneIsRefused)
{
    // Empty, zero and non-numeric quantities all get the same "Invalid quantity" caption.
    for (const char *text : {"", "0", "abc"}) {
        RaffleInput in = input("1", 0);
        in.quantityText = QString::fromLatin1(text);
        const RaffleCheck check = checkRafflePrint(in);
        EXPECT_EQ(check.verdict, RaffleVerdict::Refuse) << text;
        EXPECT_EQ(check.message.caption, QStringLiteral("Invalid quantity")) << text;
    }
}

TEST(RaffleChecks, BookletRecalculationOpensThePageSelectionUnlessItOverflows)
{
    // Booklet mode (4) opens page selection when the numbers fit, but the overflow question comes
    // first when they do not.
    EXPECT_EQ(checkRafflePrint(input("001", 7, 4)).verdict, RaffleVerdict::SelectPages);
    EXPECT_EQ(checkRafflePrint(input("001", 1000, 4)).verdict, RaffleVerdict::AskOverflow);
}

TEST(RaffleChecks, ListModeReadsNeitherQuantityNorStart)
{
    // List mode (5) ignores the bad start and zero quantity. `NCARDS` comes from the list's entry
    // count, `NSTART` becomes "1", and the prefix is off.
    RaffleInput in = input("abc", 0, 5);
    in.listEntries = 3;
    in.prefixChecked = false;
    in.hasRandomField = true;
    const RaffleCheck check = checkRafflePrint(in);
    EXPECT_EQ(check.verdict, RaffleVerdict::Print);
    EXPECT_EQ(check.NCARDS, 3);
    EXPECT_EQ(check.NSTART, QStringLiteral("1"));
    EXPECT_TRUE(check.LNONO);
}

TEST(RaffleChecks, PrefixBoxSetsNoNumberPrefix)
{
    // `LNONO` is the inverse of the prefix box.
    RaffleInput in = input("1", 5);
    in.prefixChecked = false;
    EXPECT_TRUE(checkRafflePrint(in).LNONO);
    in.prefixChecked = true;
    EXPECT_FALSE(checkRafflePrint(in).LNONO);
}

TEST(RaffleChecks, QuantityProposalStaysInItsFourDigitBox)
{
    // Booklets propose five times the quantity, capped at 9999: 3 gives 15, 1999 gives 9995, and
    // 2000 would give 10000 so it gives 9999. The box text is right-aligned to four characters.
    const struct { qint64 quantity; bool booklets; qint64 proposal; const char *box; } cases[] = {
        {3, false, 3, "   3"}, {3, true, 15, "  15"}, {1999, true, 9995, "9995"},
        {2000, true, 9999, "9999"}, {9999, true, 9999, "9999"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(proposedQuantity(c.quantity, c.booklets), c.proposal) << c.quantity;
        EXPECT_EQ(quantityBoxText(c.proposal), QString::fromLatin1(c.box)) << c.quantity;
    }
    // A value too wide for the four-character box shows as stars.
    EXPECT_EQ(quantityBoxText(10000), QStringLiteral("****"));
}

TEST(RaffleChecks, ModeListAndCaptionsOfOneUpFormats)
{
    // One-up formats get all five modes in the order 1, 3, 2, 4, 5; other formats get only the
    // standard mode.
    const auto modes = raffleModes(true);
    ASSERT_EQ(modes.size(), 5u);
    const int values[] = {1, 3, 2, 4, 5};
    for (size_t i = 0; i < modes.size(); ++i)
        EXPECT_EQ(modes[i].value, values[i]);
    EXPECT_EQ(modes[3].text, QStringLiteral("Booklet recalculation mode"));
    ASSERT_EQ(raffleModes(false).size(), 1u);
    EXPECT_EQ(raffleModes(false)[0].text, QStringLiteral("Standard print mode"));

    // The two format names here select sheet wording and ticket wording respectively.
    const RaffleTexts sheets = raffleTexts(QStringLiteral("1 up jumbo ticket"));
    EXPECT_EQ(sheets.caption, QStringLiteral("Print Sheets"));
    EXPECT_EQ(sheets.quantityLabel, QStringLiteral("Enter number of sheets required"));
    EXPECT_EQ(sheets.prefixLabel, QStringLiteral("Print ''No. ''  before each number"));
    const RaffleTexts tickets = raffleTexts(QStringLiteral("4 up raffle ticket"));
    EXPECT_EQ(tickets.caption, QStringLiteral("Print Raffle Tickets"));
    EXPECT_EQ(tickets.startLabel, QStringLiteral("Enter starting ticket number"));
}

TEST(RaffleChecks, NumberMapOfThreePerSheetQuantitySeven)
{
    // Seven tickets at three per sheet are padded to nine entries on three sheets. Consecutive
    // order fills each sheet in turn, while booklet order steps by the sheet count, so sheet 1
    // holds 1, 4 and 7. The second field of each entry is the 1-based sheet, i/3+1.
    const NumberMap consecutive = NUMMAP(7, QStringLiteral("001"), true, 3);
    const NumberMap booklets = NUMMAP(7, QStringLiteral("001"), false, 3);
    const qint64 c[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const qint64 b[] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    ASSERT_EQ(consecutive.size(), 9u);
    ASSERT_EQ(booklets.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(consecutive[i], (MapEntry{c[i], int(i / 3 + 1)}));
        EXPECT_EQ(booklets[i], (MapEntry{b[i], int(i / 3 + 1)}));
    }
    // A zero quantity gives an empty map, and zero per sheet gives exactly the quantity with no
    // padding.
    EXPECT_TRUE(NUMMAP(0, QStringLiteral("1"), true, 3).empty());
    EXPECT_EQ(NUMMAP(5, QStringLiteral("1"), true, 0).size(), 5u);
}

TEST(RaffleChecks, PageSelectionFindsTheSheetOfATicketNumber)
{
    const NumberMap booklets = NUMMAP(7, QStringLiteral("001"), false, 3);
    const NumberMap consecutive = NUMMAP(7, QStringLiteral("001"), true, 3);
    EXPECT_EQ(firstNumberText(QStringLiteral("001")), QStringLiteral("001"));
    EXPECT_EQ(lastNumberText(QStringLiteral("001"), 7), QStringLiteral("7"));

    // This range is returned untouched when no choice is made.
    const PageRange kept{3, 9};
    const struct {
        const char *name;
        const NumberMap *map;
        PageSelection selection;
        std::optional<PageRange> range;
    } cases[] = {
        {"one sheet from 5", &booklets, {PageChoice::Count, "5", "1"}, PageRange{4, 1}},
        {"all remaining from 5", &booklets, {PageChoice::AllRemaining, "5", ""}, PageRange{4, 2}},
        {"consecutive 5", &consecutive, {PageChoice::Count, "5", "1"}, PageRange{4, 1}},
        {"count clipped on the last sheet", &booklets, {PageChoice::Count, "3", "5"}, PageRange{7, 1}},
        {"last number", &consecutive, {PageChoice::Count, "7", "5"}, PageRange{7, 1}},
        {"empty count", &booklets, {PageChoice::Count, "5", ""}, std::nullopt},
        {"zero count", &booklets, {PageChoice::Count, "5", "0"}, std::nullopt},
        {"past the last number", &booklets, {PageChoice::AllRemaining, "8", ""}, std::nullopt},
        {"not a number", &booklets, {PageChoice::AllRemaining, "abc", ""}, std::nullopt},
        {"no choice keeps the range", &booklets, {PageChoice::None, "", ""}, kept},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CLIPARRAY(*c.map, QStringLiteral("001"), 7, c.selection, kept), c.range) << c.name;

    // An empty map yields an empty range rather than no range.
    EXPECT_EQ(CLIPARRAY({}, QStringLiteral("001"), 7, {PageChoice::Count, "5", "1"}, kept), (PageRange{0, 0}));
    EXPECT_EQ(pagesOutOfRangeMessage().caption, QStringLiteral("Numbers out of range"));
}

TEST(RaffleChecks, NumberListKeepsEntriesAboveZeroAsTyped)
{
    // Boxes are kept as typed when their value is above zero: "000" and "0" drop out, while
    // "0012", "12abc", " 5" and duplicates stay.
    const struct { QStringList boxes; QStringList list; } cases[] = {
        {{"007", "", "12", "0"}, {"007", "12"}},
        {{"000", "0012"}, {"0012"}},
        {{"", "", "", "", "", "12abc", " 5"}, {"12abc", " 5"}},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {{"3", "3"}, {"3", "3"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GETARRAY(c.boxes), c.list) << c.boxes.join(QLatin1Char('|')).toStdString();
}

TEST(RaffleChecks, AdjustmentWordingAndScaledOutline)
{
    // Values are in 32nds of an inch or percent; the sign picks the direction word, and zero
    // prints bare.
    const struct { AdjustAxis axis; int value; const char *text; } words[] = {
        {AdjustAxis::Horizontal, -5, "Left 5/32 Inch"}, {AdjustAxis::Horizontal, 3, "Right 3/32 Inch"},
        {AdjustAxis::Horizontal, 0, "0"},               {AdjustAxis::Vertical, 64, "Up 64/32 Inch"},
        {AdjustAxis::Vertical, -1, "Down 1/32 Inch"},   {AdjustAxis::Vertical, 0, "0"},
        {AdjustAxis::Scale, 12, "12% larger than normal"}, {AdjustAxis::Scale, -1, "1% smaller than normal"},
        {AdjustAxis::Scale, 0, "0%"},
    };
    for (const auto &w : words)
        EXPECT_EQ(adjustmentWording(w.axis, w.value), QString::fromLatin1(w.text)) << w.value;

    // The 40 x 60 outline is scaled and truncated toward zero: 5% gives exactly 42 x 63, -1% gives
    // 39.6 x 59.4 and so 39 x 59, and 1% gives 40.4 x 60.6 and so stays 40 x 60.
    const struct { int percent; QSize size; } outlines[] = {
        {0, {40, 60}}, {20, {48, 72}}, {-20, {32, 48}}, {5, {42, 63}}, {-1, {39, 59}}, {1, {40, 60}}, {10, {44, 66}},
    };
    for (const auto &o : outlines)
        EXPECT_EQ(scaledOutline(o.percent), o.size) << o.percent;
}

} // namespace printchecks_test
