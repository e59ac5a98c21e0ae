#pragma once
// The selection frame and the mouse gestures on it: which part a press
// takes, how each drag event moves or resizes the frame within the canvas,
// what the release makes of the object, and the position text.
//
// Everything is in canvas pixels (origin bottom left, y up) on the canvas as
// the stock format gives it; a view that shows a scroll-bar band converts
// with layout::CanvasView before and after.

#include "layout/descriptor.h"
#include "layout/geometry.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace pv::designer {

using layout::Box;

inline constexpr int kFrameMargin = 2; // the frame lies this far outside the object
inline constexpr int kHandleSize = 4;

// The frame around a selected object and its handles. An object that may
// not be resized (a card's stub text) gets a frame without handles.
struct SelectionFrame
{
    Box frame;
    std::optional<Box> top, right, bottom, left, corner;

    bool hasHandles() const { return top && right && corner; }
    // Frame plus handles: what must be repainted when it goes away.
    Box area() const { return frame.grown(kFrameMargin); }
};

// SETRECT: the frame 2 pixels outside the object, with handles on request.
SelectionFrame frameAround(const Box &object, bool withHandles = true);
// The handles around a frame box, as SETRECT places them.
SelectionFrame withHandles(const Box &frame);

// NRECTNUM: what a drag changes.
enum class DragPart { None = 0, Move = 1, Top = 2, Right = 3, Corner = 4, Bottom = 5, Left = 6 };

// The part a left press on the frame takes: handles tested top, right,
// corner, bottom, left; then the frame's box; else None (outside).
DragPart partAt(const SelectionFrame &frame, QPoint p);

// The pointer shape over the handles, tested top, right, bottom, left, corner.
enum class PointerShape { Default, SizeVertical, SizeHorizontal, SizeDiagonal };
PointerShape pointerAt(const SelectionFrame &frame, QPoint p);
// The cursor resource of a shape ("IDC_SIZET", "IDC_SIZER", "IDC_SIZED").
QString cursorResource(PointerShape shape);

// What the press records for the drags that follow.
struct DragStart
{
    DragPart part = DragPart::None;
    QPoint pressPoint;      // OMDPOINT
    QPoint origin;          // ODRAGORI: the frame's or the pressed handle's origin
    QSize frameSize;        // ORECTSIZ
};
DragStart beginDrag(const SelectionFrame &frame, QPoint press);

struct CanvasSize
{
    int width = 0;  // NENDX
    int height = 0; // canvas height
};

// One drag event. Each event is computed from the press, never from the
// previous event. None when the pointer condition of the part fails: the
// frame stays as the previous event left it and the layout is not changed.
struct DragStep
{
    SelectionFrame frame; // the new frame with its handles
    Box repaint;          // where the frame was, with its margin
};
std::optional<DragStep> dragTo(const SelectionFrame &current, const DragStart &start, QPoint pointer,
                               CanvasSize canvas);

// The release: the object's new box from the frame.
Box objectAfterRelease(DragPart part, const Box &frame, const Box &object);

// The status-bar text for the selected object's frame. Pixels for every
// format but "T001", which shows inches on its 8 x 10.5 inch printable area.
QString positionText(const QString &formatCode, const Box &frame, CanvasSize canvas);

// Where the add commands place a new object after a press that opened no
// menu at the pointer: (0, canvas height - 100).
QPoint defaultAddPoint(CanvasSize canvas);

} // namespace pv::designer
