// The designer's own painting: grey band, picture layers, previews,
// selection frame, inset frame and stub guides.
#include "designer/tickets.h"

#include "designer/paintplan.h"
#include "fields/numberfields.h"
#include "platform/gui/drawcontext.h"

#include <QPainter>

namespace pv::designer {

using layout::Box;

namespace {

void drawLine(gui::DrawContext &dc, const layout::CanvasView &v, const layout::GuideLine &l)
{
    dc.line(v.widgetFromCanvas(l.from), v.widgetFromCanvas(l.to));
}

void drawBox(gui::DrawContext &dc, const layout::CanvasView &v, const Box &b)
{
    // A rectangle's outline lies on its box's edges.
    const QRect r = v.widgetRectFromCanvas(b);
    dc.rectangle(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
}

} // namespace

void DesignerWindow::paintCanvas(gui::DrawContext &dc)
{
    __DISABLEIMAGES();
    paintBand(dc, layout::quarterInchStep(NENDX, APRINTS));
    if (!LEDLAY)
        paintPictures(dc);
    if (!LEDLAY && !LTEDIT)
        paintPreviews(dc, true);
    if (LEDLAY)
        paintSelectionFrame(dc);

    if (insetFrame) {
        QPen dotted(Qt::black);
        dotted.setStyle(Qt::DotLine);
        dc.setPen(dotted);
        dc.setBrush(Qt::NoBrush);
        drawBox(dc, view(), *insetFrame);
    }
    if (OLO)
        paintDotted(dc, *OLO);
    if (OLO1)
        paintDotted(dc, *OLO1);
}

void DesignerWindow::paintBand(gui::DrawContext &dc, std::optional<int> quarterInch)
{
    const std::optional<GreyBand> band = greyBand(CFORMAT, NENDX, NTOPY, quarterInch);
    if (!band)
        return;
    QPen pen(greyBandColour());
    pen.setWidth(band->penWidth);
    pen.setCapStyle(Qt::FlatCap);
    dc.setPen(pen);
    for (const layout::GuideLine &l : band->lines)
        drawLine(dc, view(), l);
}

void DesignerWindow::paintPreviews(gui::DrawContext &dc, bool withSeats)
{
    const layout::CanvasView v = view();
    for (int n = layout::kSlotCount; n >= 1; --n) {
        const auto &s = ALAYOUT.slot(n);
        if (s.control && kindOf(s.control) == layout::ControlKind::Text)
            DESCSHOW(dc, s.control, n);
    }
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        const auto &s = ALAYOUT.slot(n);
        if (!s.control)
            continue;
        switch (kindOf(s.control)) {
        case layout::ControlKind::RichText: RICHSHOW(dc, s.control, n); break;
        case layout::ControlKind::Number: fields::NUMBERSHOW(dc, s.descriptor, boxOf(s.control), v); break;
        case layout::ControlKind::Seat:
            if (withSeats)
                SEATSHOW(dc, s.control, n);
            break;
        default: break;
        }
    }
}

void DesignerWindow::paintSelectionFrame(gui::DrawContext &dc)
{
    if (!ORECT)
        return;
    const layout::CanvasView v = view();
    QPen framePen(QColor(1, 0, 0));
    framePen.setStyle(Qt::DashDotDotLine);
    dc.setPen(framePen);
    dc.setBrush(Qt::NoBrush);
    drawBox(dc, v, ORECT->frame);
    if (ORECT->hasHandles()) {
        dc.setPen(QPen(QColor(1, 0, 0)));
        dc.setBrush(Qt::white);
        for (const auto &h : {ORECT->top, ORECT->right, ORECT->bottom, ORECT->left, ORECT->corner})
            if (h)
                drawBox(dc, v, *h);
    }
}

void DesignerWindow::paintDotted(gui::DrawContext &dc, const layout::GuideLine &line)
{
    QPen dotted(Qt::black);
    dotted.setStyle(Qt::DotLine);
    dc.setPen(dotted);
    dc.setBrush(Qt::NoBrush);
    drawLine(dc, view(), line);
}

void DesignerWindow::__DISABLEIMAGES()
{
    for (const auto &s : ALAYOUT) {
        const layout::ControlKind k = kindOf(s.control);
        if (k == layout::ControlKind::Picture || k == layout::ControlKind::FrameImage)
            s.control->setEnabled(false);
    }
}

void DesignerWindow::__ENABLEIMAGES()
{
    for (const auto &s : ALAYOUT) {
        const layout::ControlKind k = kindOf(s.control);
        if (k == layout::ControlKind::Picture || k == layout::ControlKind::FrameImage)
            s.control->setEnabled(true);
    }
}

} // namespace pv::designer
