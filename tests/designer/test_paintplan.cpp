/*
 * Checks greyBand, which lays a light grey border one quarter-inch step wide inside the canvas
 * edges. It returns none for C-coded formats and for a missing or zero step.
 */
#include "designer/paintplan.h"
#include "layout/stockformat.h"

#include <gtest/gtest.h>

namespace test_paintplan {

using namespace pv::designer;
using pv::layout::GuideLine;

TEST(GreyBand, QuarterInchWideAlongEveryEdge)
{
    // A 2-inch ticket on a 200-pixel canvas: q is 25, the lines sit 12 inside.
    const auto q = pv::layout::quarterInchStep(200, 2.0);
    const auto band = greyBand("T301", 200, 100, q);
    ASSERT_TRUE(band);
    // Each line sits at q/2 in integer division, 25/2 = 12, so a 25-pixel stroke centred there
    // covers the outer 25 pixels. The lines run right, bottom, top, left.
    EXPECT_EQ(band->penWidth, 25);
    const std::vector<GuideLine> expected{
        {{188, 0}, {188, 100}}, {{0, 88}, {200, 88}}, {{0, 12}, {200, 12}}, {{12, 0}, {12, 100}}};
    EXPECT_EQ(band->lines, expected);
    EXPECT_EQ(greyBandColour(), QColor(242, 242, 242));
}

TEST(GreyBand, NoneForCustomFormatsOrWithoutAStep)
{
    EXPECT_FALSE(greyBand("C901", 200, 100, 25));
    EXPECT_FALSE(greyBand("T301", 200, 100, std::nullopt));
    EXPECT_FALSE(greyBand("T301", 200, 100, 0));
    EXPECT_TRUE(greyBand("AU01", 200, 100, 25));
}

} // namespace test_paintplan
