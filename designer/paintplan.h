#pragma once
// What the designer's expose paints besides the controls, worked out before
// any painter runs: the grey quarter-inch band.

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

} // namespace pv::designer
