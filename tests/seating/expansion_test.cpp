/*
 * Tests the row and seat expanders GETROWS and GETSEATS, and the single-label checks
 * ISVALIDALPHAROW and ISVALIDNUMROW, on tables of cases. Letter rows run A to Z, then doubled AA
 * to ZZ, then tripled AAA to ZZZ, with I, II and III left out unless useRowI is set. Number rows
 * run from 1 to 999. Reversed ends are swapped. An invalid end, or two ends of different kinds,
 * gives an empty list. Seats run from 1 to 9999 and are filtered by mode O or E; any other mode
 * gives every seat.
 */
#include "seating/expansion.h"

#include <gtest/gtest.h>

namespace expansion_test {

using namespace pv::seating;

namespace {

// An inclusive list of decimal numbers, used as the expected all-seats result.
QStringList range(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

// Yields the 23 labels from C to Z without I. With AA appended, it is what 'AA' down to 'C'
// expands to once the reversed ends are swapped.
QStringList lettersCtoZwithoutI()
{
    QStringList out;
    for (char c = 'C'; c <= 'Z'; ++c)
        if (c != 'I')
            out << QString(QLatin1Char(c));
    return out;
}

struct RowCase
{
    const char *first;
    const char *last;
    bool useRowI;
    QStringList expected;
};

} // namespace

TEST(RowExpansion, ExpandsRangesOfEachKind)
{
    const QStringList cToAA = lettersCtoZwithoutI() << "AA";
    // The cases 'C' to 'A' and 'AA' to 'C' show reversed ends being swapped. Blank-padded numbers
    // are trimmed. A tab before a letter, lower case, a sign, a leading zero, 0 or 1000 makes the
    // whole range empty.
    const RowCase cases[] = {
        {"A", "E", false, {"A", "B", "C", "D", "E"}},
        {"H", "K", false, {"H", "J", "K"}},
        {"H", "K", true, {"H", "I", "J", "K"}},
        {"GG", "JJ", false, {"GG", "HH", "JJ"}},
        {"GG", "JJ", true, {"GG", "HH", "II", "JJ"}},
        {"HHH", "JJJ", false, {"HHH", "JJJ"}},
        {"HHH", "JJJ", true, {"HHH", "III", "JJJ"}},
        {"Y", "AB", false, {}},
        {"Y", "BB", false, {"Y", "Z", "AA", "BB"}},
        {"ZZ", "AAA", false, {"ZZ", "AAA"}},
        {"C", "A", false, {"A", "B", "C"}},
        {"AA", "C", false, cToAA},
        {"I", "K", false, {}},
        {"I", "K", true, {"I", "J", "K"}},
        {"III", "III", true, {"III"}},
        {"ZZZ", "ZZZ", false, {"ZZZ"}},
        {"AAAA", "A", false, {}},
        {" 5", "12 ", false, {"5", "6", "7", "8", "9", "10", "11", "12"}},
        {"999", "997", false, {"997", "998", "999"}},
        {"0", "3", false, {}},
        {"1", "1000", false, {}},
        {"01", "3", false, {}},
        {"+1", "3", false, {}},
        {"A", "3", false, {}},
        {"", "", false, {}},
        {"a", "c", false, {}},
        {"\tA", "B", false, {}},
    };
    for (const RowCase &c : cases)
        EXPECT_EQ(GETROWS(c.first, c.last, c.useRowI), c.expected)
            << c.first << " to " << c.last << (c.useRowI ? " with I" : "");
}

TEST(RowExpansion, WholeLetterSequenceHas75Or78Labels)
{
    const QStringList without = GETROWS("A", "ZZZ", false);
    const QStringList with = GETROWS("ZZZ", "A", true);
    ASSERT_EQ(without.size(), 75);
    ASSERT_EQ(with.size(), 78);
    EXPECT_EQ(without.at(8), "J");
    EXPECT_EQ(without.at(25), "AA");
    EXPECT_EQ(without.at(50), "AAA");
    EXPECT_EQ(with.at(34), "II");
    EXPECT_EQ(with.at(60), "III");
    EXPECT_EQ(GETROWS("1", "999").size(), 999);
}

// Only upper-case O or E filters. 'o', 'A', 'B', an empty mode or an omitted mode give every seat.
// 5 to 5 even is empty because 5 is odd, and 2 to 9 odd starts at 3.
TEST(SeatExpansion, ExpandsByMode)
{
    struct Case
    {
        const char *first;
        const char *last;
        const char *mode; // nullptr: argument omitted
        QStringList expected;
    };
    const Case cases[] = {
        {"1", "10", "O", {"1", "3", "5", "7", "9"}},
        {"1", "10", "E", {"2", "4", "6", "8", "10"}},
        {"1", "10", "A", range(1, 10)},
        {"1", "10", "B", range(1, 10)},
        {"1", "10", nullptr, range(1, 10)},
        {"1", "10", "", range(1, 10)},
        {"1", "10", "o", range(1, 10)},
        {"10", "1", "E", {"2", "4", "6", "8", "10"}},
        {"2", "9", "O", {"3", "5", "7", "9"}},
        {" 3 ", "7", "O", {"3", "5", "7"}},
        {"5", "5", "E", {}},
        {"5", "5", "O", {"5"}},
        {"0", "10", "A", {}},
        {"1", "10000", "A", {}},
        {"9998", "9999", "A", {"9998", "9999"}},
        {"007", "9", "A", {}},
        {"1.0", "3", "A", {}},
        {"", "3", "A", {}},
    };
    for (const Case &c : cases) {
        const QStringList got = c.mode ? GETSEATS(c.first, c.last, c.mode) : GETSEATS(c.first, c.last);
        EXPECT_EQ(got, c.expected) << c.first << " to " << c.last << " mode " << (c.mode ? c.mode : "(none)");
    }
    // 9999 is a valid end, so the full span holds 9999 seats.
    EXPECT_EQ(GETSEATS("1", "9999").size(), 9999);
}

// Both checks trim surrounding blanks (' 7 ', ' B '). They reject lower case, two different
// letters, four letters, leading zeros, 0 and values over 999.
TEST(RowLabels, ValidityOfSingleLabels)
{
    struct Case
    {
        const char *row;
        bool useRowI;
        bool alpha;
        bool number;
    };
    const Case cases[] = {
        {"I", false, false, false},
        {"I", true, true, false},
        {"II", false, false, false},
        {"III", true, true, false},
        {" B ", false, true, false},
        {"AB", false, false, false},
        {" b", false, false, false},
        {"", false, false, false},
        {"AAAA", false, false, false},
        {" 7 ", false, false, true},
        {"007", false, false, false},
        {"0", false, false, false},
        {"999", false, false, true},
        {"1000", false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ISVALIDALPHAROW(c.row, c.useRowI), c.alpha) << '"' << c.row << '"';
        EXPECT_EQ(ISVALIDNUMROW(c.row), c.number) << '"' << c.row << '"';
    }
}

} // namespace expansion_test
