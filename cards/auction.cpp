// The card designer: opening, captions, stub guide, the card's own field
// commands.
#include "cards/auction.h"

#include "cards/cardgeometry.h"
#include "cards/cardprint.h"
#include "drawing/fieldcontrols.h"
#include "fields/numberfields.h"
#include "layout/layoutrecord.h"

namespace pv::cards {

// Every AUCTION window shares this one value: rememberOpened writes the opened CLAYOUT into it,
// and lastLayout hands it out by reference.
QString CLASTAULAYOUT;

using designer::MenuPreparation;

AUCTION::AUCTION(QWidget *owner, designer::DesignerHost *host, const QString &openId)
    : designer::DesignerWindow(owner, host, openId)
{
    setObjectName(QStringLiteral("AUCTION"));
    POSTINIT(openId, designer::DesignerClass::Auction);
}

QString AUCTION::captionPrefix() const
{
    return layout::cardCaptionPrefix(CFORMAT);
}

QString AUCTION::selectionCaption() const
{
    // The test reads CFORMAT untrimmed. A code starting with "AU4", such as "AU44", gets the
    // bucket-raffle caption, and every other code gets the auction one.
    return isBucketRaffle(CFORMAT) ? QStringLiteral("Select a bucket raffle card")
                                   : QStringLiteral("Select an auction card");
}

MenuPreparation AUCTION::prepareBackground() const
{
    // The background menu is prepared with OUTOFOBJECTS(). The opening menu below passes false in
    // that place, with the same trimmed format.
    return designer::prepareCardBackgroundMenu(OUTOFOBJECTS(), CFORMAT.trimmed());
}

MenuPreparation AUCTION::openingMenu() const
{
    return designer::prepareCardBackgroundMenu(false, CFORMAT.trimmed());
}

std::optional<designer::ReopenRequest> AUCTION::reopenRequest() const
{
    // With no host, the window counts as not quitting.
    return designer::cardReopen(host() ? host()->isQuitting() : false, CFORMAT, NKEY);
}

void AUCTION::rememberOpened()
{
    CLASTAULAYOUT = CLAYOUT;
}

// The flag is not read, so a reload builds the guide exactly as a first opening does.
void AUCTION::buildGuides(bool)
{
    // One guide per card format; a format without one keeps what it had.
    if (const auto g = layout::buildCardStubGuide(CFORMAT.trimmed(), CSTUB, NENDX, NTOPY))
        OLO = g;
}

std::optional<int> AUCTION::quarterInch() const
{
    return layout::quarterInchStep(NENDX, APRINTS);
}

QWidget *AUCTION::NUMBERLOAD(const layout::ObjectDescriptor &d, int slot)
{
    // The base builds the control. Only a TNCONTROL is adjusted, and any other control comes back
    // untouched.
    QWidget *control = DesignerWindow::NUMBERLOAD(d, slot);
    // Cards have no random numbers: the control never shows "RAND".
    if (auto *n = qobject_cast<drawing::TNCONTROL *>(control)) {
        n->LRAND = false;
        // The number boxes show the first number field: a new one shows at once.
        canvasWidget()->update();
    }
    return control;
}

void AUCTION::NUMFONT()
{
    // The slot is read before the base call. A result of 0 means the selection is in no layout
    // slot, and then no repaint is asked for.
    const int before = __GETLAYOUTBYOBJECT(OSELEDIT);
    DesignerWindow::NUMFONT();
    // The number boxes take the first number field's font: paint them anew.
    if (before > 0)
        canvasWidget()->update();
}

void AUCTION::NUMCHANGE()
{
    // Number controls only; any other selection leaves the layout unchanged.
    if (kindOf(OSELEDIT) != layout::ControlKind::Number)
        return;
    changeSelectedField([this](int n, QWidget *control) {
        auto &s = ALAYOUT.slot(n);
        // Only the figures change; the random flag is left as stored.
        s.descriptor.setColumn(74, s.descriptor.column(74) == u'R' ? u'A' : u'R');
        if (auto *c = qobject_cast<drawing::TNCONTROL *>(control))
            c->LROMAN = s.descriptor.isRoman();
        canvasWidget()->update();
        return true;
    });
}

void AUCTION::ADDSTUBTEXTFIELD()
{
    // cardQuarterInch never fails: a card width of 0 or less falls back to 25 pixels.
    const int q = cardQuarterInch(NENDX, APRINTS.ticketWidth());
    const StubTextSize size = stubTextDefaultSize(CFORMAT.trimmed(), NENDX, NTOPY, q);
    const int n = __GETOPENLAYOUTNO();
    // With slot number 0 no field is added, yet LCHANGE below is still set.
    if (n > 0) {
        const std::optional<QPoint> at =
            OADPOINT ? std::optional<QPoint>(QPoint(OADPOINT->x(), view().surfaceYFromCanvas(OADPOINT->y())))
                     : std::nullopt;
        const QPoint origin = newStubTextOrigin(at, size, NENDX, view().surfaceHeight(), LBSBAR);
        const layout::ObjectDescriptor d(newStubTextDescriptor(origin, size));
        QWidget *control = BLOCKRICH(d, n);
        auto &s = ALAYOUT.slot(n);
        s.descriptor = d;
        s.text.clear();
        s.control = control;
        control->setEnabled(false);
        control->show();
        // restack runs after the new control is shown, so the new field takes its place in the
        // stacking order.
        restack();
    }
    LCHANGE = true;
}

int AUCTION::__GETFIRSTNOLAYOUT() const
{
    // Slots are numbered from 1 to kSlotCount, which frees 0 to mean "none".
    for (int n = 1; n <= layout::kSlotCount; ++n)
        if (kindOf(ALAYOUT.slot(n).control) == layout::ControlKind::Number)
            return n;
    return 0;
}

int AUCTION::firstStubTextSlot() const
{
    for (int n = 1; n <= layout::kSlotCount; ++n) {
        const auto &s = ALAYOUT.slot(n);
        // A rich-text field counts as stub text when its descriptor has 'S' in column 79. The
        // lowest such slot wins.
        if (kindOf(s.control) == layout::ControlKind::RichText && s.descriptor.column(79) == u'S')
            return n;
    }
    return 0;
}

QWidget *AUCTION::__GETFIRSTSTUBTEXTOBJECT() const
{
    const int n = firstStubTextSlot();
    return n ? ALAYOUT.slot(n).control.data() : nullptr;
}

bool AUCTION::__ISSTUBTEXTFIELD(const QWidget *control) const
{
    // A control in no slot gives 0 and is never a stub text field.
    const int n = __GETLAYOUTBYOBJECT(control);
    if (n == 0)
        return false;
    const auto &s = ALAYOUT.slot(n);
    return kindOf(s.control) == layout::ControlKind::RichText && s.descriptor.column(79) == u'S';
}

void AUCTION::PRINTIT()
{
    printCards(*this);
    // The number boxes take the prefix just chosen.
    canvasWidget()->update();
}

} // namespace pv::cards
