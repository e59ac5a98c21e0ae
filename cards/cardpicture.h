#pragma once
// The card picture: one auction or bucket-raffle card drawn for one number.
// It is the ticket picture with the card's own order and additions: texts
// and numbers in one pass by stacking order, every layer whatever the print
// mode, and last the card number in every printed number box, or on a
// bucket-raffle card with a stub text field, that text on each of its ten
// stubs.
#include "cards/cardgeometry.h"
#include "layout/ticketpicture.h"

namespace pv::cards {

// What the card printer tells the picture: the prefix chosen in the dialog.
struct CardJobValues
{
    QString NSTART;          // the start number as typed
    bool LNONO = false;      // no prefix at all
    QString CPFX;            // "No. ", "# " or what the user typed, with its blank
    QString dataFolder;
};

class CardPicture : public layout::TicketPicture
{
public:
    // objects: the layout in slot order; cardWidthInches: SUBW.
    CardPicture(const QString &formatCode, std::vector<layout::TicketObject> objects, QSize canvas,
                double cardWidthInches, const CardJobValues &job);

    void drawTicket(gui::DrawContext &dc, qint64 number, QStringView typedStart) const override;
    // The number in every number box of the card, in the style of its first
    // number field; nothing without one. The designer shows its boxes so.
    void drawNumberBoxes(gui::DrawContext &dc, qint64 number, QStringView typedStart) const;

    // METANUMBERBOX: the card number once in every box (top-left corners,
    // card pixels, y down), in the style of that number field.
    void METANUMBERBOX(gui::DrawContext &dc, const layout::TicketObject &numberField,
                       const std::vector<QPoint> &origins, QSize boxSize, qint64 number,
                       QStringView typedStart) const;

    int quarterInch() const { return m_q; }
    // The first stub text field and the first number field in slot order.
    const layout::TicketObject *firstStubText() const;
    const layout::TicketObject *firstNumberField() const;

private:
    QString m_format;
    int m_q;
    CardJobValues m_card;
};

// Cards know no random numbers: the flag some stored layouts carry in
// column 75 is cleared so the card number is always the one printed.
std::vector<layout::TicketObject> cardObjects(std::vector<layout::TicketObject> objects);

} // namespace pv::cards
