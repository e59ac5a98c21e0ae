// Selection frame, mouse press/drag/release, pointer shapes, the frame
// timer, hit tests and the layout table commands (delete, restack).
#include "designer/tickets.h"

#include "drawing/fieldcontrols.h"
#include "drawing/picturecontrols.h"
#include "fields/numberfields.h"
#include "platform/gui/commands.h"

namespace pv::designer {

using layout::Box;
using layout::ControlKind;

// --- canvas surface ---------------------------------------------------------

DesignerCanvas::DesignerCanvas(DesignerWindow *designer)
    : gui::EventWidget(nullptr), m_designer(designer)
{
    setObjectName(QStringLiteral("CANVAS"));
    // Tracking delivers MOUSEMOVE with no button held, which the designer's pointer-shape update
    // relies on.
    setMouseTracking(true);
    // This is required for dragEnterEvent and dropEvent to receive dropped picture files.
    setAcceptDrops(true);
    // The palette's Window colour is filled behind the canvas before EXPOSE paints on it.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192)); // the light-grey stock brush
    setPalette(pal);
}

int DesignerCanvas::canvasHeight() const
{
    return m_designer->view().surfaceHeight();
}

gui::MouseEvent DesignerCanvas::toCanvas(gui::MouseEvent e) const
{
    // Only position is rewritten into canvas coordinates; qtPosition keeps the original widget
    // point.
    e.position = m_designer->view().canvasFromWidget(e.qtPosition);
    return e;
}

void DesignerCanvas::EXPOSE(gui::ExposeEvent &e)
{
    m_designer->paintCanvas(e.dc);
}

void DesignerCanvas::MOUSEBUTTONDOWN(gui::MouseEvent &e)
{
    gui::MouseEvent c = toCanvas(e);
    // Each mouse handler forwards a converted copy, so the designer always works in canvas
    // coordinates.
    m_designer->MOUSEBUTTONDOWN(c);
}

void DesignerCanvas::MOUSEBUTTONUP(gui::MouseEvent &e)
{
    gui::MouseEvent c = toCanvas(e);
    m_designer->MOUSEBUTTONUP(c);
}

void DesignerCanvas::MOUSEDRAG(gui::MouseEvent &e)
{
    gui::MouseEvent c = toCanvas(e);
    m_designer->MOUSEDRAG(c);
}

void DesignerCanvas::MOUSEMOVE(gui::MouseEvent &e)
{
    gui::MouseEvent c = toCanvas(e);
    m_designer->MOUSEMOVE(c);
}

// --- boxes and hit tests ------------------------------------------------------

Box DesignerWindow::boxOf(const QWidget *control) const
{
    // A null control has an empty box. boxOf and setBoxOf convert between widget geometry and
    // canvas boxes through the current view.
    return control ? fields::canvasBoxOf(control->geometry(), view()) : Box{};
}

void DesignerWindow::setBoxOf(QWidget *control, const Box &box)
{
    if (control)
        control->setGeometry(fields::widgetRectOf(box, view()));
}

layout::ControlKind DesignerWindow::kindOf(const QWidget *control) const
{
    if (!control)
        return ControlKind::None;
    // The concrete control classes are tested first. Any other widget may declare its kind through
    // the pvControlKind property; without that property it is None.
    if (qobject_cast<const drawing::TNCONTROL *>(control))
        return ControlKind::Number;
    if (qobject_cast<const drawing::TSCONTROL *>(control))
        return ControlKind::Seat;
    if (qobject_cast<const drawing::DECONTROL *>(control))
        return ControlKind::Text;
    if (qobject_cast<const drawing::ACONTROL *>(control))
        return ControlKind::Picture;
    if (qobject_cast<const drawing::TCONTROL *>(control))
        return ControlKind::FrameImage;
    const QVariant k = control->property("pvControlKind");
    return k.isValid() ? static_cast<ControlKind>(k.toInt()) : ControlKind::None;
}

QWidget *DesignerWindow::__GETOBJECTBYPOINT(QPoint p) const
{
    // The stacking order is walked from its end, so the topmost shown control containing the point
    // wins. Hidden controls are never hit.
    const std::vector<int> order = stackingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const ControlRef &c = ALAYOUT.slot(*it).control;
        if (c && !c->isHidden() && boxOf(c).contains(p))
            return c.data();
    }
    return nullptr;
}

std::vector<int> DesignerWindow::stackingOrder() const
{
    return layout::stackingOrder(ALAYOUT, fieldPasses());
}

void DesignerWindow::restack()
{
    // Raising each control in stacking order leaves the last one on top, matching the backward
    // search in __GETOBJECTBYPOINT.
    for (int n : stackingOrder())
        if (QWidget *c = ALAYOUT.slot(n).control)
            c->raise();
}

int DesignerWindow::__GETLAYOUTBYOBJECT(const QWidget *control) const
{
    if (!control)
        return 0;
    // Slots run from 1 to kSlotCount, and 0 means not found. A hidden control also gives 0, so
    // every caller that checks for n > 0 ignores hidden controls.
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        const auto &s = ALAYOUT.slot(n);
        if (s.control && s.control.data() == control && !control->isHidden())
            return n;
    }
    return 0;
}

bool DesignerWindow::__POINTINIMAGE() const
{
    // Both point tests use the last button-down point; before any press, neither reports a hit.
    if (!OMDPOINT)
        return false;
    return ALAYOUT.anyControl([&](const ControlRef &c) {
        return !c->isHidden() && isPicture(kindOf(c)) && boxOf(c).contains(*OMDPOINT);
    });
}

bool DesignerWindow::__POINTINTEXT() const
{
    if (!OMDPOINT)
        return false;
    return ALAYOUT.anyControl([&](const ControlRef &c) {
        // This is the complement of __POINTINIMAGE: any shown control that isPicture rejects
        // counts as text.
        return !c->isHidden() && !isPicture(kindOf(c)) && boxOf(c).contains(*OMDPOINT);
    });
}

bool DesignerWindow::__ISRAFFLE() const
{
    return layout::isRaffle(ALAYOUT, [this](const ControlRef &c) { return kindOf(c); });
}

bool DesignerWindow::__ISTHEATER() const
{
    return layout::isTheater(ALAYOUT, [this](const ControlRef &c) { return kindOf(c); });
}

bool DesignerWindow::__ISBACKGROUND() const
{
    return layout::hasBackground(ALAYOUT, [this](const ControlRef &c) { return kindOf(c); });
}

// --- deleting and restacking -------------------------------------------------

void DesignerWindow::DELETEOBJECT()
{
    // The layout is marked changed, compressed and reloaded even when nothing shown is selected.
    LCHANGE = true;
    std::optional<Box> repaint;
    if (OSELEDIT) {
        const int n = __GETLAYOUTBYOBJECT(OSELEDIT);
        if (n > 0) {
            repaint = boxOf(OSELEDIT);
            // The control is hidden at once and destroyed later through deleteLater, once control
            // returns to the event loop.
            if (QWidget *old = ALAYOUT.clearSlot(n)) {
                old->hide();
                old->deleteLater();
            }
            OSELEDIT = nullptr;
        }
    }
    __COMPRESSLAYOUT();
    __RELOAD();
    // The frame is removed without repainting its own area, because the whole canvas is updated
    // next.
    removeFrame(false);
    m_canvas->update();
}

void DesignerWindow::MOVETOBACK()
{
    // Only a selected control that is shown is restacked, because __GETLAYOUTBYOBJECT gives 0 for
    // hidden ones.
    const int n = OSELEDIT ? __GETLAYOUTBYOBJECT(OSELEDIT) : 0;
    if (n <= 0)
        return;
    ALAYOUT.moveToBack(n);
    __RELOAD();
}

void DesignerWindow::MOVETOFRONT()
{
    const int n = OSELEDIT ? __GETLAYOUTBYOBJECT(OSELEDIT) : 0;
    if (n <= 0)
        return;
    ALAYOUT.moveToFront(n);
    __RELOAD();
}

// --- selection frame ------------------------------------------------------------

void DesignerWindow::SETRECT(QWidget *control)
{
    // A hidden control gets no frame, and the previous frame and selection stay as they were.
    if (!control || control->isHidden())
        return;
    // Whether the frame has sizing handles is decided per control by framesWithHandles.
    ORECT = frameAround(boxOf(control), framesWithHandles(control));
    OSELEDIT = control;
    m_canvas->update();
}

void DesignerWindow::removeFrame(bool repaint)
{
    // With no frame, nothing changes, including the status message.
    if (!ORECT)
        return;
    const Box area = ORECT->area();
    ORECT.reset();
    if (repaint)
        m_canvas->update(fields::widgetRectOf(area, view()));
    // Without a frame nothing is selected on screen: the mode's text shows again.
    if (m_positionShown && m_host)
        m_host->setStatusMessage(QString());
    // m_positionShown records that the status message holds a position text, so only that text is
    // cleared here.
    m_positionShown = false;
}

void DesignerWindow::drawFrameNow()
{
    // Only the frame's area is repainted, and only while LEDLAY is set. TIMER calls this as well.
    if (LEDLAY && ORECT)
        m_canvas->update(fields::widgetRectOf(ORECT->area(), view()));
}

void DesignerWindow::registerFrameTimer()
{
    m_frameTimer.start();
}

void DesignerWindow::TIMER()
{
    drawFrameNow();
}

void DesignerWindow::writeStatusText()
{
    // A position text needs a selection, a frame and a host; any one missing leaves the status
    // untouched.
    if (!OSELEDIT || !ORECT || !m_host)
        return;
    m_host->setStatusMessage(positionText(CFORMAT, ORECT->frame, CanvasSize{NENDX, NTOPY}));
    m_positionShown = true;
}

// --- mouse ----------------------------------------------------------------------

void DesignerWindow::MOUSEBUTTONDOWN(gui::MouseEvent &e)
{
    // The press point is kept for the point tests. The add point is first reset to a default from
    // the canvas size, and only a right press in LEDLAY moves it to the pointer.
    OMDPOINT = e.position;
    OADPOINT = defaultAddPoint(CanvasSize{NENDX, NTOPY});
    // Any drag left over from an earlier press is reset before the frame test.
    drag = DragStart{};
    const bool left = e.button == Qt::LeftButton;
    const bool right = e.button == Qt::RightButton;

    if (LEDLAY) {
        if (left) {
            // A press outside the current frame drops the frame. A press on the frame starts a
            // drag of the part hit, with the move cursor for Move.
            auto frameTest = [&] {
                if (!ORECT)
                    return;
                const DragStart d = beginDrag(*ORECT, e.position);
                if (d.part == DragPart::None) {
                    removeFrame(true);
                    return;
                }
                drag = d;
                if (d.part == DragPart::Move)
                    m_canvas->setCursor(Qt::SizeAllCursor);
                writeStatusText();
            };
            frameTest();
            // With no frame, either none before or one just dropped, the control under the pointer
            // is framed and the test is repeated. One press can therefore both select a control
            // and start dragging it.
            if (!ORECT) {
                QWidget *hit = __GETOBJECTBYPOINT(e.position);
                // A frame image is brought to the front first and the point is hit-tested again,
                // so the frame goes to whatever is then topmost there.
                if (hit && kindOf(hit) == ControlKind::FrameImage) {
                    OSELEDIT = hit;
                    MOVETOFRONT();
                    hit = __GETOBJECTBYPOINT(e.position);
                }
                if (hit)
                    SETRECT(hit);
                drawFrameNow();
                writeStatusText();
                frameTest();
            }
        } else if (right) {
            // A right press in LEDLAY sets the point where ADDIMAGE and ADDDESCFIELD place new
            // objects.
            OADPOINT = e.position;
            rightPress(e.position);
        }
    } else if (LTEDIT) {
        if (right) {
            rightPress(e.position);
        } else if (left) {
            QWidget *hit = __GETOBJECTBYPOINT(e.position);
            // In LTEDIT only rotatable text controls open their edit on a left press.
            if (hit && kindOf(hit) == ControlKind::Text) {
                OSELEDIT = hit;
                DESCEDIT();
            }
        }
    } else if (right) {
        rightPress(e.position);
    }
    drawFrameNow();
}

void DesignerWindow::MOUSEBUTTONUP(gui::MouseEvent &e)
{
    // The cursor is reset on every release, including the move cursor set at press.
    m_canvas->unsetCursor();
    const bool left = e.button == Qt::LeftButton;
    // A drag is applied only on a left release while a frame, a drag part and a selection all
    // exist.
    if (LEDLAY && ORECT && drag.part != DragPart::None && left && OSELEDIT) {
        QWidget *control = OSELEDIT;
        const Box before = boxOf(control);
        // The new box is computed from the dragged frame and the old box. The old area, grown by
        // kFrameMargin + 2, is repainted to wipe the old frame and its handles.
        const Box after = objectAfterRelease(drag.part, ORECT->frame, before);
        setBoxOf(control, after);
        m_canvas->update(fields::widgetRectOf(before.grown(kFrameMargin + 2), view()));
        const int n = __GETLAYOUTBYOBJECT(control);
        if (n > 0) {
            auto &s = ALAYOUT.slot(n);
            // The descriptor is rebuilt from the box read back from the widget, not from the
            // computed one, so the stored geometry matches what setGeometry produced.
            s.descriptor = s.descriptor.rebuiltWith(boxOf(control));
        }
    }
    if (LEDLAY && left)
        __REDRAW();
    drawFrameNow();
    drag = DragStart{};
    registerFrameTimer();
}

void DesignerWindow::MOUSEDRAG(gui::MouseEvent &e)
{
    // Dragging only acts while the left button is held, after a press, in LEDLAY, with a frame.
    if (!(e.buttons & Qt::LeftButton) || !OMDPOINT || !LEDLAY || !ORECT)
        return;
    if (drag.part != DragPart::None) {
        // Only a step that dragTo returns marks the layout changed. Both the area it names and the
        // new frame's area are repainted.
        const std::optional<DragStep> step = dragTo(*ORECT, drag, e.position, CanvasSize{NENDX, NTOPY});
        if (step) {
            LCHANGE = true;
            ORECT = step->frame;
            m_canvas->update(fields::widgetRectOf(step->repaint, view()));
            m_canvas->update(fields::widgetRectOf(ORECT->area(), view()));
            writeStatusText();
        }
    }
    registerFrameTimer();
}

void DesignerWindow::MOUSEMOVE(gui::MouseEvent &e)
{
    m_canvas->unsetCursor();
    // Resize cursors appear only over a frame that has handles; otherwise the cursor stays unset.
    if (!LEDLAY || !ORECT || !ORECT->hasHandles())
        return;
    switch (pointerAt(*ORECT, e.position)) {
    case PointerShape::SizeVertical: m_canvas->setCursor(Qt::SizeVerCursor); break;
    case PointerShape::SizeHorizontal: m_canvas->setCursor(Qt::SizeHorCursor); break;
    case PointerShape::SizeDiagonal: m_canvas->setCursor(Qt::SizeFDiagCursor); break;
    case PointerShape::Default: break;
    }
}

} // namespace pv::designer
