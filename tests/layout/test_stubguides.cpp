/*
 * Tests buildStubGuides, which takes a format code, a stub side, a picture size and an optional
 * quarter-inch step. It builds the guide line between stub and ticket, plus a second line for
 * two-stub formats and an inset frame for five-up and custom formats. Codes it does not know yield
 * an empty result, and hasStubGuides agrees. It also tests the stub-side helpers and the card
 * guide for AU formats.
 */
#include "layout/stubguides.h"

#include <gtest/gtest.h>

namespace test_stubguides {

using namespace pv::layout;

TEST(StubGuides, VerticalAndHorizontalGuidesByStubSide)
{
    struct Case
    {
        const char *code;
        const char *side;
        int width;
        int height;
        GuideLine line;
    };
    // Vertical formats put a guide across the full height at some x; horizontal ones put it across
    // the full width at some y. For T301 the L guide is width × 2.75 / 7.5, truncated: 700 gives
    // 256. R mirrors it (700 − 256 = 444), while B and an unknown side fall back to the L
    // position. T302 puts its L guide at height minus that amount (600 − 219 = 381).
    const Case cases[] = {
        // 300 x (2.75 / 7.5) is 109.999..., truncated.
        {"T301", "L", 300, 200, {{109, 0}, {109, 200}}},
        {"T301", "R", 300, 200, {{191, 0}, {191, 200}}},
        {"T301", "B", 300, 200, {{109, 0}, {109, 200}}},
        {"T301", "L", 700, 250, {{256, 0}, {256, 250}}},
        {"T301", "R", 700, 250, {{444, 0}, {444, 250}}},
        {"T301", "X", 700, 250, {{256, 0}, {256, 250}}},
        {"T302", "L", 700, 600, {{0, 381}, {700, 381}}},
        {"T302", "R", 700, 600, {{0, 219}, {700, 219}}},
        {"T102", "L", 700, 400, {{0, 162}, {700, 162}}},
        {"T102", "R", 700, 400, {{0, 238}, {700, 238}}},
        {"T102", "L", 700, 600, {{0, 362}, {700, 362}}},
        {"T101", "L", 550, 200, {{175, 0}, {175, 200}}},
        {"T103", "R", 550, 200, {{375, 0}, {375, 200}}},
        {"T881", "L", 550, 200, {{187, 0}, {187, 200}}},
        {"T808", "L", 550, 200, {{187, 0}, {187, 200}}},
        {"T883", "L", 584, 200, {{217, 0}, {217, 200}}},
        {"T601", "L", 675, 200, {{225, 0}, {225, 200}}},
        {"T6L1", "L", 850, 200, {{300, 0}, {300, 200}}},
        {"T3L1", "R", 850, 200, {{500, 0}, {500, 200}}},
        {"T401", "L", 850, 200, {{300, 0}, {300, 200}}},
        {"T602", "L", 200, 675, {{0, 450}, {200, 450}}},
        {"T884", "R", 200, 584, {{0, 217}, {200, 217}}},
        {"T882", "R", 200, 550, {{0, 187}, {200, 187}}},
        {"T6L2", "L", 200, 850, {{0, 550}, {200, 550}}},
        {"T3L2", "R", 200, 850, {{0, 350}, {200, 350}}},
        {"T402", "L", 200, 850, {{0, 550}, {200, 550}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3x%4").arg(c.code, c.side).arg(c.width).arg(c.height).toStdString());
        // The step of 25 is passed to every case, yet none of these formats gets a second line or
        // a frame.
        const StubGuides g = buildStubGuides(c.code, c.side, c.width, c.height, 25);
        ASSERT_TRUE(g.line);
        EXPECT_EQ(*g.line, c.line);
        EXPECT_FALSE(g.firstLine);
        EXPECT_FALSE(g.insetFrame);
    }
}

TEST(StubGuides, TwoStubFormatsIgnoreTheStubSide)
{
    for (const char *side : {"L", "R", "B"}) {
        SCOPED_TRACE(side);
        // The stub side makes no difference here. T661's line is at x 225 and its firstLine at 625
        // across 850. T662 has firstLine at y 225 and line at 625, the other way round.
        const StubGuides v = buildStubGuides("T661", side, 850, 300, 25);
        ASSERT_TRUE(v.line && v.firstLine);
        EXPECT_EQ(*v.line, (GuideLine{{225, 0}, {225, 300}}));
        EXPECT_EQ(*v.firstLine, (GuideLine{{625, 0}, {625, 300}}));

        const StubGuides h = buildStubGuides("T662", side, 300, 850, 25);
        ASSERT_TRUE(h.line && h.firstLine);
        EXPECT_EQ(*h.firstLine, (GuideLine{{0, 225}, {300, 225}}));
        EXPECT_EQ(*h.line, (GuideLine{{0, 625}, {300, 625}}));
    }
}

TEST(StubGuides, FiveUpFormatsHaveAnInsetFrameWithTheGuideInside)
{
    // The frame is inset 50 from every edge, so 700×500 gives a 600×400 box. The guide runs only
    // from the frame's top to its bottom (y 50 to 450), and R mirrors x 250 to 450.
    const StubGuides l = buildStubGuides("T501", "L", 700, 500, 25);
    ASSERT_TRUE(l.insetFrame && l.line);
    EXPECT_EQ(*l.insetFrame, (Box{50, 50, 600, 400}));
    EXPECT_EQ(*l.line, (GuideLine{{250, 50}, {250, 450}}));
    const StubGuides r = buildStubGuides("T501", "R", 700, 500, 25);
    EXPECT_EQ(*r.line, (GuideLine{{450, 50}, {450, 450}}));

    const StubGuides h = buildStubGuides("T502", "L", 500, 700, 25);
    ASSERT_TRUE(h.insetFrame && h.line);
    EXPECT_EQ(*h.insetFrame, (Box{50, 50, 400, 600}));
    EXPECT_EQ(*h.line, (GuideLine{{50, 450}, {450, 450}}));
    EXPECT_EQ(*buildStubGuides("T502", "R", 500, 700, 25).line, (GuideLine{{50, 250}, {450, 250}}));
}

TEST(StubGuides, FiveUpWithoutAQuarterInchStepHasNoFrame)
{
    // A ticket width of 0, or no stock format: no step to build a frame from.
    const StubGuides g = buildStubGuides("T501", "L", 700, 500, std::nullopt);
    // Without a step the guide keeps its x of 250 but spans the whole height, from 0 to 500.
    EXPECT_FALSE(g.insetFrame);
    ASSERT_TRUE(g.line);
    EXPECT_EQ(*g.line, (GuideLine{{250, 0}, {250, 500}}));
}

TEST(StubGuides, InsetFrameNeverHasANegativeSize)
{
    // A 60×40 picture leaves less than the two 50-pixel insets, so width and height clamp to 0
    // instead of going negative.
    const StubGuides g = buildStubGuides("T501", "L", 60, 40, 25);
    ASSERT_TRUE(g.insetFrame);
    EXPECT_EQ(g.insetFrame->width, 0);
    EXPECT_EQ(g.insetFrame->height, 0);
}

TEST(StubGuides, CustomFormatsGetAFrameAndNoGuide)
{
    for (const char *code : {"C901", "C902"}) {
        SCOPED_TRACE(code);
        // Custom codes get the same 50-pixel inset frame as five-up, regardless of side, but no
        // guide line.
        const StubGuides g = buildStubGuides(code, "R", 700, 500, 25);
        ASSERT_TRUE(g.insetFrame);
        EXPECT_EQ(*g.insetFrame, (Box{50, 50, 600, 400}));
        EXPECT_FALSE(g.line);
        EXPECT_FALSE(g.firstLine);
    }
}

TEST(StubGuides, OtherCodesBuildNothing)
{
    // Codes match exactly: a lower-case, short or empty code builds nothing, and so does an
    // unlisted number.
    for (const char *code : {"T001", "T801", "C903", "", "t301", "T30"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(buildStubGuides(code, "L", 700, 500, 25).isEmpty());
        EXPECT_FALSE(hasStubGuides(code));
    }
    EXPECT_TRUE(hasStubGuides("T301"));
}

TEST(StubSide, ReverseStoredAndDefault)
{
    struct Case
    {
        const char *in;
        const char *reversed;
        const char *stored;
    };
    // reversedStubSide swaps L and R, keeps B and turns anything else into R's opposite, L.
    // stubSideFromStored keeps L, R and B and turns anything else into L.
    const Case cases[] = {
        {"L", "R", "L"}, {"R", "L", "R"}, {"B", "B", "B"}, {"", "L", "L"}, {"X", "L", "L"}, {" ", "L", "L"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(reversedStubSide(c.in), QLatin1String(c.reversed));
        EXPECT_EQ(stubSideFromStored(c.in), QLatin1String(c.stored));
    }
    // Reversing twice comes back for the sides a designer holds.
    for (const char *side : {"L", "R", "B"})
        EXPECT_EQ(reversedStubSide(reversedStubSide(side)), QLatin1String(side));

    // Only the two-stub formats default to B; every other code checked here, cards included,
    // defaults to L.
    EXPECT_EQ(defaultStubSide("T661"), QLatin1String("B"));
    EXPECT_EQ(defaultStubSide("T662"), QLatin1String("B"));
    EXPECT_EQ(defaultStubSide("T301"), QLatin1String("L"));
    EXPECT_EQ(defaultStubSide("AU01"), QLatin1String("L"));
}

TEST(CardStubGuide, OneGuidePerCardFormat)
{
    struct Case
    {
        const char *code;
        const char *side;
        std::optional<GuideLine> line;
    };
    // On a 600×800 card, AU01's guide sits at one fifth of the width (x 120), from y 473 to the
    // bottom. R mirrors it to 480, and B is treated as L. AU02 runs across at y 160, or 640 for R,
    // spanning x 0 to 202. Unknown codes give none.
    const Case cases[] = {
        {"AU01", "L", GuideLine{{120, 473}, {120, 800}}},
        {"AU01", "B", GuideLine{{120, 473}, {120, 800}}},
        {"AU01", "R", GuideLine{{480, 473}, {480, 800}}},
        {"AU02", "L", GuideLine{{0, 160}, {202, 160}}},
        {"AU02", "R", GuideLine{{0, 640}, {202, 640}}},
        {"AU04", "L", GuideLine{{120, 530}, {120, 800}}},
        {"AU04", "R", GuideLine{{480, 530}, {480, 800}}},
        {"AU44", "L", std::nullopt},
        {"AU0", "L", std::nullopt},
        {"T301", "L", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code, c.side).toStdString());
        EXPECT_EQ(buildCardStubGuide(c.code, c.side, 600, 800), c.line);
    }
    // A width that is not a multiple of five: the fifth is taken whole first.
    EXPECT_EQ(buildCardStubGuide("AU01", "R", 603, 800)->from.x(), 480);
}

} // namespace test_stubguides
