// The card canvas: card border, stub guide, card grid, the pictures of each
// mode, then the number boxes or the stub text copies, the previews, the
// selection frame, and the stub guide once more on top of everything.
#include "cards/auction.h"

#include "cards/cardgeometry.h"
#include "designer/modes.h"
#include "drawing/fontdesc.h"
#include "drawing/fonts.h"
#include "drawing/picturecontrols.h"
#include "drawing/pictures.h"
#include "platform/gui/drawcontext.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace pv::cards {

using layout::ControlKind;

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
    if (selectMode)
        paintBackgroundPictures(dc);
    else if (!LEDLAY)
        paintPictures(dc);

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

void AUCTION::paintBackgroundPictures(gui::DrawContext &dc)
{
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        const auto &s = ALAYOUT.slot(n);
        if (kindOf(s.control) != ControlKind::Picture || s.descriptor.column(72) != u'B')
            continue;
        QString file = liveText(s.control).value_or(QString()).trimmed();
        if (!file.isEmpty() && !QFileInfo(file).isFile())
            file = QDir(drawing::pictureFolder()).filePath(QFileInfo(QString(file).replace(u'\\', u'/')).fileName());
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        s.control->hide();
        const layout::Box b = boxOf(s.control);
        QSize size(b.width, b.height + 2);
        if (s.descriptor.isFitted())
            size = drawing::fitSize(QSize(b.width, b.height), QImageReader(file).size());
        const QPoint top = view().widgetFromCanvas(QPoint(b.x + 1, b.y + b.height - 1));
        drawing::_STRETCHDIBA(dc, top.x(), top.y(), size.width(), size.height(), file,
                              s.descriptor.pictureRotation());
    }
}

} // namespace pv::cards
