/*
 * Tests the random pool behind random number fields. Fake or seeded generators drive the clock
 * seed, the shuffling, the building of a pool over a number range and the lookup of a ticket's
 * entry. The last test connects the pool to numberFieldText for a full ten-ticket job.
 */
#include "layout/numbering.h"
#include "layout/randompool.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace randompool_test {

using namespace pv::layout;

namespace {

// A generator that returns the given draws in turn.
Uniform draws(std::vector<double> values)
{
    // The index lives in a shared_ptr, so every copy of the returned lambda moves through the same
    // sequence, and the modulo wraps back to the first value.
    auto index = std::make_shared<size_t>(0);
    return [values, index]() { return values.at((*index)++ % values.size()); };
}

// Sorts a copy and compares it with from..to counted up by one, so both missing and repeated
// numbers fail.
bool isPermutationOf(std::vector<qint64> v, qint64 from, qint64 to)
{
    std::sort(v.begin(), v.end());
    std::vector<qint64> expected(size_t(to - from + 1));
    std::iota(expected.begin(), expected.end(), from);
    return v == expected;
}

} // namespace

// The expected rounding is half-up: 50 ticks gives seed 1 and 49 gives 0.
TEST(RandomPool, ClockSeedTakesHundredthsOfTheTickCount)
{
    const struct { quint32 tick; double seconds; double seed; } cases[] = {
        {123456789, 1000.0, 68.0},  // 12345.6789 -> .68
        {49, 1000.0, 0.0},          // .0049 -> .00
        {50, 1000.0, 1.0},          // .0050 -> .01
        {9950, 36000.0, 0.0},       // .995 -> 1.00
        {9949, 36000.0, 3564.0},     // .9949 -> .99
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(clockSeed(c.tick, c.seconds), c.seed) << c.tick;
}

TEST(RandomPool, ShakeSwapsEachPositionWithOneDrawnFromTheWholeArray)
{
    // i=1: ceil(0)=0 -> 1; i=2: ceil(3.96)=4; i=3: ceil(2.0)=2; i=4: ceil(1.04)=2
    std::vector<qint64> a{1, 2, 3, 4};
    SHAKE(a, 4, 4, draws({0.0, 0.99, 0.5, 0.26}));
    EXPECT_EQ(a, (std::vector<qint64>{1, 2, 4, 3}));

    // The high end plays no part.
    std::vector<qint64> b{1, 2, 3, 4};
    SHAKE(b, 999, 4, draws({0.0, 0.99, 0.5, 0.26}));
    EXPECT_EQ(b, a);
}

// Draws scaled by 10 over a three-entry array still leave a permutation of 1..3.
TEST(RandomPool, ShakeNeverReachesPastTheArray)
{
    std::vector<qint64> a{1, 2, 3};
    SHAKE(a, 3, 10, draws({0.99}));
    EXPECT_TRUE(isPermutationOf(a, 1, 3));
}

TEST(RandomPool, BuiltPoolHoldsEveryNumberOfTheRangeOnce)
{
    // A reversed range (50 to 1) builds the same set as 1 to 50, and a range of one number gives a
    // one-entry pool.
    const struct { qint64 from, to; } cases[] = {{1, 50}, {50, 1}, {100, 100}, {0, 9}, {995, 1010}};
    for (const auto &c : cases) {
        RandomPool pool;
        pool.build(c.from, c.to, seededUniform(7.5));
        EXPECT_TRUE(isPermutationOf(pool.elements(), std::min(c.from, c.to), std::max(c.from, c.to)))
            << c.from << ".." << c.to;
    }
}

// The same seed must give the same order again.
TEST(RandomPool, DifferentSeedsGiveDifferentOrders)
{
    RandomPool a, b;
    a.build(1, 50, seededUniform(12.0));
    b.build(1, 50, seededUniform(13.0));
    EXPECT_NE(a.elements(), b.elements());
    RandomPool again;
    again.build(1, 50, seededUniform(12.0));
    EXPECT_EQ(a.elements(), again.elements());
}

TEST(RandomPool, SeededGeneratorStaysBelowOne)
{
    auto next = seededUniform(0.0);
    for (int i = 0; i < 10000; ++i) {
        const double r = next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(RandomPool, LookupMeasuresTheTicketsPlaceFromTheStart)
{
    RandomPool pool;
    pool.assign({11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    // The index is the ticket minus the start's textValue. With start "101", ticket 105 reads
    // index 4, which holds 15. A position before or past the pool gives 0, and so does any ticket
    // in an empty pool.
    const struct { const char *start; qint64 ticket; qint64 element; } cases[] = {
        {"001", 1, 11}, {"001", 10, 20}, {"001", 11, 0}, {"001", 0, 0},
        {"101", 101, 11}, {"101", 105, 15}, {"", 0, 11}, {"", 9, 20},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pool.NUMRANDOM(c.ticket, QString::fromLatin1(c.start)), c.element) << c.start << " " << c.ticket;

    RandomPool empty;
    EXPECT_EQ(empty.NUMRANDOM(1, u"1"), 0);
}

TEST(RandomPool, JobWithRandomFieldPrintsEachPoolNumberOnceWithTheTypedZeros)
{
    RandomPool pool;
    pool.build(1, 10, seededUniform(3.25));
    const auto codes = NumberFieldCodes::fromDescriptor(
        QString(71, QLatin1Char(' ')) + QStringLiteral("CCAR0000N"));
    QStringList texts;
    // With noPrefix set and start "001", each of the ten pool entries prints once as a three-digit
    // number.
    for (qint64 n = 1; n <= 10; ++n)
        texts << numberFieldText(codes, n, u"001", true, &pool);
    QStringList sorted = texts;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"001", "002", "003", "004", "005", "006", "007", "008", "009", "010"}));
}

} // namespace randompool_test
