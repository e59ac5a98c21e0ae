// The card canvas: card border, stub guide, card grid, the pictures of each
// mode, then the number boxes or the stub text copies, the previews, the
// selection frame, and the stub guide once more on top of everything.
#include "cards/auction.h"

#include "cards/cardgeometry.h"
#include "cards/cardpicture.h"
#include "designer/modes.h"
#include "layout/numbering.h"
#include "platform/gui/drawcontext.h"

namespace pv::cards {

namespace {
constexpr qint64 kRomanSample = 2000; // "MM"
}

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

    if (const int n = firstStubTextSlot()) {
        // An auction card with a stub text shows neither boxes nor copies.
        if (grid && isBucketRaffle(CFORMAT.trimmed())) {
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
    const auto &s = ALAYOUT.slot(n);
    CardJobValues job;
    job.LNONO = lastPrefix.LNONO;
    job.CPFX = lastPrefix.CPFX;
    // The boxes drawn as the print draws them, with the number the print
    // starts at, so that a number too wide for its box shows before it is
    // printed and one that fits is not shown running into its neighbours.
    const CardPicture card(CFORMAT, {{n, s.descriptor, s.text}}, QSize(NENDX, NTOPY), APRINTS.ticketWidth(), job);
    const bool roman = s.descriptor.isRoman();
    paintOnTicket(dc, [&](gui::DrawContext &onTicket) {
        card.drawNumberBoxes(onTicket, roman ? kRomanSample : layout::textValue(lastStart), lastStart);
    });
}

} // namespace pv::cards
