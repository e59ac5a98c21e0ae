#pragma once
// The card designer AUCTION: the designer window on auction-card and
// bucket-raffle-card stock. It stands on the designers' shared base and
// varies only what cards do differently: the card stub guide and captions,
// the card grid with its number boxes and stub text copies on the canvas,
// the stub text field, numbers without random numbering, and card printing.
#include "designer/tickets.h"
#include "printing/auprintdlg.h"

namespace pv::cards {

// The name of the card layout opened last; the next card layout selection
// preselects it.
extern QString CLASTAULAYOUT;

class AUCTION : public designer::DesignerWindow
{
    Q_OBJECT
public:
    // AUCTION{main window, NIL, NIL, open id}: runs the opening at once.
    AUCTION(QWidget *owner, designer::DesignerHost *host, const QString &openId);

    void paintCanvas(gui::DrawContext &dc) override;
    QWidget *NUMBERLOAD(const layout::ObjectDescriptor &d, int slot) override;
    Q_INVOKABLE void NUMFONT() override;
    Q_INVOKABLE void NUMCHANGE() override;
    Q_INVOKABLE void ADDSTUBTEXTFIELD() override;
    Q_INVOKABLE void PRINTIT() override;

    // The slot of the first number field, 0 when there is none.
    int __GETFIRSTNOLAYOUT() const;
    // The control of the first stub text field in slot order, or none.
    QWidget *__GETFIRSTSTUBTEXTOBJECT() const;
    bool __ISSTUBTEXTFIELD(const QWidget *control) const;

    // The quarter-inch step of the canvas; none for a card width of 0 or less.
    std::optional<int> quarterInch() const;

    // The prefix chosen at the card print dialog's last Print, and the start
    // number typed for its last numbered job (until then the dialog's own
    // "No. " and "001"): the number boxes show that first card's number, as
    // it will print.
    printing::CardPrefix lastPrefix{false, QStringLiteral("No. ")};
    QString lastStart = QStringLiteral("001");

protected:
    QString captionPrefix() const override;
    QString openingCaption() const override { return QStringLiteral("Auction Card - "); }
    QString selectionCaption() const override;
    QString saveCaption() const override { return QStringLiteral("Save this Ticket layout"); }
    QString &lastLayout() const override { return CLASTAULAYOUT; }
    designer::MenuKind backgroundMenu() const override { return designer::MenuKind::CardBackground; }
    layout::FieldPasses fieldPasses() const override { return layout::FieldPasses::Together; }
    designer::MenuPreparation prepareBackground() const override;
    designer::MenuPreparation openingMenu() const override;
    std::optional<designer::ReopenRequest> reopenRequest() const override;
    void rememberOpened() override;
    bool framesWithHandles(const QWidget *control) const override { return !__ISSTUBTEXTFIELD(control); }
    void buildGuides(bool forReload) override;

private:
    int firstStubTextSlot() const;
    void paintNumberBoxes(gui::DrawContext &dc);
};

} // namespace pv::cards
