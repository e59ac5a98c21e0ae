// The designer's own painting: grey band, picture layers, previews,
// selection frame, inset frame and stub guides.
#include "designer/tickets.h"

#include "designer/paintplan.h"
#include "layout/ticketpicture.h"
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

// Where the canvas's own top-left corner lies on the surface: the ticket
// picture's origin.
QPoint ticketOrigin(const DesignerWindow &w)
{
    return w.view().widgetRectFromCanvas(Box{0, 0, w.NENDX, w.NTOPY}).topLeft();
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

void DesignerWindow::paintPictures(gui::DrawContext &dc)
{
    paintAsPrinted(dc, true, false);
}

void DesignerWindow::paintPreviews(gui::DrawContext &dc, bool withSeats)
{
    paintAsPrinted(dc, false, withSeats);
}

void DesignerWindow::paintAsPrinted(gui::DrawContext &dc, bool pictures, bool withSeats)
{
    // The canvas is drawn by the ticket picture the printers play, so that
    // it stacks, fills and covers as the print does; only the live texts and
    // files of the controls and the number samples are the canvas's own.
    std::vector<layout::TicketObject> objects;
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        const auto &s = ALAYOUT.slot(n);
        if (!s.control || s.descriptor.isFree())
            continue;
        const layout::ControlKind k = kindOf(s.control);
        const bool picture = k == layout::ControlKind::Picture || k == layout::ControlKind::FrameImage;
        if (picture != pictures || (k == layout::ControlKind::Seat && !withSeats))
            continue;
        objects.push_back({n, s.descriptor, liveText(s.control).value_or(s.text)});
    }
    if (objects.empty())
        return;
    layout::TicketJobValues job;
    job.designerPreview = true;
    const layout::TicketPicture ticket(std::move(objects), QSize(NENDX, NTOPY), job, 1);
    QPainter *p = dc.painter();
    p->save();
    p->translate(ticketOrigin(*this));
    {
        gui::DrawContext onCanvas(p);
        ticket.METASET(onCanvas, 1);
    }
    p->restore();
}

void DesignerWindow::repaintPicture(const QWidget *control)
{
    const QRect reach = layout::pictureReach(boxOf(control), NTOPY);
    canvasWidget()->update(reach.translated(ticketOrigin(*this)));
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
