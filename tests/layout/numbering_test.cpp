/*
 * Tests the text of numbered ticket fields, using descriptors built in the layout the add command
 * writes. It checks roman numerals, the parsing of a typed start value, and how that start sets
 * zero-padding width and the overflow limit. It also checks fixed-width formatting, the full field
 * text including lookups in a random pool, the reading and toggling of the four code columns, and
 * which descriptors count as random.
 */
#include "layout/numbering.h"
#include "layout/randompool.h"

#include <gtest/gtest.h>

namespace numbering_test {

using namespace pv::layout;

namespace {

// A number descriptor as the add command writes it, with codes in 72..75.
QString numberDescriptor(const char *codes72to75, QChar kind = QLatin1Char('N'))
{
    // Builds exactly 80 characters: codes at 0-based 71..74 (alignment, rotation, A or R for the
    // numeral, R or 0 for random), then four zeros, then the kind character at 79.
    return QStringLiteral("10-1370000Arial") + QString(27, QLatin1Char(' ')) + QStringLiteral("000000000")
           + QStringLiteral("00022000220005000050") + QLatin1String(codes72to75) + QStringLiteral("0000") + kind;
}

} // namespace

// The expected range runs from 1 to 3998; zero, negatives and 3999 upward all give an empty
// string.
TEST(Numbering, RomanNumeralsCoverEveryDigitAndTheRange)
{
    const struct { qint64 n; const char *roman; } cases[] = {
        {1, "I"},      {4, "IV"},     {9, "IX"},         {14, "XIV"},   {40, "XL"},
        {90, "XC"},    {400, "CD"},   {900, "CM"},       {1990, "MCMXC"}, {2024, "MMXXIV"},
        {3888, "MMMDCCCLXXXVIII"},    {3998, "MMMCMXCVIII"},
        {0, ""},       {-1, ""},      {3999, ""},        {4000, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NUMROMAN(c.n), QString::fromLatin1(c.roman)) << c.n;
}

// Leading spaces are skipped, a minus sign is kept and reading stops at the first non-digit. Text
// with no leading digits gives 0.
TEST(Numbering, TextValueReadsLeadingDigitsLikeTheNumberBoxes)
{
    const struct { const char *text; qint64 value; } cases[] = {
        {"12abc", 12}, {" 5", 5}, {"", 0}, {"abc", 0}, {"007", 7}, {"-3", -3}, {"  42  ", 42},
        {"1.9", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

// A trimmed start beginning with 0 fixes the width. "001" gives width 3 and limit 10^3 = 1000, and
// a lone "0" or an over-long "0000001" gives 6. Any other start gives width 0 with a limit of
// 1000000.
TEST(Numbering, LeadingZeroWidthAndOverflowLimitFollowTheTypedStart)
{
    const struct { const char *start; int width; qint64 limit; } cases[] = {
        {"001", 3, 1000},        {"0", 6, 10},           {"01", 2, 100},
        {"000000", 6, 1000000},  {"0000001", 6, 1000000}, {" 001 ", 3, 1000},
        {"1", 0, 1000000},       {"", 0, 1000000},        {"10", 0, 1000000},
        {"101", 0, 1000000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(leadingZeroWidth(QString::fromLatin1(c.start)), c.width) << c.start;
        EXPECT_EQ(overflowLimit(QString::fromLatin1(c.start)), c.limit) << c.start;
    }
}

// A value that does not fit fills the whole width with asterisks (1000 in width 3 gives "***").
// The minus sign takes one place of the width, and width 0 gives an empty string.
TEST(Numbering, FixedWidthNumbersFillWithAsterisksWhenTooWide)
{
    const struct { qint64 v; int width; bool zero; const char *text; } cases[] = {
        {5, 3, true, "005"},        {999, 3, true, "999"},     {1000, 3, true, "***"},
        {5, 6, false, "     5"},    {1000000, 6, false, "******"}, {0, 4, true, "0000"},
        {-5, 3, true, "-05"},       {5, 0, true, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fixedWidthNumber(c.v, c.width, c.zero), QString::fromLatin1(c.text)) << c.v << " " << c.width;
}

TEST(Numbering, FieldTextOfTicketsMatchesTheWorkedExamples)
{
    RandomPool pool;
    // Thirty pool entries of 7 with one marked entry, so the row expecting 412 shows that ticket
    // 27 with start "001" reads index 26.
    std::vector<qint64> elements(30, 7);
    elements[26] = 412; // the 27th ticket of a job started at 1
    pool.assign(elements);

    // Rows cover zero-padding from the typed start, roman output, and a roman number out of range
    // that leaves only the "No. " prefix. They also cover overflow asterisks once the value
    // reaches the limit, and noPrefix dropping "No. ".
    const struct { const char *start; const char *codes; qint64 number; bool noPrefix; const char *text; } cases[] = {
        {"1", "CCA0", 27, false, "No. 27"},
        {"001", "CCA0", 27, false, "No. 027"},
        {"0", "CCA0", 5, false, "No. 000005"},
        {"001", "CCAR", 27, false, "No. 412"},
        {"1", "CCR0", 14, false, "No. XIV"},
        {"1", "CCR0", 4000, false, "No. "},
        {"001", "CCA0", 999, false, "No. 999"},
        {"001", "CCA0", 1000, false, "No. ***"},
        {"1", "CCA0", 1000000, false, "No. ******"},
        {"1", "CCA0", 999999, false, "No. 999999"},
        {"", "CCA0", 0, false, "No. 0"},
        {"1", "CCA0", 27, true, "27"},
        {"1", "CCR0", 0, true, ""},
        // a random field outside its pool prints 0 with the same zeros
        {"001", "CCAR", 31, false, "No. 000"},
        // a stored descriptor with both flags prints roman of its own number
        {"1", "CCRR", 14, false, "No. XIV"},
    };
    for (const auto &c : cases) {
        const auto codes = NumberFieldCodes::fromDescriptor(numberDescriptor(c.codes));
        EXPECT_EQ(numberFieldText(codes, c.number, QString::fromLatin1(c.start), c.noPrefix, &pool),
                  QString::fromLatin1(c.text))
            << c.start << " " << c.codes << " " << c.number;
    }
}

// With no pool at all, a random field prints 0, still padded to the start's width of 3.
TEST(Numbering, RandomFieldWithoutPoolPrintsZero)
{
    const auto codes = NumberFieldCodes::fromDescriptor(numberDescriptor("CCAR"));
    EXPECT_EQ(numberFieldText(codes, 5, u"001", false, nullptr), QStringLiteral("No. 000"));
}

// Unknown letters such as 'X' fall back to centre and no rotation. The random flag in column 75 is
// still read on its own.
TEST(Numbering, DescriptorCodesAreReadFromColumns72To75)
{
    const struct { const char *codes; FieldAlign align; FieldRotation rot; bool roman; bool random; } cases[] = {
        {"CCA0", FieldAlign::Centre, FieldRotation::None, false, false},
        {"LRA0", FieldAlign::Left, FieldRotation::Right, false, false},
        {"RLRR", FieldAlign::Right, FieldRotation::Left, true, true},
        {"XXAR", FieldAlign::Centre, FieldRotation::None, false, true},
    };
    for (const auto &c : cases) {
        const auto codes = NumberFieldCodes::fromDescriptor(numberDescriptor(c.codes));
        EXPECT_EQ(codes.align, c.align) << c.codes;
        EXPECT_EQ(codes.rotation, c.rot) << c.codes;
        EXPECT_EQ(codes.roman, c.roman) << c.codes;
        EXPECT_EQ(codes.random, c.random) << c.codes;
    }
    // A short or blank descriptor reads as a centred, upright arabic field.
    const auto blank = NumberFieldCodes::fromDescriptor(u"");
    EXPECT_EQ(blank.align, FieldAlign::Centre);
    EXPECT_FALSE(blank.roman || blank.random);
}

// NUMCHANGE flips column 74 between A and R and writes 0 into column 75 when switching to roman.
// NUMCHANGER flips the random flag and forces arabic.
TEST(Numbering, ArabicRomanAndRandomSwitchesKeepRomanFieldsOutOfThePool)
{
    const QString randomArabic = numberDescriptor("CCAR");
    const QString roman = NUMCHANGE(randomArabic);
    EXPECT_EQ(roman.mid(73, 2), QStringLiteral("R0"));
    const QString arabic = NUMCHANGE(roman);
    EXPECT_EQ(arabic.mid(73, 2), QStringLiteral("A0"));

    const QString madeRandom = NUMCHANGER(numberDescriptor("CCR0"));
    EXPECT_EQ(madeRandom.mid(73, 2), QStringLiteral("AR"));
    const QString sequential = NUMCHANGER(madeRandom);
    EXPECT_EQ(sequential.mid(73, 2), QStringLiteral("A0"));

    // Everything else of the descriptor is kept.
    EXPECT_EQ(roman.left(73), randomArabic.left(73));
    EXPECT_EQ(roman.mid(75), randomArabic.mid(75));
    // A descriptor shorter than 80 characters comes back padded to the full 80.
    EXPECT_EQ(NUMCHANGE(QStringLiteral("x")).size(), 80);
}

// A descriptor counts as random only with kind 'N' and an R in column 75, even when the field
// prints roman. ISRAND is true when any entry in the list counts, and false for an empty list.
TEST(Numbering, RandomTestCountsNumberFieldsOnly)
{
    EXPECT_TRUE(isRandomNumberDescriptor(numberDescriptor("CCAR")));
    EXPECT_TRUE(isRandomNumberDescriptor(numberDescriptor("CCRR")));
    EXPECT_FALSE(isRandomNumberDescriptor(numberDescriptor("CCA0")));
    EXPECT_FALSE(isRandomNumberDescriptor(numberDescriptor("CCAR", QLatin1Char('S'))));
    EXPECT_FALSE(isRandomNumberDescriptor(QString(80, QLatin1Char(' '))));

    const QString blank(80, QLatin1Char(' '));
    EXPECT_TRUE(ISRAND({blank, numberDescriptor("CCA0"), numberDescriptor("CCRR")}));
    EXPECT_FALSE(ISRAND({blank, numberDescriptor("CCA0"), numberDescriptor("CCAR", QLatin1Char('D'))}));
    EXPECT_FALSE(ISRAND({}));
}

// The preview shows "No. MM" for roman and "No. 000001" for arabic, whether or not the random flag
// is set.
TEST(Numbering, PreviewSampleIgnoresRandomFlag)
{
    EXPECT_EQ(numberPreviewSample(NumberFieldCodes::fromDescriptor(numberDescriptor("CCR0"))), QStringLiteral("No. MM"));
    EXPECT_EQ(numberPreviewSample(NumberFieldCodes::fromDescriptor(numberDescriptor("CCAR"))), QStringLiteral("No. 000001"));
}

} // namespace numbering_test
