#pragma once
// Geometry of a number field: where a new one goes, its first descriptor,
// and where its text starts on the ticket and in the designer's preview.
#include "layout/numbering.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace pv::layout {

// Bottom-left corner, in canvas pixels (y up), of a number field added at
// the last right-click (none: no click yet). A plain field keeps 22 pixels
// from the low edges and needs 76 pixels of room; a rotated one needs 52.
// With the horizontal scroll bar the descriptor lies 17 pixels lower.
QPoint newNumberFieldOrigin(std::optional<QPoint> addPoint, FieldRotation rotation, int canvasWidth,
                            int canvasHeight, bool scrollBar);

// The descriptor a new number field starts with: bold 13-pixel Arial,
// black, x and y zero-padded, 50 x 50, centred arabic, not random.
QString newNumberDescriptor(QPoint origin, FieldRotation rotation);

// Escapement in tenths of a degree. The ticket picture's y axis runs down,
// the designer's canvas up, so the two mirror each other.
int numberFontAngle(FieldRotation rotation, bool onDesignerCanvas);

// Top-left corner of the first character cell of the number text in the
// ticket picture (canvas pixels, y down from the top). box is the field's
// box on the canvas with y up (x, y = its bottom-left corner); textLength
// is the text's extent along its own direction.
QPoint numberTextOrigin(const NumberFieldCodes &codes, const QRect &box, int textLength, int canvasHeight);

// The same corner for the preview sample painted on the designer's canvas
// (canvas pixels, y up).
QPoint previewTextOrigin(const NumberFieldCodes &codes, const QRect &box, int textLength);

} // namespace pv::layout
