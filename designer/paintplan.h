#pragma once
// What the designer's expose paints besides the controls, worked out before
// any painter runs: the grey quarter-inch band, and where and how each
// picture of the layout is drawn in TEXT and PREVIEW mode.

#include "layout/descriptor.h"
#include "layout/geometry.h"
#include "layout/layouttable.h"
#include "layout/stubguides.h"

#include <QColor>
#include <QSize>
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

// The routine that draws a picture.
enum class PictureRoutine {
    Background, // from its file, ANDed with the canvas
    KeyColour,  // a frame image from its file, key colour transparent
    Control,    // the image the control holds, already rotated
};

struct PicturePlacement
{
    PictureRoutine routine;
    int left;   // canvas x of the left edge
    int top;    // canvas y of the top edge; the picture extends downward
    int width;
    int height;
    int rotation; // degrees, for the routines that load from the file
};

// Where a picture goes in its control's box. `fitted` is the proportional
// fit size of the picture in that box.
PicturePlacement placePicture(const layout::ObjectDescriptor &descriptor, const layout::Box &control,
                              QSize fitted);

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

// The background picture that BACKGROUND mode selects: the last one in slot
// order (a plain picture control in layer "B"); 0 when there is none.
template <typename Control, typename KindOf, typename Visible>
int backgroundToSelect(const layout::LayoutTable<Control> &table, KindOf kindOf, Visible visible)
{
    int found = 0;
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        const auto &s = table.slot(n);
        if (s.hasControl() && kindOf(s.control) == layout::ControlKind::Picture && s.descriptor.column(72) == u'B'
            && visible(s.control))
            found = n;
    }
    return found;
}

} // namespace pv::designer
