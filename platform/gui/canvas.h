#pragma once
// The one place where the y-up canvas meets Qt's y-down coordinates.
// A canvas point (x, y) has its origin at the bottom left with y growing
// upward; the Qt pixel row of canvas height y is height - y.
#include <QPoint>
#include <QRect>

namespace pv::gui {

struct Canvas
{
    int height = 0;

    constexpr QPoint toQt(QPoint canvas) const { return {canvas.x(), height - canvas.y()}; }
    constexpr QPoint fromQt(QPoint qt) const { return {qt.x(), height - qt.y()}; }
    constexpr int rowOf(int canvasY) const { return height - canvasY; }

    // A rectangle given by its lower-left corner and size on the canvas, as a Qt rectangle.
    constexpr QRect toQt(QPoint lowerLeft, QSize size) const
    {
        return {lowerLeft.x(), height - lowerLeft.y() - size.height(), size.width(), size.height()};
    }
    // The lower-left canvas corner of a Qt rectangle.
    constexpr QPoint lowerLeftOf(const QRect &qt) const
    {
        return {qt.x(), height - qt.y() - qt.height()};
    }
};

} // namespace pv::gui
