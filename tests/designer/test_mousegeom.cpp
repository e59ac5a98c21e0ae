/*
 * Tests the geometry behind selecting and dragging on the canvas. frameAround places a frame 2
 * pixels outside an object's box, with up to five 4x4 handles. partAt and pointerAt hit-test a
 * press, and beginDrag records the press. Each dragTo recomputes the frame from that record,
 * clamped to the canvas. objectAfterRelease then turns the frame back into the object's box.
 * Further tests cover CanvasView's conversions, the position status text and the default add
 * point. The y axis points up: the top handle sits at y 140 and the bottom one at 96.
 */
#include "designer/mousegeom.h"

#include <gtest/gtest.h>

namespace test_mousegeom {

using namespace pv::designer;
using pv::layout::CanvasView;
using pv::layout::ObjectDescriptor;
using pv::layout::Rotation;

namespace {

const CanvasSize kCanvas{400, 300};
const Box kObject{100, 100, 50, 40};

// Frame (98, 98, 54, 44); handles: top (125, 140), right (150, 120),
// bottom (125, 96), left (96, 120), corner (150, 140).
SelectionFrame selected()
{
    return frameAround(kObject);
}

// Reverses frameAround by trimming 2 pixels from each side. (98, 98, 54, 44) becomes (100, 100,
// 50, 40).
Box objectOf(const SelectionFrame &s)
{
    return {s.frame.x + 2, s.frame.y + 2, s.frame.width - 4, s.frame.height - 4};
}

} // namespace

TEST(SelectionFrame, TwoPixelsOutsideWithFiveHandles)
{
    const SelectionFrame s = selected();
    EXPECT_EQ(s.frame, (Box{98, 98, 54, 44}));
    EXPECT_EQ(*s.top, (Box{125, 140, 4, 4}));
    EXPECT_EQ(*s.right, (Box{150, 120, 4, 4}));
    EXPECT_EQ(*s.bottom, (Box{125, 96, 4, 4}));
    EXPECT_EQ(*s.left, (Box{96, 120, 4, 4}));
    EXPECT_EQ(*s.corner, (Box{150, 140, 4, 4}));
    EXPECT_TRUE(s.hasHandles());
    // The area spans the frame and all its handles. It runs from the left handle at x 96 to the
    // right handle's end at 154, and from the bottom handle at y 96 to the top handle's end at
    // 144.
    EXPECT_EQ(s.area(), (Box{96, 96, 58, 48}));

    const SelectionFrame bare = frameAround(kObject, false);
    EXPECT_EQ(bare.frame, s.frame);
    EXPECT_FALSE(bare.hasHandles());
    EXPECT_FALSE(bare.bottom || bare.left);
}

TEST(SelectionFrame, PressTakesHandlesBeforeTheFrame)
{
    struct Case
    {
        QPoint p;
        DragPart part;
        PointerShape pointer;
    };
    // Handles are checked before the frame. (151, 141) lies in both the frame and the corner
    // handle, and Corner wins. The frame's own origin (98, 98) counts as Move. (153, 110) is past
    // the frame's right edge and on no handle, so it gives None.
    const Case cases[] = {
        {{126, 141}, DragPart::Top, PointerShape::SizeVertical},
        {{151, 121}, DragPart::Right, PointerShape::SizeHorizontal},
        {{151, 141}, DragPart::Corner, PointerShape::SizeDiagonal},
        {{126, 97}, DragPart::Bottom, PointerShape::SizeVertical},
        {{97, 121}, DragPart::Left, PointerShape::SizeHorizontal},
        {{110, 110}, DragPart::Move, PointerShape::Default},
        {{98, 98}, DragPart::Move, PointerShape::Default},
        {{50, 50}, DragPart::None, PointerShape::Default},
        {{153, 110}, DragPart::None, PointerShape::Default},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.p.x()).arg(c.p.y()).toStdString());
        EXPECT_EQ(partAt(selected(), c.p), c.part);
        EXPECT_EQ(pointerAt(selected(), c.p), c.pointer);
    }
}

TEST(SelectionFrame, OverlappingHandlesOfATinyObjectTakeTheTopFirst)
{
    // Frame (98, 98, 4, 5): every handle overlaps its neighbours.
    const SelectionFrame s = frameAround(Box{100, 100, 0, 1});
    EXPECT_EQ(partAt(s, {101, 101}), DragPart::Top);
    EXPECT_EQ(pointerAt(s, {101, 101}), PointerShape::SizeVertical);
    // On the right and the bottom handle at once: the right one wins.
    EXPECT_EQ(partAt(s, {101, 100}), DragPart::Right);
    EXPECT_EQ(pointerAt(s, {101, 100}), PointerShape::SizeHorizontal);
    EXPECT_EQ(partAt(s, {101, 97}), DragPart::Bottom);
}

TEST(SelectionFrame, WithoutHandlesOnlyMoves)
{
    const SelectionFrame bare = frameAround(kObject, false);
    EXPECT_EQ(partAt(bare, {126, 141}), DragPart::Move);
    EXPECT_EQ(pointerAt(bare, {151, 141}), PointerShape::Default);
    EXPECT_EQ(cursorResource(PointerShape::SizeDiagonal), QStringLiteral("IDC_SIZED"));
    EXPECT_EQ(cursorResource(PointerShape::SizeVertical), QStringLiteral("IDC_SIZET"));
    EXPECT_EQ(cursorResource(PointerShape::SizeHorizontal), QStringLiteral("IDC_SIZER"));
}

// The origin depends on the part. For Move it is the frame's origin. For the corner it is the
// corner handle's origin, (150, 140).
TEST(SelectionFrame, PressRecordsWhatTheDragChanges)
{
    const DragStart move = beginDrag(selected(), {110, 110});
    EXPECT_EQ(move.part, DragPart::Move);
    EXPECT_EQ(move.origin, QPoint(98, 98));
    EXPECT_EQ(move.frameSize, QSize(54, 44));
    EXPECT_EQ(move.pressPoint, QPoint(110, 110));
    EXPECT_EQ(beginDrag(selected(), {151, 141}).origin, QPoint(150, 140));
    EXPECT_EQ(beginDrag(selected(), {0, 0}).part, DragPart::None);
}

TEST(Drag, EachPartIsClampedToTheCanvasAndAMinimumSize)
{
    struct Case
    {
        const char *name;
        QPoint press;
        QPoint pointer;
        std::optional<Box> object; // none: the pointer condition fails
    };
    // A row with nullopt shows a pointer the part refuses, and the limits differ by part. A move
    // accepts x -50 but refuses x 400, while the left handle refuses x 0. Clamps keep the object 4
    // pixels inside the canvas: the move right stops at x 346 = 400 - 4 - 50. Top and right
    // handles keep a size of at least 4, but the corner and bottom handles can reach 0. As a
    // worked case, a right handle pressed at 151 and dragged to 171 widens the object from 50 to
    // 70.
    const Case cases[] = {
        {"move", {110, 110}, {160, 130}, Box{150, 120, 50, 40}},
        {"move past the right edge", {110, 110}, {399, 110}, Box{346, 100, 50, 40}},
        {"move past the left edge", {110, 110}, {-50, 110}, Box{4, 100, 50, 40}},
        {"move past the top", {110, 110}, {110, 500}, Box{100, 256, 50, 40}},
        {"move to the bottom", {110, 110}, {110, 1}, Box{100, 4, 50, 40}},
        {"move with the pointer right of the canvas", {110, 110}, {400, 110}, std::nullopt},
        {"move with the pointer below the canvas", {110, 110}, {110, 0}, std::nullopt},
        {"top", {126, 141}, {126, 161}, Box{100, 100, 50, 60}},
        {"top below the bottom", {126, 141}, {126, 50}, Box{100, 100, 50, 4}},
        {"top past the canvas top", {126, 141}, {126, 299}, Box{100, 100, 50, 196}},
        {"top with the pointer below", {126, 141}, {126, 0}, std::nullopt},
        {"right", {151, 121}, {171, 121}, Box{100, 100, 70, 40}},
        {"right past the canvas", {151, 121}, {399, 121}, Box{100, 100, 296, 40}},
        {"right left of the frame", {151, 121}, {10, 121}, Box{100, 100, 4, 40}},
        {"right with the pointer outside", {151, 121}, {400, 121}, std::nullopt},
        {"corner", {151, 141}, {161, 151}, Box{100, 100, 60, 50}},
        {"corner to the bottom left", {151, 141}, {20, 20}, Box{100, 100, 0, 0}},
        {"corner past the top right", {151, 141}, {399, 299}, Box{100, 100, 296, 196}},
        {"bottom", {126, 97}, {126, 77}, Box{100, 80, 50, 60}},
        {"bottom above the top", {126, 97}, {126, 200}, Box{100, 140, 50, 0}},
        {"bottom to the canvas bottom", {126, 97}, {126, 1}, Box{100, 4, 50, 136}},
        {"bottom with the pointer above the canvas", {126, 97}, {126, 300}, std::nullopt},
        {"bottom with the pointer left of the canvas", {126, 97}, {0, 50}, std::nullopt},
        {"left", {97, 121}, {77, 121}, Box{80, 100, 70, 40}},
        {"left to the canvas edge", {97, 121}, {1, 121}, Box{4, 100, 146, 40}},
        {"left past the right", {97, 121}, {300, 121}, Box{146, 100, 4, 40}},
        {"left with the pointer outside", {97, 121}, {0, 121}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SelectionFrame s = selected();
        const DragStart start = beginDrag(s, c.press);
        // Each row drags the original frame, so the repaint area must equal that frame's area,
        // covering the handles.
        const auto step = dragTo(s, start, c.pointer, kCanvas);
        ASSERT_EQ(step.has_value(), c.object.has_value());
        if (!step)
            continue;
        EXPECT_EQ(objectOf(step->frame), *c.object);
        EXPECT_EQ(step->repaint, s.area());
        // The handles follow the new frame.
        EXPECT_EQ(step->frame.top, withHandles(step->frame.frame).top);
        EXPECT_EQ(step->frame.corner, withHandles(step->frame.frame).corner);
        // The release gives the object the same box.
        EXPECT_EQ(objectAfterRelease(start.part, step->frame.frame, kObject), *c.object);
    }
}

TEST(Drag, EveryEventIsMeasuredFromThePress)
{
    SelectionFrame s = selected();
    const DragStart start = beginDrag(s, {110, 110});
    s = dragTo(s, start, {399, 110}, kCanvas)->frame; // stopped at the edge
    // The offset is always taken from start, never from the clamped frame before it. So a pointer
    // at 120 gives x 100 + 10 = 110.
    s = dragTo(s, start, {120, 110}, kCanvas)->frame; // back at once
    EXPECT_EQ(objectOf(s), (Box{110, 100, 50, 40}));
    // A refused event leaves the frame where the last one put it.
    EXPECT_FALSE(dragTo(s, start, {500, 110}, kCanvas));
}

TEST(Drag, NothingHappensWithoutAPart)
{
    const SelectionFrame s = selected();
    DragStart none = beginDrag(s, {10, 10});
    EXPECT_FALSE(dragTo(s, none, {50, 50}, kCanvas));
}

TEST(Drag, AFrameWithoutHandlesMovesWithoutHandles)
{
    const SelectionFrame bare = frameAround(kObject, false);
    const auto step = dragTo(bare, beginDrag(bare, {110, 110}), {120, 115}, kCanvas);
    ASSERT_TRUE(step);
    EXPECT_EQ(objectOf(step->frame), (Box{110, 105, 50, 40}));
    EXPECT_FALSE(step->frame.hasHandles());
}

// With the scroll bar shown, surface y is canvas y plus 17, so 43 becomes 60. Columns 52 to 71
// hold x, y, width and height, each right-aligned in five places. y stays 43 because the drag
// works in canvas pixels.
TEST(Drag, ReleaseWritesABlankPaddedDescriptorWithoutTheBand)
{
    // An object stored at y 43 sits at surface y 60 while the scroll bar shows.
    const CanvasView view{400, 300, true};
    const ObjectDescriptor stored = ObjectDescriptor::newNumber({100, 43}, Rotation::None);
    EXPECT_EQ(view.surfaceBoxFromCanvas(stored.geometry()).y, 60);

    // The designer works in canvas pixels: drag the object 10 to the right.
    const SelectionFrame s = frameAround(stored.geometry());
    const DragStart start = beginDrag(s, {110, 60});
    const auto step = dragTo(s, start, {120, 60}, {view.width, view.height});
    ASSERT_TRUE(step);
    const Box moved = objectAfterRelease(start.part, step->frame.frame, stored.geometry());
    const ObjectDescriptor written = stored.rebuiltWith(moved);
    EXPECT_EQ(written.columns(52, 71), QStringLiteral("  110   43   50   50"));

    // The same from a control's place on the surface.
    EXPECT_EQ(stored.rebuiltWith(view.canvasBoxFromSurface(Box{110, 60, 50, 50})).geometry().y, 43);
}

TEST(Drag, TheBandDoesNotChangeTheLimits)
{
    // With the scroll bar shown, a bottom drag stops 4 pixels above the
    // canvas's bottom edge, the same as a move, and never below the canvas.
    const Box low{100, 30, 50, 40};
    const SelectionFrame s = frameAround(low);
    // The frame's bottom handle covers y 26 to 29, so a press at 27 picks Bottom. Both a bottom
    // drag and a move to y 1 stop with the object at y 4.
    const DragStart bottom = beginDrag(s, {126, 27});
    ASSERT_EQ(bottom.part, DragPart::Bottom);
    EXPECT_EQ(objectOf(dragTo(s, bottom, {126, 1}, kCanvas)->frame).y, 4);
    const DragStart move = beginDrag(s, {110, 50});
    EXPECT_EQ(objectOf(dragTo(s, move, {110, 1}, kCanvas)->frame).y, 4);
}

// Widget y counts down from the surface height. For example, canvas (10, 0) maps to widget (10,
// 300), and a box at y 20 with height 40 has its widget top at 300 - 20 - 40 = 240. The band adds
// 18 to the surface height and 17 to canvas y, giving 318 - 37 - 40.
TEST(CanvasView, SurfaceAndWidgetCoordinates)
{
    const CanvasView plain{400, 300, false};
    EXPECT_EQ(plain.surfaceHeight(), 300);
    EXPECT_EQ(plain.widgetFromCanvas({10, 0}), QPoint(10, 300));
    EXPECT_EQ(plain.canvasFromWidget({10, 0}), QPoint(10, 300));
    EXPECT_EQ(plain.widgetRectFromCanvas(Box{10, 20, 30, 40}), QRect(10, 240, 30, 40));

    const CanvasView scrolled{400, 300, true};
    EXPECT_EQ(scrolled.surfaceHeight(), 318);
    EXPECT_EQ(scrolled.surfaceYFromCanvas(22), 39);
    EXPECT_EQ(scrolled.canvasYFromSurface(39), 22);
    EXPECT_EQ(scrolled.canvasFromWidget(scrolled.widgetFromCanvas({7, 22})), QPoint(7, 22));
    EXPECT_EQ(scrolled.widgetRectFromCanvas(Box{10, 20, 30, 40}).top(), 318 - 37 - 40);
}

TEST(PositionText, PixelsForEveryFormatButT001)
{
    struct Case
    {
        Box object;
        const char *text;
    };
    // Values are the object's box, not the frame's. x and width are right-aligned in four places,
    // while y and height are printed unpadded.
    const Case cases[] = {
        {{12, 34, 50, 40}, "Position:   12,34  Size:   50,40"},
        {{1234, 5, 1000, 7}, "Position: 1234,5  Size: 1000,7"},
        {{100, 100, 5, 0}, "Position:  100,100  Size:    5,0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(positionText("T301", frameAround(c.object).frame, kCanvas), QLatin1String(c.text));
}

// On T001 the values are inches with three decimals. A zero-sized canvas yields an empty string.
TEST(PositionText, InchesOnT001)
{
    const Box frame = frameAround(Box{98, 1000, 200, 105}).frame;
    EXPECT_EQ(positionText("T001", frame, {800, 1050}),
              QStringLiteral("Position: 1.230 , 0.750  Size: 2.000 , 1.050"));
    // An empty canvas has no scale; nothing is divided by zero.
    EXPECT_EQ(positionText("T001", frame, {0, 0}), QString());
}

TEST(AddPoint, DefaultIsNearTheTopLeft)
{
    EXPECT_EQ(defaultAddPoint(kCanvas), QPoint(0, 200));
}

} // namespace test_mousegeom
