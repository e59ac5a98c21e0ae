/*
 * Turns a canvas size and a quarter-inch step into the four grey band lines, and supplies the
 * band's colour.
 */
#include "designer/paintplan.h"

namespace pv::designer {

std::optional<GreyBand> greyBand(const QString &formatCode, int w, int h, std::optional<int> quarterInch)
{
    if (formatCode.startsWith(u'C') || !quarterInch || *quarterInch <= 0)
        return std::nullopt;
    const int q = *quarterInch;
    // A pen q wide centred q/2 inside covers 0..q from each edge; q=20 and w=400 put the right
    // line at x=390.
    const int half = q / 2;
    GreyBand band;
    band.penWidth = q;
    band.lines = {
        {{w - half, 0}, {w - half, h}},
        {{0, h - half}, {w, h - half}},
        {{0, half}, {w, half}},
        {{half, 0}, {half, h}},
    };
    return band;
}

QColor greyBandColour()
{
    return QColor(242, 242, 242);
}

} // namespace pv::designer
