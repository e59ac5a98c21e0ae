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
    const layout::CanvasView v = view();
    const std::optional<int> q = layout::quarterInchStep(NENDX, APRINTS);

    if (const std::optional<GreyBand> band = greyBand(CFORMAT, NENDX, NTOPY, q)) {
        QPen pen(greyBandColour());
        pen.setWidth(band->penWidth);
        pen.setCapStyle(Qt::FlatCap);
        dc.setPen(pen);
        for (const layout::GuideLine &l : band->lines)
            drawLine(dc, v, l);
    }

    // Pictures are painted by the picture kinds once they are provided; the
    // layer order is theirs (designer/paintplan.h).

    if (!LEDLAY && !LTEDIT) {
        for (int n = 1; n <= layout::kSlotCount; ++n) {
            const auto &s = ALAYOUT.slot(n);
            if (s.control && kindOf(s.control) == layout::ControlKind::Number)
                fields::NUMBERSHOW(dc, s.descriptor, boxOf(s.control), v);
        }
    }

    if (LEDLAY && ORECT) {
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

    QPen dotted(Qt::black);
    dotted.setStyle(Qt::DotLine);
    dc.setPen(dotted);
    dc.setBrush(Qt::NoBrush);
    if (insetFrame)
        drawBox(dc, v, *insetFrame);
    if (OLO)
        drawLine(dc, v, *OLO);
    if (OLO1)
        drawLine(dc, v, *OLO1);
}

} // namespace pv::designer
