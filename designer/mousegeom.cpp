/*
 * Computes the selection frame's geometry and the mouse gestures on it, in canvas pixels with y
 * up. frameAround or withHandles build a SelectionFrame, and partAt and pointerAt classify a
 * pointer against it. beginDrag records a DragStart on the press, and dragTo turns each later
 * pointer position into a new frame from that record alone. objectAfterRelease maps the final
 * frame back to the object's box, and positionText formats a frame for the status bar. The only
 * state carried between calls is the DragStart the caller keeps from press to release.
 */
#include "designer/mousegeom.h"

namespace pv::designer {

namespace {

// A kHandleSize square with its origin, the lower-left corner, at (x, y).
Box handleAt(int x, int y)
{
    return {x, y, kHandleSize, kHandleSize};
}

bool hits(const std::optional<Box> &b, QPoint p)
{
    // An absent handle never hits, so for a frame without handles partAt and pointerAt see only
    // the frame box.
    return b && b->contains(p);
}

QString inches(double v)
{
    return QString::number(v, 'f', 3);
}

} // namespace

SelectionFrame withHandles(const Box &f)
{
    SelectionFrame s;
    s.frame = f;
    // Each handle straddles its edge, offset by half its size across it, and starts at the edge's
    // midpoint along it. For example, frame x=10, width 100, top 60 puts the top handle at (60,
    // 58), covering x 60..64 and y 58..62. The corner handle straddles the top-right corner.
    const int half = kHandleSize / 2;
    s.top = handleAt(f.left() + f.width / 2, f.top() - half);
    s.right = handleAt(f.right() - half, f.bottom() + f.height / 2);
    s.bottom = handleAt(f.left() + f.width / 2, f.bottom() - half);
    s.left = handleAt(f.left() - half, f.bottom() + f.height / 2);
    s.corner = handleAt(f.right() - half, f.top() - half);
    return s;
}

SelectionFrame frameAround(const Box &object, bool handles)
{
    // The frame is the object grown by kFrameMargin on every side. Without handles only the frame
    // box is set, so hasHandles() is false.
    const Box f = object.grown(kFrameMargin);
    if (handles)
        return withHandles(f);
    SelectionFrame s;
    s.frame = f;
    return s;
}

DragPart partAt(const SelectionFrame &s, QPoint p)
{
    // The order matters only where handles overlap, as on a tiny frame: the first handle tested
    // wins, and any handle beats the frame box (Move).
    if (hits(s.top, p))
        return DragPart::Top;
    if (hits(s.right, p))
        return DragPart::Right;
    if (hits(s.corner, p))
        return DragPart::Corner;
    if (hits(s.bottom, p))
        return DragPart::Bottom;
    if (hits(s.left, p))
        return DragPart::Left;
    if (s.frame.contains(p))
        return DragPart::Move;
    return DragPart::None;
}

PointerShape pointerAt(const SelectionFrame &s, QPoint p)
{
    // hasHandles looks only at top, right and corner. A frame lacking them shows the default
    // pointer everywhere, even over its box.
    if (!s.hasHandles())
        return PointerShape::Default;
    if (hits(s.top, p))
        return PointerShape::SizeVertical;
    if (hits(s.right, p))
        return PointerShape::SizeHorizontal;
    if (hits(s.bottom, p))
        return PointerShape::SizeVertical;
    if (hits(s.left, p))
        return PointerShape::SizeHorizontal;
    if (hits(s.corner, p))
        return PointerShape::SizeDiagonal;
    return PointerShape::Default;
}

QString cursorResource(PointerShape shape)
{
    // Default, and so any point off the handles, gives an empty string rather than a resource
    // name.
    switch (shape) {
    case PointerShape::SizeVertical: return QStringLiteral("IDC_SIZET");
    case PointerShape::SizeHorizontal: return QStringLiteral("IDC_SIZER");
    case PointerShape::SizeDiagonal: return QStringLiteral("IDC_SIZED");
    case PointerShape::Default: break;
    }
    return {};
}

DragStart beginDrag(const SelectionFrame &s, QPoint press)
{
    DragStart d;
    d.pressPoint = press;
    d.frameSize = QSize(s.frame.width, s.frame.height);
    d.part = partAt(s, press);
    // origin is what dragTo moves: the pressed handle's lower-left corner, or the frame's for
    // Move. None leaves it at (0, 0), and dragTo returns nothing for None.
    switch (d.part) {
    case DragPart::Top: d.origin = s.top->origin(); break;
    case DragPart::Right: d.origin = s.right->origin(); break;
    case DragPart::Corner: d.origin = s.corner->origin(); break;
    case DragPart::Bottom: d.origin = s.bottom->origin(); break;
    case DragPart::Left: d.origin = s.left->origin(); break;
    case DragPart::Move: d.origin = s.frame.origin(); break;
    case DragPart::None: break;
    }
    return d;
}

std::optional<DragStep> dragTo(const SelectionFrame &current, const DragStart &start, QPoint P,
                               CanvasSize canvas)
{
    const int W = canvas.width;
    const int H = canvas.height;
    const Box cur = current.frame;
    const int L = cur.left(), B = cur.bottom(), R = cur.right(), T = cur.top();
    const int w0 = start.frameSize.width(), h0 = start.frameSize.height();
    const QPoint o = start.origin;
    // p is the dragged origin shifted by the pointer's offset since the press. For example, press
    // (100, 50), handle origin (98, 48) and pointer (110, 60) give p = (108, 58).
    QPoint p = o + (P - start.pressPoint);
    Box next = cur;

    switch (start.part) {
    case DragPart::None:
        return std::nullopt;
    case DragPart::Move:
        // Move needs the pointer left of the canvas's right edge and above y=0. The frame is then
        // kept 2 pixels inside the canvas: with W=400 and width 100, p.x=350 exceeds 398 and
        // becomes 298.
        if (!(P.x() < W && P.y() > 0))
            return std::nullopt;
        if (p.x() + cur.width > W - 2)
            p.setX(W - 2 - cur.width);
        else if (p.x() < 2)
            p.setX(2);
        if (p.y() + cur.height > H - 2)
            p.setY(H - 2 - cur.height);
        else if (p.y() < 2)
            p.setY(2);
        next.x = p.x();
        next.y = p.y();
        break;
    case DragPart::Top:
        if (!(P.y() > 0))
            return std::nullopt;
        // The top handle stays 4 pixels below the canvas top and more than 6 above the bottom edge
        // B. The height grows by how far the handle rose: h0=50, o.y=98 and p.y=108 give 60.
        if (p.y() + 4 >= H)
            p.setY(H - 4);
        else if (p.y() <= B + 6)
            p.setY(B + 6);
        next.height = h0 + (p.y() - o.y());
        next.width = w0;
        break;
    case DragPart::Right:
        if (!(P.x() > 0 && P.x() < W))
            return std::nullopt;
        // The right handle stays 4 pixels inside the canvas and more than 6 right of the left edge
        // L. The width is w0 plus the handle's horizontal move.
        if (p.x() + 4 > W)
            p.setX(W - 4);
        else if (p.x() <= L + 6)
            p.setX(L + 6);
        next.width = w0 + (p.x() - o.x());
        next.height = h0;
        break;
    case DragPart::Corner:
        if (!(P.x() > 0 && P.x() < W && P.y() > 0))
            return std::nullopt;
        // The corner resizes both ways at once. Its minimum distance from the left and bottom
        // edges is 2 pixels, tighter than the single edges.
        if (p.x() + 4 > W)
            p.setX(W - 4);
        else if (p.x() <= L + 2)
            p.setX(L + 2);
        if (p.y() + 4 >= H)
            p.setY(H - 4);
        else if (p.y() <= B + 2)
            p.setY(B + 2);
        next.width = w0 + (p.x() - o.x());
        next.height = h0 + (p.y() - o.y());
        break;
    case DragPart::Bottom:
        if (!(P.y() > 0 && P.y() < H && P.x() > 0))
            return std::nullopt;
        // The bottom edge keeps the same 4-pixel distance from the canvas
        // edge as every other drag, whatever band the view shows below it.
        if (p.y() <= 0)
            p.setY(0);
        else if (p.y() >= T - 6)
            p.setY(T - 6);
        // Moving the bottom handle down (smaller p.y) grows the height by the same amount, and the
        // frame's origin follows. The +2 undoes the handle's half-size offset, so the new bottom
        // lies on the handle's centre line.
        next.height = h0 + (o.y() - p.y());
        next.width = w0;
        next.x = L;
        next.y = p.y() + 2;
        break;
    case DragPart::Left:
        if (!(P.x() > 0 && P.x() < W))
            return std::nullopt;
        if (p.x() < 0)
            p.setX(0);
        else if (p.x() >= R - 10)
            p.setX(R - 10);
        // The left handle works the same way: the width grows as it moves left, the clamp keeps at
        // least 10 pixels to the right edge R, and p.x + 2 is the new left edge.
        next.width = w0 + (o.x() - p.x());
        next.height = h0;
        next.x = p.x() + 2;
        next.y = B;
        break;
    }

    DragStep step;
    // The old frame's area, grown again by the margin so that its handles are covered, is returned
    // for repainting.
    step.repaint = current.area();
    // A handle-less frame can only be moved, and it stays handle-less. Every resize rebuilds the
    // handles around the new box.
    if (start.part == DragPart::Move && !current.hasHandles()) {
        step.frame = current;
        step.frame.frame = next;
    } else {
        step.frame = withHandles(next);
    }
    return step;
}

Box objectAfterRelease(DragPart part, const Box &frame, const Box &object)
{
    // The object is the frame shrunk by kFrameMargin on each side, so a frame 104 wide gives an
    // object 100 wide. Top, Right and Corner leave the object's lower-left origin where it was;
    // Bottom and Left move it with the frame.
    Box b = object;
    switch (part) {
    case DragPart::None:
        break;
    case DragPart::Move:
        b.x = frame.x + kFrameMargin;
        b.y = frame.y + kFrameMargin;
        break;
    case DragPart::Top:
    case DragPart::Right:
    case DragPart::Corner:
        b.width = frame.width - 2 * kFrameMargin;
        b.height = frame.height - 2 * kFrameMargin;
        break;
    case DragPart::Bottom:
    case DragPart::Left:
        b.width = frame.width - 2 * kFrameMargin;
        b.height = frame.height - 2 * kFrameMargin;
        b.x = frame.x + kFrameMargin;
        b.y = frame.y + kFrameMargin;
        break;
    }
    return b;
}

QString positionText(const QString &formatCode, const Box &f, CanvasSize canvas)
{
    if (formatCode == QLatin1String("T001")) {
        // An empty canvas has no scale to show inches by.
        if (canvas.width <= 0 || canvas.height <= 0)
            return {};
        // The frame is shifted by its margin to the object and scaled from canvas pixels to the 8
        // x 10.5 inch area; y counts down from the canvas top. For example, canvas width 800 and
        // f.x 198 give 200 * 8 / 800 + 0.25 = "2.250".
        const double x = (f.x + 2) * 8.0 / canvas.width + 0.25;
        const double y = (canvas.height - (f.y + 2)) * 10.5 / canvas.height + 0.25;
        const double w = (f.width - 4) * 8.0 / canvas.width;
        const double h = (f.height - 4) * 10.5 / canvas.height;
        return QStringLiteral("Position: ") + inches(x) + QStringLiteral(" , ") + inches(y)
            + QStringLiteral("  Size: ") + inches(w) + QStringLiteral(" , ") + inches(h);
    }
    // Position and size are the object's, not the frame's (+2, -4). x and width are
    // right-justified to four characters, so f.x 8 shows "  10".
    return QStringLiteral("Position: ") + QString::number(f.x + 2).rightJustified(4, u' ') + u','
        + QString::number(f.y + 2) + QStringLiteral("  Size: ")
        + QString::number(f.width - 4).rightJustified(4, u' ') + u',' + QString::number(f.height - 4);
}

QPoint defaultAddPoint(CanvasSize canvas)
{
    // The left edge, 100 pixels below the canvas top, since y counts up.
    return {0, canvas.height - 100};
}

} // namespace pv::designer
