#include "designer/paintplan.h"
#include "layout/stockformat.h"

#include <gtest/gtest.h>

#include <deque>

using namespace pv::designer;
using pv::layout::ControlKind;
using pv::layout::GuideLine;
using pv::layout::LayoutTable;
using pv::layout::ObjectDescriptor;

TEST(GreyBand, QuarterInchWideAlongEveryEdge)
{
    // A 2-inch ticket on a 200-pixel canvas: q is 25, the lines sit 12 inside.
    const auto q = pv::layout::quarterInchStep(200, 2.0);
    const auto band = greyBand("T301", 200, 100, q);
    ASSERT_TRUE(band);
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

namespace {

struct Fake
{
    ControlKind kind;
};

ObjectDescriptor pictureIn(QChar layer)
{
    ObjectDescriptor d = ObjectDescriptor::newPicture({0, 0});
    d.setColumn(72, layer);
    return d;
}

} // namespace

TEST(PicturePaintOrder, LayersThenSlotsFromTheBottom)
{
    std::deque<Fake> controls;
    LayoutTable<Fake *> table;
    auto put = [&](int slot, QChar layer, ControlKind kind) {
        controls.push_back(Fake{kind});
        table.slot(slot).descriptor = pictureIn(layer);
        table.slot(slot).control = &controls.back();
    };
    put(1, u'O', ControlKind::Picture);
    put(2, u'U', ControlKind::Picture);
    put(3, u'B', ControlKind::Picture);
    put(4, u'O', ControlKind::FrameImage);
    put(5, u' ', ControlKind::Picture);
    put(6, u'X', ControlKind::Picture);   // no such layer: never drawn
    put(7, u'O', ControlKind::Number);    // not a picture
    put(8, u'U', ControlKind::FrameImage);
    table.slot(9).descriptor = pictureIn(u'O'); // no control
    auto kindOf = [](Fake *f) { return f->kind; };
    EXPECT_EQ(picturePaintOrder(table, kindOf), (std::vector<int>{8, 2, 3, 4, 1, 5}));
}
