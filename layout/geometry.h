#pragma once
// Canvas geometry shared by the designers: boxes in canvas pixels with the
// origin at the canvas's bottom-left corner and y growing upward.

#include <QPoint>
#include <QRect>

namespace pv::layout {

// A rectangle on the canvas: (x, y) is its bottom-left corner.
struct Box
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int left() const { return x; }
    int bottom() const { return y; }
    int right() const { return x + width; }
    int top() const { return y + height; }
    QPoint origin() const { return {x, y}; }

    // Borders count as inside, so a point on the right or top edge hits.
    bool contains(QPoint p) const
    {
        return p.x() >= x && p.x() <= x + width && p.y() >= y && p.y() <= y + height;
    }
    Box grown(int by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }

    friend bool operator==(const Box &, const Box &) = default;
};

// The designer's view of its canvas. The canvas is `width` x `height` pixels
// as the stock format gives them. While the horizontal scroll bar is shown the
// window's drawing surface is taller by a band at the bottom and the field
// controls sit above that band; the band is a view offset only and never
// reaches a descriptor, a guide or a clamp.
struct CanvasView
{
    int width = 0;               // NENDX
    int height = 0;              // the stock format's canvas height
    bool horizontalScrollBar = false; // LBSBAR

    static constexpr int kScrollBarBand = 18; // added to the surface height
    static constexpr int kControlShift = 17;  // controls sit this much higher

    // Height of the window's drawing surface (what grew by the band).
    int surfaceHeight() const { return height + (horizontalScrollBar ? kScrollBarBand : 0); }
    int controlShift() const { return horizontalScrollBar ? kControlShift : 0; }

    // Surface (y-up, band included) <-> canvas (y-up, as descriptors store it).
    int surfaceYFromCanvas(int y) const { return y + controlShift(); }
    int canvasYFromSurface(int y) const { return y - controlShift(); }
    Box surfaceBoxFromCanvas(Box b) const { b.y = surfaceYFromCanvas(b.y); return b; }
    Box canvasBoxFromSurface(Box b) const { b.y = canvasYFromSurface(b.y); return b; }
    QPoint canvasPointFromSurface(QPoint p) const { return {p.x(), canvasYFromSurface(p.y())}; }

    // Qt widget coordinates (y down from the surface's top) <-> canvas.
    QPoint widgetFromCanvas(QPoint p) const { return {p.x(), surfaceHeight() - surfaceYFromCanvas(p.y())}; }
    QPoint canvasFromWidget(QPoint p) const { return {p.x(), canvasYFromSurface(surfaceHeight() - p.y())}; }
    QRect widgetRectFromCanvas(const Box &b) const
    {
        return {b.x, surfaceHeight() - surfaceYFromCanvas(b.top()), b.width, b.height};
    }
};

} // namespace pv::layout
