// The card canvas: card border, stub guide, card grid, the pictures of each
// mode, then the number boxes or the stub text copies, the previews, the
// selection frame, and the stub guide once more on top of everything.
#include "cards/auction.h"

#include "cards/cardgeometry.h"
#include "designer/modes.h"
#include "drawing/fontdesc.h"
#include "drawing/fonts.h"
#include "platform/gui/drawcontext.h"

namespace pv::cards {

void AUCTION::paintCanvas(gui::DrawContext &dc)
{
    __DISABLEIMAGES();
    const std::optional<int> q = quarterInch();
    paintBand(dc, q);
    if (OLO)
        paintDotted(dc, *OLO);
    const std::optional<CanvasGrid> grid = canvasGrid(CFORMAT.trimmed(), NENDX, NTOPY, q);
    if (grid)
        for (const layout::GuideLine &l : grid->lines)
            paintDotted(dc, l);

    // SELECT mode is told from BACKGROUND mode by the background button.
    const bool selectMode =
        LEDLAY && (host() ? host()->isToolbarItemEnabled(designer::cmd::BackgroundMode) : NMODE != 3);
    // Its SELECT mode shows the backgrounds too, their controls hidden.
    paintPictures(dc, !LEDLAY     ? PicturesShown::All
                      : selectMode ? PicturesShown::OfShownControlsAndBackgrounds
                                   : PicturesShown::OfShownControls);

    if (grid) {
        if (const int n = firstStubTextSlot()) {
            // An auction card with a stub text shows neither boxes nor copies.
            if (isBucketRaffle(CFORMAT.trimmed())) {
                QWidget *stub = ALAYOUT.slot(n).control;
                const layout::Box box = boxOf(stub);
                std::vector<layout::Box> copies;
                for (const QPoint &at : canvasStubCopies(NENDX, NTOPY, *q, *grid))
                    copies.push_back({at.x(), at.y(), box.width, box.height});
                RICHSHOW(dc, stub, copies);
            }
        } else {
            paintNumberBoxes(dc);
        }
    }

    if (!LEDLAY && !LTEDIT)
        paintPreviews(dc, false);
    if (LEDLAY)
        paintSelectionFrame(dc);
    if (OLO)
        paintDotted(dc, *OLO);
}

void AUCTION::paintNumberBoxes(gui::DrawContext &dc)
{
    const int n = __GETFIRSTNOLAYOUT();
    if (n == 0)
        return;
    const std::optional<CanvasGrid> grid = canvasGrid(CFORMAT.trimmed(), NENDX, NTOPY, quarterInch());
    if (!grid)
        return;
    const CanvasBoxes boxes = canvasNumberBoxes(CFORMAT.trimmed(), NENDX, NTOPY, *grid);
    const layout::ObjectDescriptor &d = ALAYOUT.slot(n).descriptor;
    for (const QPoint &o : boxes.origins)
        NUMBERBOX(dc, d, o, boxes.cell, boxes.painter == BoxPainter::Rotated);
}

void AUCTION::NUMBERBOX(gui::DrawContext &dc, const layout::ObjectDescriptor &d, QPoint origin, QSize cell,
                        bool rotated)
{
    const QString sample = d.isRoman() ? QStringLiteral("MM") : QStringLiteral("No. 000001");
    const bool fromBottom = d.column(73) == u'L';
    // The surface runs y down: text reading upward turns by 900 here.
    const int angle = !rotated ? 0 : fromBottom ? 900 : 2700;
    const gui::LogFont previous = dc.font();
    dc.selectFont(drawing::ROTFONT(d.head(), angle, dc.LOGPIXELSY()));
    const drawing::FontDesc fd = drawing::FontDesc::parse(d.head());
    dc.setTextColor(QColor(fd.red & 0xFF, fd.green & 0xFF, fd.blue & 0xFF));
    dc.setBkMode(gui::BkMode::Transparent);
    const int tl = drawing::GETTXLEN(&dc, sample);
    const int th = drawing::GETTXHGT(&dc, sample);
    const int X = origin.x(), Y = origin.y(), W = cell.width(), H = cell.height();
    QPoint start; // canvas point where the text begins
    if (!rotated)
        start = QPoint(X + W / 2 - tl / 2, Y + H - H / 2 + th / 2);
    else if (fromBottom)
        start = QPoint(X + (W - th) / 2, Y + (H - tl) / 2);
    else
        start = QPoint(X + W - (W - th) / 2, Y + (H - tl) / 2 + tl);
    const QPoint at = view().widgetFromCanvas(start);
    dc.textOut(at.x(), at.y(), sample);
    dc.selectFont(previous);
    dc.setTextColor(Qt::black);
}

} // namespace pv::cards
