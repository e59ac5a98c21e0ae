#pragma once
// What the designer's expose paints besides the controls, worked out before
// any painter runs: the grey quarter-inch band, and which pictures of the
// layout are drawn in TEXT and PREVIEW mode, in which order.

#include "layout/descriptor.h"
#include "layout/geometry.h"
#include "layout/layouttable.h"
#include "layout/stubguides.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace pv::designer {

// The band along the four canvas edges: four lines of width q, centred q / 2
// inside each edge, in the order right, top, bottom, left. None for custom
// formats ("C...") or without a quarter-inch step.
struct GreyBand
{
    int penWidth = 0;
    std::vector<layout::GuideLine> lines;
};
std::optional<GreyBand> greyBand(const QString &formatCode, int canvasWidth, int canvasHeight,
                                 std::optional<int> quarterInch);
QColor greyBandColour();

// Slots whose pictures are painted, in painting order: the layers "U", "B",
// "O" and blank one after the other, each from slot 42 down so that slot 1
// ends on top. Only picture and frame-image controls take part.
template <typename Control, typename KindOf>
std::vector<int> picturePaintOrder(const layout::LayoutTable<Control> &table, KindOf kindOf)
{
    std::vector<int> order;
    for (QChar layer : {QChar(u'U'), QChar(u'B'), QChar(u'O'), QChar(u' ')}) {
        for (int n = layout::kSlotCount; n >= 1; --n) {
            const auto &s = table.slot(n);
            if (!s.hasControl())
                continue;
            const layout::ControlKind k = kindOf(s.control);
            if ((k == layout::ControlKind::Picture || k == layout::ControlKind::FrameImage)
                && s.descriptor.column(72) == layer)
                order.push_back(n);
        }
    }
    return order;
}

} // namespace pv::designer
