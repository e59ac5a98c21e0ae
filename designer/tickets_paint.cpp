// The designer's own painting: grey band, picture layers, previews,
// selection frame, inset frame and stub guides.
#include "designer/tickets.h"

#include "designer/paintplan.h"
#include "drawing/picturecontrols.h"
#include "layout/ticketpicture.h"
#include "platform/gui/drawcontext.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>

namespace pv::designer {

using layout::Box;

namespace {

void drawLine(gui::DrawContext &dc, const layout::CanvasView &v, const layout::GuideLine &l)
{
    // Both ends of a guide line are converted from canvas to widget coordinates.
    dc.line(v.widgetFromCanvas(l.from), v.widgetFromCanvas(l.to));
}

void drawBox(gui::DrawContext &dc, const layout::CanvasView &v, const Box &b)
{
    // A rectangle's outline lies on its box's edges.
    const QRect r = v.widgetRectFromCanvas(b);
    // Width and height are reduced by one; for example, a box 10 wide gives a rectangle from x to
    // x + 9.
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
    // Picture controls are disabled at each paint.
    __DISABLEIMAGES();
    // The band's step comes from quarterInchStep on NENDX and APRINTS, which may give none.
    paintBand(dc, layout::quarterInchStep(NENDX, APRINTS));
    // TEXT and PREVIEW show every picture, the background too; SELECT and
    // BACKGROUND those whose controls they show.
    paintPictures(dc, LEDLAY ? PicturesShown::OfShownControls : PicturesShown::All);
    // Previews, seats included, are painted only when neither LEDLAY nor LTEDIT is set.
    if (!LEDLAY && !LTEDIT)
        paintPreviews(dc, true);
    if (LEDLAY)
        paintSelectionFrame(dc);

    // The inset frame and the OLO and OLO1 guides are painted last, so they lie over pictures,
    // previews and the selection frame.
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
    // When greyBand returns nothing, no band is drawn.
    const std::optional<GreyBand> band = greyBand(CFORMAT, NENDX, NTOPY, quarterInch);
    if (!band)
        return;
    QPen pen(greyBandColour());
    pen.setWidth(band->penWidth);
    // Flat caps keep wide band lines from reaching past their end points.
    pen.setCapStyle(Qt::FlatCap);
    dc.setPen(pen);
    for (const layout::GuideLine &l : band->lines)
        drawLine(dc, view(), l);
}

const layout::TicketPicture *DesignerWindow::composedPictures(PicturesShown which)
{
    std::vector<layout::TicketObject> objects;
    std::vector<QString> key;
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        const auto &s = ALAYOUT.slot(n);
        const layout::ControlKind k = kindOf(s.control);
        // Only picture and frame-image slots whose descriptor is in use are composed.
        if (s.descriptor.isFree() || (k != layout::ControlKind::Picture && k != layout::ControlKind::FrameImage))
            continue;
        const bool background = s.descriptor.pictureLayer() == u'B';
        // All takes every such picture. The other choices take shown controls, and
        // OfShownControlsAndBackgrounds also takes hidden Pictures whose layer is 'B'.
        const bool shown = which == PicturesShown::All || !s.control->isHidden()
                           || (which == PicturesShown::OfShownControlsAndBackgrounds && background
                               && k == layout::ControlKind::Picture);
        if (!shown)
            continue;
        // The control's live file name is preferred, with the slot text used when it gives none.
        const QString file = liveText(s.control).value_or(s.text);
        objects.push_back({n, s.descriptor, file});
        // A file changed on disk under the same name is composed afresh.
        const QFileInfo found(drawing::findPictureFile(file));
        // The key holds the slot, descriptor text, file name, size and modification time of each
        // picture; any difference recomposes.
        key.push_back(QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(n)
                          .arg(s.descriptor.text(), file)
                          .arg(found.size())
                          .arg(found.lastModified().toMSecsSinceEpoch()));
    }
    if (objects.empty())
        return nullptr;
    // There are two caches: index 1 for All, index 0 shared by both shown-only choices.
    // Alternating between those two therefore recomposes whenever their keys differ.
    PaintedPictures &cached = m_paintedPictures[which == PicturesShown::All ? 1 : 0];
    if (!cached.ticket || cached.key != key) {
        layout::TicketJobValues job;
        job.designerPreview = true;
        cached.ticket = std::make_unique<layout::TicketPicture>(std::move(objects), QSize(NENDX, NTOPY), job, 1);
        cached.key = std::move(key);
    }
    // The pointer stays valid until a later call rebuilds this cache.
    return cached.ticket.get();
}

void DesignerWindow::paintPictures(gui::DrawContext &dc, PicturesShown which)
{
    if (const layout::TicketPicture *pictures = composedPictures(which))
        paintAsPrinted(dc, *pictures);
    // All has already drawn every picture, so no frame-image pass is needed.
    if (which == PicturesShown::All)
        return;
    // A frame image the mode shows looks like the printed ticket at its
    // place, with every picture beneath it, the background too.
    QRegion frames;
    // The canvas boxes of shown frame images are united into one widget-space region.
    for (const auto &s : ALAYOUT)
        if (kindOf(s.control) == layout::ControlKind::FrameImage && !s.control->isHidden())
            frames += view().widgetRectFromCanvas(s.descriptor.geometry());
    // The full picture set is composed only when a shown frame image exists.
    const layout::TicketPicture *all = frames.isEmpty() ? nullptr : composedPictures(PicturesShown::All);
    if (!all)
        return;
    QPainter *p = dc.painter();
    p->save();
    // Clipping to the frames draws the full set only inside them; restore lifts the clip
    // afterwards.
    p->setClipRegion(frames, Qt::IntersectClip);
    paintAsPrinted(dc, *all);
    p->restore();
}

void DesignerWindow::paintPreviews(gui::DrawContext &dc, bool withSeats)
{
    std::vector<layout::TicketObject> objects;
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        const auto &s = ALAYOUT.slot(n);
        if (!s.control || s.descriptor.isFree())
            continue;
        const layout::ControlKind k = kindOf(s.control);
        // Pictures are left to paintPictures, and seats are included only when withSeats is true.
        if (isPicture(k) || (k == layout::ControlKind::Seat && !withSeats))
            continue;
        objects.push_back({n, s.descriptor, liveText(s.control).value_or(s.text)});
    }
    if (objects.empty())
        return;
    layout::TicketJobValues job;
    job.designerPreview = true;
    // Unlike pictures, previews are composed anew on every paint.
    paintAsPrinted(dc, layout::TicketPicture(std::move(objects), QSize(NENDX, NTOPY), job, 1));
}

void DesignerWindow::paintAsPrinted(gui::DrawContext &dc, const layout::TicketPicture &ticket)
{
    // The canvas is drawn by the ticket picture the printers play, so that
    // it stacks, fills and covers as the print does; only the live texts and
    // files of the controls and the number samples are the canvas's own.
    paintOnTicket(dc, [&ticket](gui::DrawContext &onTicket) { ticket.METASET(onTicket, 1); });
}

void DesignerWindow::paintOnTicket(gui::DrawContext &dc, const std::function<void(gui::DrawContext &)> &draw)
{
    QPainter *p = dc.painter();
    p->save();
    // The ticket draws from its own origin, so the painter is moved to where canvas (0, 0) lies in
    // the widget; restore undoes the move.
    p->translate(ticketOrigin(*this));
    {
        // The inner context is scoped so it ends before the painter is restored.
        gui::DrawContext onTicket(p);
        draw(onTicket);
    }
    p->restore();
}

void DesignerWindow::repaintPicture(const QWidget *control)
{
    canvasWidget()->update(view().widgetRectFromCanvas(boxOf(control)));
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
    // Handles are drawn white-filled over the dashed frame, and absent handles are skipped.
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
        // Only controls whose kind isPicture accepts are touched; __ENABLEIMAGES below reverses
        // this.
        if (isPicture(kindOf(s.control)))
            s.control->setEnabled(false);
    }
}

void DesignerWindow::__ENABLEIMAGES()
{
    for (const auto &s : ALAYOUT) {
        if (isPicture(kindOf(s.control)))
            s.control->setEnabled(true);
    }
}

} // namespace pv::designer
