/*
 * Draws one auction or bucket-raffle card per call on top of the shared ticket picture. The
 * constructor passes the layout through cardObjects and the job values through ticketValues to the
 * TicketPicture base. It keeps the trimmed format code, the quarter-inch step and the job values
 * for the card's own drawing. drawTicket paints the picture layer, the text and number fields,
 * then the rich-text fields, and last either the stub copies or the number boxes. drawNumberBoxes
 * is also called on its own by the designer canvas.
 */
#include "cards/cardpicture.h"

#include "drawing/fonts.h"
#include "layout/numbering.h"
#include "platform/gui/drawcontext.h"

namespace pv::cards {

using layout::ObjectKind;
using layout::TicketObject;

namespace {

layout::TicketJobValues ticketValues(const CardJobValues &job)
{
    // Only these four values reach the base; everything else keeps the TicketJobValues defaults.
    layout::TicketJobValues v;
    v.NSTART = job.NSTART;
    v.LNONO = job.LNONO;
    v.prefix = job.CPFX;
    v.dataFolder = job.dataFolder;
    return v;
}

} // namespace

std::vector<TicketObject> cardObjects(std::vector<TicketObject> objects)
{
    for (TicketObject &o : objects) {
        // Only number fields reporting a random flag are changed; every other object passes as it
        // came.
        if (o.descriptor.kind() == ObjectKind::Number && o.descriptor.isRandom())
            o.descriptor.setColumn(75, u'0');
    }
    return objects;
}

CardPicture::CardPicture(const QString &formatCode, std::vector<TicketObject> objects, QSize canvas,
                         double cardWidthInches, const CardJobValues &job)
    : layout::TicketPicture(cardObjects(std::move(objects)), canvas, ticketValues(job)),
      m_format(formatCode.trimmed()), m_q(cardQuarterInch(canvas.width(), cardWidthInches)), m_card(job)
{
}

const TicketObject *CardPicture::firstStubText() const
{
    for (const TicketObject &o : objects())
        if (o.descriptor.isStubText())
            return &o;
    return nullptr;
}

const TicketObject *CardPicture::firstNumberField() const
{
    for (const TicketObject &o : objects())
        if (o.descriptor.kind() == ObjectKind::Number)
            return &o;
    return nullptr;
}

void CardPicture::drawTicket(gui::DrawContext &dc, qint64 number, QStringView typedStart) const
{
    if (!dc.isActive())
        return;
    drawPictureLayer(dc);
    // One pass from slot 42 down, so a text and a number cover each other in
    // stacking order.
    const std::vector<TicketObject> &all = objects();
    // Walking from the back means lower slots are drawn last and end up on top.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->descriptor.kind() == ObjectKind::Text)
            METADESC(dc, *it);
        else if (it->descriptor.kind() == ObjectKind::Number)
            METANUMBER(dc, *it, number, typedStart);
    }
    // Rich-text fields follow in forward slot order, over every text and number field.
    for (const TicketObject &o : all)
        if (o.descriptor.kind() == ObjectKind::RichText)
            METARICH(dc, o);

    const QSize canvas = this->canvas();
    // Only the first stub text field is copied; any later ones print only at their own places.
    if (const TicketObject *stub = firstStubText()) {
        if (!isBucketRaffle(m_format))
            return; // an auction card with a stub text shows no boxes
        for (const QPoint &at : printedStubCopies(canvas.width(), canvas.height(), m_q)) {
            // Each copy keeps the field's width and height and takes only a new x and y.
            TicketObject copy = *stub;
            layout::Box box = copy.descriptor.geometry();
            box.x = at.x();
            box.y = at.y();
            copy.descriptor.setGeometry(box, layout::Padding::Blanks);
            METARICH(dc, copy);
        }
        // A bucket-raffle card with a stub text never draws number boxes.
        return;
    }
    drawNumberBoxes(dc, number, typedStart);
}

void CardPicture::drawNumberBoxes(gui::DrawContext &dc, qint64 number, QStringView typedStart) const
{
    const TicketObject *field = firstNumberField();
    if (!field)
        return;
    const QSize canvas = this->canvas();
    const PrintedBoxes boxes = printedNumberBoxes(m_format, canvas.width(), canvas.height(), m_q);
    // Drawn one box at a time, the font is selected and the text measured again for every box.
    // Otherwise a single call measures once for all origins.
    if (boxes.oneByOne) {
        for (const QPoint &o : boxes.origins)
            METANUMBERBOX(dc, *field, {o}, boxes.size, number, typedStart);
    } else {
        METANUMBERBOX(dc, *field, boxes.origins, boxes.size, number, typedStart);
    }
}

void CardPicture::METANUMBERBOX(gui::DrawContext &dc, const TicketObject &field, const std::vector<QPoint> &origins,
                                QSize boxSize, qint64 number, QStringView typedStart) const
{
    const layout::ObjectDescriptor &d = field.descriptor;
    if (d.kind() != ObjectKind::Number)
        return;
    const QString text = cardNumberText(d.isRoman(), number, typedStart, m_card.LNONO, m_card.CPFX);
    const QChar rotation = d.column(73);
    // 'L' and 'R' in column 73 give the angles 900 and 2700 handed to ROTFONT; any other character
    // draws upright.
    const int angle = rotation == u'L' ? 900 : rotation == u'R' ? 2700 : 0;
    const gui::LogFont previous = dc.font();
    dc.selectFont(drawing::ROTFONT(d.head(), angle, gui::SCREEN_DPI));
    dc.setTextColor(d.colourValue().value_or(QColor(Qt::black)));
    // Each text cell covers what lies beneath it.
    dc.setBkMode(gui::BkMode::Opaque);
    // Both measures are taken with the rotated font already selected.
    const int tl = drawing::GETTXLEN(&dc, text);
    const int th = drawing::GETTXHGT(&dc, text);
    const int W = boxSize.width(), H = boxSize.height();
    for (const QPoint &o : origins) {
        if (angle == 900) // rises from the bottom of its rectangle
            dc.textOut(o.x() + (W - th) / 2, o.y() + H / 2 + tl / 2, text);
        else if (angle == 2700) // descends from the top, glyph tops on the right edge
            dc.textOut(o.x() + W - (W - th) / 2, o.y() + (H - tl) / 2, text);
        else // upright: its bottom on the box's middle line
            dc.textOut(o.x() + (W - tl) / 2, o.y() + H / 2 - th, text);
    }
    // The previous font comes back, but the text colour is set to black rather than restored.
    dc.selectFont(previous);
    dc.setTextColor(Qt::black);
}

} // namespace pv::cards
