// The winner drawing: range checks, the pool, draws and the drawn list, with
// a generator the test controls; and the dialog run by the test.
#include "tools/randselect.h"
#include "tools/winnerdraw.h"

#include <QLineEdit>
#include <QTest>

#include <array>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include <gtest/gtest.h>

namespace winnerdraw_test {

using namespace pv::tools;

namespace {

// A small linear congruential generator: the same seed gives the same run.
class TestSource : public RandomSource
{
public:
    void seed(double v) override { m_state = std::uint64_t(v * 1000) + 1; }
    double next() override
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(m_state >> 11) / double(1ULL << 53);
    }

private:
    std::uint64_t m_state = 1;
};

// Always the same draw: every exchange picks the same positions.
class ConstantSource : public RandomSource
{
public:
    explicit ConstantSource(double v) : m_v(v) {}
    void seed(double) override {}
    double next() override { return m_v; }

private:
    double m_v;
};

WinnerDraw makeDraw(double seed = 1.5)
{
    return WinnerDraw(std::make_unique<TestSource>(), [seed] { return seed; });
}

// Steps the display a few times and draws.
int stepAndDraw(WinnerDraw &w, int steps)
{
    for (int i = 0; i < steps; ++i)
        w.step();
    return w.draw();
}

} // namespace

TEST(WinnerDraw, EntriesCarryOrdinalAndSixDigits)
{
    EXPECT_EQ(drawnEntry(7, 42), QStringLiteral("   7.  000042"));
    EXPECT_EQ(drawnEntry(999, 999999), QStringLiteral(" 999.  999999"));
    EXPECT_EQ(drawnEntry(7, 42).size(), 13);
    EXPECT_EQ(entryNumber(drawnEntry(12, 1234)), 1234);
}

TEST(WinnerDraw, RangeChecks)
{
    struct Case
    {
        const char *low, *high;
        WinnerDraw::StartResult result;
    };
    const Case cases[] = {
        {"5", "5", WinnerDraw::StartResult::Rejected},
        {"6", "5", WinnerDraw::StartResult::Rejected},
        {"0", "5", WinnerDraw::StartResult::Rejected},
        {"-3", "5", WinnerDraw::StartResult::Rejected},
        {"abc", "5", WinnerDraw::StartResult::Rejected},
        {"", "", WinnerDraw::StartResult::Rejected},
        {"1", "1000000", WinnerDraw::StartResult::Rejected}, // beyond six digits
        {"999998", "999999", WinnerDraw::StartResult::Running},
        {"1", "2", WinnerDraw::StartResult::Running},
        {" 10", "20 ", WinnerDraw::StartResult::Running},
    };
    for (const Case &c : cases) {
        WinnerDraw w = makeDraw();
        EXPECT_EQ(w.start(QString::fromLatin1(c.low), QString::fromLatin1(c.high)), c.result) << c.low << ".." << c.high;
        if (c.result == WinnerDraw::StartResult::Rejected) {
            EXPECT_EQ(w.from(), 0);
            EXPECT_EQ(w.to(), 0);
            EXPECT_FALSE(w.running());
        }
    }
}

TEST(WinnerDraw, DrawDoesNothingBeforeTheFirstDisplayStep)
{
    WinnerDraw w = makeDraw();
    EXPECT_EQ(w.draw(), 0) << "not running";
    ASSERT_EQ(w.start("1", "10"), WinnerDraw::StartResult::Running);
    EXPECT_EQ(w.draw(), 0) << "nothing shown yet";
    EXPECT_TRUE(w.drawnList().isEmpty());
    EXPECT_TRUE(w.running());
    // A second Start after a draw does not let the old display position through.
    EXPECT_NE(stepAndDraw(w, 3), 0);
    ASSERT_EQ(w.start("1", "10"), WinnerDraw::StartResult::Running);
    EXPECT_EQ(w.draw(), 0);
    EXPECT_EQ(w.drawnList().size(), 1);
}

TEST(WinnerDraw, DisplayCyclesThroughThePoolAndDrawTakesTheShownNumber)
{
    WinnerDraw w = makeDraw();
    ASSERT_EQ(w.start("1", "2"), WinnerDraw::StartResult::Running);
    const int a = w.step();
    const int b = w.step();
    EXPECT_NE(a, b);
    EXPECT_EQ(w.step(), a) << "wraps round";
    EXPECT_EQ(w.draw(), a);
    EXPECT_EQ(w.shownNumber(), a) << "the display keeps the drawn number";
    EXPECT_FALSE(w.running());
    EXPECT_EQ(w.draw(), 0) << "a second Draw does nothing";
}

TEST(WinnerDraw, NoNumberIsDrawnTwiceAndTheWholeRangeDisablesStart)
{
    WinnerDraw w = makeDraw();
    std::set<int> drawn;
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(w.startDisabled()) << i;
        ASSERT_EQ(w.start("1", "100"), WinnerDraw::StartResult::Running) << i;
        EXPECT_EQ(int(w.pool().size()), 100 - i);
        const int n = stepAndDraw(w, 1 + i % 7);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 100);
        EXPECT_TRUE(drawn.insert(n).second) << n << " drawn twice";
    }
    EXPECT_EQ(drawn.size(), 100u);
    EXPECT_TRUE(w.startDisabled());
    EXPECT_EQ(w.drawnList().size(), 100);
    EXPECT_EQ(w.drawnList().first().left(7), QStringLiteral("   1.  "));
}

TEST(WinnerDraw, ARangeWhoseNumbersAreAllDrawnIsExhausted)
{
    WinnerDraw w = makeDraw();
    ASSERT_EQ(w.start("1", "4"), WinnerDraw::StartResult::Running);
    const int first = stepAndDraw(w, 1);
    ASSERT_EQ(w.start("1", "4"), WinnerDraw::StartResult::Running);
    const int second = stepAndDraw(w, 1);
    ASSERT_NE(first, second);
    const int lo = std::min(first, second), hi = std::max(first, second);
    if (hi == lo + 1) {
        // A new range made only of drawn numbers.
        EXPECT_EQ(w.start(QString::number(lo), QString::number(hi)), WinnerDraw::StartResult::Exhausted);
        EXPECT_FALSE(w.running());
        EXPECT_EQ(w.draw(), 0);
        EXPECT_TRUE(w.pool().empty());
        EXPECT_EQ(w.shownNumber(), -1) << "blank after an empty pool";
    }
    // Numbers of an earlier range are left out of a new range that holds them.
    ASSERT_EQ(w.start("1", "10"), WinnerDraw::StartResult::Running);
    EXPECT_EQ(w.pool().size(), 8u);
    for (int n : w.pool()) {
        EXPECT_NE(n, first);
        EXPECT_NE(n, second);
    }
}

TEST(WinnerDraw, ExhaustedAfterDrawingBothNumbersOfATwoNumberRange)
{
    // A draw just below 1 makes every exchange keep its place: the pool stays in order.
    WinnerDraw w(std::make_unique<ConstantSource>(0.999999), [] { return 0.0; });
    ASSERT_EQ(w.start("3", "4"), WinnerDraw::StartResult::Running);
    EXPECT_EQ(stepAndDraw(w, 1), 3);
    EXPECT_FALSE(w.startDisabled());
    ASSERT_EQ(w.start("3", "4"), WinnerDraw::StartResult::Running);
    EXPECT_EQ(stepAndDraw(w, 1), 4);
    EXPECT_TRUE(w.startDisabled());
    EXPECT_EQ(w.start("3", "4"), WinnerDraw::StartResult::Exhausted);
}

// Numbers drawn from another range do not use up this one: Start is off only
// when the range started has no number left, and a range typed anew takes
// Start again.
TEST(WinnerDraw, StartFollowsTheNumbersLeftInTheRangeAcrossARangeChange)
{
    // A draw just below 1 keeps the pool in order: k steps show its k-th number.
    WinnerDraw w(std::make_unique<ConstantSource>(0.999999), [] { return 0.0; });
    for (const auto &[steps, number] : {std::pair{10, 10}, std::pair{19, 20}, std::pair{28, 30}}) {
        ASSERT_EQ(w.start("1", "40"), WinnerDraw::StartResult::Running);
        ASSERT_EQ(stepAndDraw(w, steps), number);
    }
    w.rangeEdited();
    ASSERT_EQ(w.start("1", "3"), WinnerDraw::StartResult::Running);
    EXPECT_EQ(stepAndDraw(w, 1), 1);
    EXPECT_FALSE(w.startDisabled()) << "four drawn, but two of 1-3 left";

    w.rangeEdited();
    ASSERT_EQ(w.start("1", "40"), WinnerDraw::StartResult::Running);
    EXPECT_EQ(w.pool().size(), 36u);
    EXPECT_EQ(stepAndDraw(w, 1), 2);
    EXPECT_FALSE(w.startDisabled());

    // 1-3 used up: Start goes off, and comes back with a range typed anew.
    w.rangeEdited();
    ASSERT_EQ(w.start("1", "3"), WinnerDraw::StartResult::Running);
    EXPECT_EQ(stepAndDraw(w, 1), 3);
    EXPECT_TRUE(w.startDisabled());
    w.rangeEdited();
    EXPECT_FALSE(w.startDisabled());
    ASSERT_EQ(w.start("1", "40"), WinnerDraw::StartResult::Running);
    EXPECT_EQ(stepAndDraw(w, 1), 4);
    EXPECT_EQ(w.drawnList().size(), 7);
}

TEST(WinnerDraw, AFullListKeepsStartOffWhateverTheRange)
{
    WinnerDraw w(std::make_unique<ConstantSource>(0.999999), [] { return 0.0; });
    for (int i = 0; i < kMaxDrawnEntries; ++i) {
        ASSERT_EQ(w.start("1", "1000"), WinnerDraw::StartResult::Running) << i;
        ASSERT_EQ(stepAndDraw(w, 1), i + 1);
    }
    EXPECT_TRUE(w.startDisabled());
    w.rangeEdited();
    EXPECT_TRUE(w.startDisabled()) << "the list holds no more entries";
}

TEST(WinnerDraw, ARejectedStartEndsTheRun)
{
    WinnerDraw w = makeDraw();
    ASSERT_EQ(w.start("1", "50"), WinnerDraw::StartResult::Running);
    w.step();
    EXPECT_EQ(w.start("9", "2"), WinnerDraw::StartResult::Rejected);
    EXPECT_EQ(w.draw(), 0);
    EXPECT_FALSE(w.startDisabled());
}

TEST(WinnerDraw, ShuffleKeepsEveryNumberAndSeedsRepeat)
{
    std::vector<int> a(500), b;
    std::iota(a.begin(), a.end(), 1);
    b = a;
    TestSource s1, s2;
    s1.seed(3.25);
    s2.seed(3.25);
    SHAKEARRAY(a, s1);
    SHAKEARRAY(b, s2);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(sorted[size_t(i)], i + 1);
    std::vector<int> ordered(500);
    std::iota(ordered.begin(), ordered.end(), 1);
    EXPECT_NE(a, ordered);
    std::vector<int> empty;
    SHAKEARRAY(empty, s1);
    EXPECT_TRUE(empty.empty());
}

TEST(WinnerDraw, ClockSeedTakesTheHundredthsOfTheTickCount)
{
    // 123456 ms / 10000 = 12.3456 -> .35; 0.35 * 36000 / 10
    EXPECT_DOUBLE_EQ(clockSeed(123456, 36000.0), 0.35 * 36000.0 / 10.0);
    EXPECT_DOUBLE_EQ(clockSeed(120000, 36000.0), 0.0);
    EXPECT_LT(clockSeed(9990, 86399.0), 8554.0);
}

TEST(WinnerDraw, EveryNumberOfALargeRangeIsEquallyLikelyWhateverTheWait)
{
    // Many drawings, each started afresh and drawn after a wait of one to
    // ten seconds of display steps. A fair drawing spreads the winners evenly
    // over the range; one that leaves the pool nearly in order gives the
    // numbers near the low end, since the display walks the pool from its start.
    struct Case
    {
        int high;
        int drawings;
    };
    const Case cases[] = {{100000, 400}, {999999, 100}};
    constexpr int kBins = 10;
    for (const Case &c : cases) {
        std::mt19937 waits(7);
        std::uniform_int_distribution<int> steps(1000 / 6, 10000 / 6);
        std::array<int, kBins> counts{};
        int lowest = 0; // winners in the lowest 2% of the range
        for (int k = 0; k < c.drawings; ++k) {
            WinnerDraw w = makeDraw(0.25 + 17.31 * k);
            ASSERT_EQ(w.start("1", QString::number(c.high)), WinnerDraw::StartResult::Running);
            const int n = stepAndDraw(w, steps(waits));
            ASSERT_GE(n, 1);
            ++counts[size_t(std::min(kBins - 1, int(qint64(n - 1) * kBins / c.high)))];
            if (n <= c.high / 50)
                ++lowest;
        }
        const double expected = double(c.drawings) / kBins;
        double chiSquare = 0;
        for (int count : counts)
            chiSquare += (count - expected) * (count - expected) / expected;
        // 27.9 is the 0.1% point of chi-square with nine degrees of freedom.
        EXPECT_LT(chiSquare, 27.9) << "1.." << c.high;
        // A uniform drawing puts 2% there; allow three times that.
        EXPECT_LE(lowest, c.drawings * 6 / 100) << "1.." << c.high;
    }
}

TEST(WinnerDraw, ShuffleGivesEveryOrderOfASmallPool)
{
    // Three numbers have six orders; each should come up about as often.
    TestSource source;
    source.seed(4.5);
    std::map<std::vector<int>, int> seen;
    for (int k = 0; k < 6000; ++k) {
        std::vector<int> pool{1, 2, 3};
        SHAKEARRAY(pool, source);
        ++seen[pool];
    }
    EXPECT_EQ(seen.size(), 6u);
    for (const auto &[order, count] : seen)
        EXPECT_NEAR(count, 1000, 150) << order[0] << order[1] << order[2];
}

TEST(WinnerDraw, TheProgramsGeneratorGivesNewOrdersForARepeatedSeed)
{
    // The clock seed is often the same (0 for a tenth of a second in every
    // ten seconds): equal seeds must still not repeat a drawing, within one
    // run or between runs.
    auto draws = [](RandomSource &r) {
        r.seed(0.0);
        std::vector<double> v(8);
        for (double &d : v)
            d = r.next();
        return v;
    };
    const auto first = makeDefaultRandomSource();
    const auto second = makeDefaultRandomSource();
    const std::vector<double> a = draws(*first);
    EXPECT_NE(a, draws(*first)) << "the same run";
    EXPECT_NE(a, draws(*second)) << "another run";
    for (double d : a) {
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
}

// ---- The dialog

namespace {
struct DialogFixture : ::testing::Test
{
    int beeps = 0;
    RANDSELECT::Beeper previous;
    void SetUp() override { previous = RANDSELECT::setBeeper([this] { ++beeps; }); }
    void TearDown() override { RANDSELECT::setBeeper(previous); }
};
} // namespace

TEST_F(DialogFixture, StartDrawAndTheDisplay)
{
    RANDSELECT dlg(nullptr, std::make_unique<WinnerDraw>(std::make_unique<TestSource>(), [] { return 2.0; }));
    dlg.show();
    dlg.POSTINIT();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select a number"));
    EXPECT_FALSE(dlg.PUSHBUTTON3->isEnabled());
    EXPECT_EQ(dlg.displayText(), QStringLiteral("000000"));
    EXPECT_FALSE(dlg.SINGLELINEEDIT5->text().isEmpty());

    QTest::mouseClick(dlg.PUSHBUTTON2, Qt::LeftButton);
    EXPECT_EQ(dlg.LISTBOX1->count(), 0) << "Draw before Start does nothing";

    // The range takes whole numbers of up to six digits.
    QTest::keyClicks(dlg.SINGLELINEEDIT1, "1a2.5-1234567");
    EXPECT_EQ(dlg.SINGLELINEEDIT1->text(), QStringLiteral("125123"));

    dlg.SINGLELINEEDIT1->setText("5");
    dlg.SINGLELINEEDIT2->setText("5");
    QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(dlg.displayRunning());

    dlg.SINGLELINEEDIT2->setText("6");
    QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    EXPECT_TRUE(dlg.displayRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.DISPLAY->shown() != QStringLiteral("000000"); }, 5000));
    QTest::mouseClick(dlg.PUSHBUTTON2, Qt::LeftButton);
    EXPECT_FALSE(dlg.displayRunning());
    ASSERT_EQ(dlg.LISTBOX1->count(), 1);
    const QString entry = dlg.LISTBOX1->item(0)->text();
    EXPECT_TRUE(entry.endsWith(dlg.displayText())) << entry.toStdString();
    EXPECT_LE(dlg.LISTBOX1->fontMetrics().horizontalAdvance(entry), dlg.LISTBOX1->viewport()->width())
        << "an entry is seen whole";
    EXPECT_TRUE(dlg.PUSHBUTTON3->isEnabled());
    EXPECT_TRUE(dlg.PUSHBUTTON1->isEnabled());

    QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    const QString before = dlg.DISPLAY->shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.DISPLAY->shown() != before; }, 5000));
    QTest::mouseClick(dlg.PUSHBUTTON2, Qt::LeftButton);
    ASSERT_EQ(dlg.LISTBOX1->count(), 2);
    EXPECT_NE(dlg.LISTBOX1->item(0)->text().right(6), dlg.LISTBOX1->item(1)->text().right(6));
    EXPECT_FALSE(dlg.PUSHBUTTON1->isEnabled()) << "both numbers of 5..6 drawn";

    // A range of drawn numbers only beeps.
    dlg.PUSHBUTTON1->setEnabled(true);
    QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(dlg.displayRunning());
}

// The range changed and changed back, typed as a user does: Start is never
// left grey while the range in the edits has numbers to draw.
TEST_F(DialogFixture, StartStaysUsableAcrossARangeChange)
{
    RANDSELECT dlg(nullptr, std::make_unique<WinnerDraw>(std::make_unique<TestSource>(), [] { return 2.0; }));
    dlg.show();
    dlg.POSTINIT();
    const auto typeRange = [&](const char *low, const char *high) {
        for (QLineEdit *e : {dlg.SINGLELINEEDIT1, dlg.SINGLELINEEDIT2}) {
            e->setFocus();
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_Delete);
        }
        QTest::keyClicks(dlg.SINGLELINEEDIT1, low);
        QTest::keyClicks(dlg.SINGLELINEEDIT2, high);
    };
    const auto startAndDraw = [&] {
        QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
        ASSERT_TRUE(dlg.displayRunning());
        const QString before = dlg.DISPLAY->shown();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.DISPLAY->shown() != before; }, 5000));
        QTest::mouseClick(dlg.PUSHBUTTON2, Qt::LeftButton);
        ASSERT_FALSE(dlg.displayRunning());
    };
    // Numbers from 4 on, so that 1-3 keeps all of its own.
    typeRange("4", "40");
    for (int i = 0; i < 3; ++i)
        startAndDraw();
    ASSERT_EQ(dlg.LISTBOX1->count(), 3);
    typeRange("1", "3");
    startAndDraw();
    ASSERT_EQ(dlg.LISTBOX1->count(), 4);
    EXPECT_TRUE(dlg.PUSHBUTTON1->isEnabled()) << "two numbers of 1-3 are left";
    startAndDraw();
    startAndDraw();
    ASSERT_EQ(dlg.LISTBOX1->count(), 6);
    EXPECT_FALSE(dlg.PUSHBUTTON1->isEnabled()) << "1-3 is used up";

    typeRange("1", "40");
    EXPECT_TRUE(dlg.PUSHBUTTON1->isEnabled()) << "numbers of 1-40 remain";
    startAndDraw();
    EXPECT_EQ(dlg.LISTBOX1->count(), 7);
    EXPECT_EQ(beeps, 0);
}

TEST_F(DialogFixture, ClosingStopsTheDisplay)
{
    RANDSELECT dlg(nullptr);
    dlg.show();
    dlg.POSTINIT();
    dlg.SINGLELINEEDIT1->setText("1");
    dlg.SINGLELINEEDIT2->setText("999999");
    QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    EXPECT_TRUE(dlg.displayRunning());
    QTest::mouseClick(dlg.PUSHBUTTON4, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.displayRunning());
}

} // namespace winnerdraw_test
