/*
 * Builds and runs the card print dialog. The constructor lays out the controls and fills in
 * defaults: the adjustments from the designer data, the "No." prefix, start "001" and the caller's
 * quantity. It disables the numbering controls when the layout has no number field. Control events
 * arrive through BUTTONCLICK and LISTBOXSELECT, and choosing the list mode runs NUMBERLIST. Print
 * writes the exported job values (NCARDS, NSTART, LNONO, CPFX) from the controls, then closes only
 * when a usable printer exists, so params() holds what the caller reads afterwards.
 */
#include "printing/auprintdlg.h"

#include "layout/numbering.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "platform/print/printjob.h"
#include "printing/printchecks.h"
#include "printing/numberlistdlg.h"
#include "printing/printcommand.h"
#include "printing/raffleprintdlg.h"


namespace pv::printing {

namespace {

// Width of the quantity text and also the box's maximum length, so the proposed quantity never
// exceeds what the user could type.
constexpr int kQuantityDigits = 3;
// First item of the prefix box; cardPrefix compares the box text to it exactly, before any
// trimming.
const QString kNoPrefix = QStringLiteral("<none>");

} // namespace

CardPrefix cardPrefix(const QString &boxText)
{
    if (boxText == kNoPrefix)
        return {true, QString()};
    return {false, boxText.trimmed() + QLatin1Char(' ')};
}

QString cardQuantityText(qint64 quantity)
{
    return layout::fixedWidthNumber(quantity, kQuantityDigits, false);
}

// Overflow means strictly greater than the limit that layout::overflowLimit derives from the typed
// start text, so the same number typed with leading zeros can give another limit.
bool cardOverflow(const QString &typedStart, qint64 quantity)
{
    return layout::textValue(typedStart) + quantity > layout::overflowLimit(typedStart);
}

AUPRINTDLG::AUPRINTDLG(QWidget *owner, DesignerPrintData &designer, print::PrintingDevice &device, qint64 ncards)
    : PrintDialog(owner, /*modal=*/true), m_designer(designer), m_device(device)
{
    setObjectName(QStringLiteral("AUPrintDlg"));
    // The title follows the designer's format code: codes starting "AU4" are bucket raffle cards.
    setWindowTitle(designer.CFORMAT.startsWith(QLatin1String("AU4")) ? QStringLiteral("Print bucket raffle cards")
                                                                      : QStringLiteral("Print auction cards"));
    setFixedSize(gui::dialogUnits(0, 0, 263, 180).size());
    using gui::dialogUnits;
    using gui::makeControl;
    GROUPBOX1 = makeControl<QGroupBox>(this, "GROUPBOX1", QStringLiteral("Select number sequencing"), dialogUnits(7, 28, 180, 45));
    PUSHBUTTON1 = makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Print"), dialogUnits(194, 40, 53, 12));
    PUSHBUTTON2 = makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Setup"), dialogUnits(194, 67, 53, 13));
    PUSHBUTTON3 = makeControl<QPushButton>(this, "PUSHBUTTON3", QStringLiteral("&Cancel"), dialogUnits(194, 95, 53, 12));
    PUSHBUTTON4 = makeControl<QPushButton>(this, "PUSHBUTTON4", QStringLiteral("&Adjustments"), dialogUnits(194, 123, 53, 12));
    SINGLELINEEDIT1 = makeControl<QLineEdit>(this, "SINGLELINEEDIT1", QString(), dialogUnits(106, 124, 28, 13));
    gui::acceptDigitsOnly(SINGLELINEEDIT1);
    SINGLELINEEDIT1->setMaxLength(kQuantityDigits);
    FIXEDTEXT1 = makeControl<QLabel>(this, "FIXEDTEXT1", QStringLiteral("Number of cards required"), dialogUnits(8, 128, 92, 12));
    FIXEDTEXT2 = makeControl<QLabel>(this, "FIXEDTEXT2", QStringLiteral("Enter starting number"), dialogUnits(8, 110, 97, 12));
    SINGLELINEEDIT2 = makeControl<QLineEdit>(this, "SINGLELINEEDIT2", QString(), dialogUnits(106, 108, 46, 12));
    SINGLELINEEDIT2->setMaxLength(6);
    RADIOBUTTON1 = makeControl<QRadioButton>(this, "RADIOBUTTON1", QStringLiteral("Number consecutively"), dialogUnits(16, 41, 118, 11));
    RADIOBUTTON2 = makeControl<QRadioButton>(this, "RADIOBUTTON2", QStringLiteral("Number for booklets"), dialogUnits(16, 55, 170, 11));
    FIXEDTEXT3 = makeControl<QLabel>(this, "FIXEDTEXT3",
                                     QStringLiteral("If desired, leading zeros should be entered immediately before the "
                                                    "'starting ticket number' (for example, '001')."),
                                     dialogUnits(34, 80, 152, 27));
    FIXEDTEXT3->setWordWrap(true);
    FIXEDTEXT4 = makeControl<QLabel>(this, "FIXEDTEXT4", QStringLiteral("Note:"), dialogUnits(8, 79, 22, 12));
    COMBOBOX1 = new QComboBox(this);
    COMBOBOX1->setObjectName(QStringLiteral("COMBOBOX1"));
    COMBOBOX1->setEditable(true);
    COMBOBOX1->setInsertPolicy(QComboBox::NoInsert);
    COMBOBOX1->setGeometry(dialogUnits(124, 140, 54, 12));
    FIXEDTEXT5 = makeControl<QLabel>(this, "FIXEDTEXT5", QStringLiteral("Prefix to print before each number"), dialogUnits(9, 143, 111, 12));
    COMBOBOX2 = new QComboBox(this);
    COMBOBOX2->setObjectName(QStringLiteral("COMBOBOX2"));
    COMBOBOX2->setGeometry(dialogUnits(88, 10, 164, 12));
    FIXEDTEXT6 = makeControl<QLabel>(this, "FIXEDTEXT6", QStringLiteral("Select print mode"), dialogUnits(13, 12, 65, 13));
    // Keeps the group box beneath the radio buttons and other controls inside its frame so it does
    // not cover them.
    GROUPBOX1->lower();
    // With auto-default off, no button becomes the default one when it takes focus, so Enter in a
    // box does not press Print.
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3, PUSHBUTTON4})
        b->setAutoDefault(false);
    gui::groupFor(GROUPBOX1, {RADIOBUTTON1, RADIOBUTTON2});
    gui::labelFor(FIXEDTEXT1, SINGLELINEEDIT1);
    gui::labelFor(FIXEDTEXT2, SINGLELINEEDIT2);
    gui::labelFor(FIXEDTEXT5, COMBOBOX1);
    gui::labelFor(FIXEDTEXT6, COMBOBOX2);

    NCARDS = ncards;
    // The three adjustments come from the designer's stored print settings, cut to int.
    // Adjustments edits them later.
    NSADJ = int(designer.APRINTS.number(layout::kScaleAdjust));
    NHADJ = int(designer.APRINTS.number(layout::kHorizontalAdjust));
    NVADJ = int(designer.APRINTS.number(layout::kVerticalAdjust));
    RADIOBUTTON1->setChecked(true);
    COMBOBOX1->addItems({kNoPrefix, QStringLiteral("No."), QStringLiteral("# ")});
    // Index 1 is "No.", the default prefix.
    COMBOBOX1->setCurrentIndex(1);
    SINGLELINEEDIT1->setText(cardQuantityText(NCARDS));
    SINGLELINEEDIT2->setText(QStringLiteral("001"));
    SINGLELINEEDIT2->setFocus();
    // Without a number field, only the quantity and the mode box stay editable among the job
    // inputs.
    if (!designer.hasNumberField) {
        for (QWidget *w : std::initializer_list<QWidget *>{RADIOBUTTON1, RADIOBUTTON2, COMBOBOX1, SINGLELINEEDIT2})
            w->setEnabled(false);
    }
    // The item data, not the list position, carries the mode value that modeChosen stores in
    // NPMODE.
    COMBOBOX2->addItem(QStringLiteral("Standard print mode"), 1);
    COMBOBOX2->addItem(QStringLiteral("Print card numbers from list"), 2);
    COMBOBOX2->setCurrentIndex(0);
    wireControls();
}

void AUPRINTDLG::LISTBOXSELECT(gui::ControlEvent &event)
{
    if (event.NAME().toUpper() == QLatin1String("COMBOBOX2"))
        modeChosen(COMBOBOX2->currentIndex());
}

void AUPRINTDLG::modeChosen(int index)
{
    // Stores the mode value from the item data, 1 or 2, before anything else runs.
    NPMODE = COMBOBOX2->itemData(index).toInt();
    if (NPMODE != 2)
        return; // choosing the standard mode enables nothing again
    NUMBERLIST list(this);
    list.SHOW();
    // A cancelled list keeps any list taken earlier. An accepted but empty list clears ATNUMS and
    // falls through to the revert below.
    if (list.RESULT() == 1)
        ATNUMS = list.ATNUMS();
    if (list.RESULT() == 1 && !ATNUMS.isEmpty()) {
        PUSHBUTTON1->setText(QStringLiteral("Print using list"));
        for (QWidget *w : std::initializer_list<QWidget *>{RADIOBUTTON1, RADIOBUTTON2, SINGLELINEEDIT1, SINGLELINEEDIT2})
            w->setEnabled(false);
        return;
    }
    // Blocks the box's signals so that resetting it to standard does not call modeChosen again.
    const QSignalBlocker block(COMBOBOX2);
    COMBOBOX2->setCurrentIndex(0);
    NPMODE = 1;
}

void AUPRINTDLG::proposeQuantity(bool booklets)
{
    // Booklets propose five cards per card of the job. For example, NCARDS 20 proposes "100" and
    // consecutive proposes "20".
    LROW = !booklets;
    SINGLELINEEDIT1->setText(cardQuantityText(booklets ? NCARDS * 5 : NCARDS));
}

void AUPRINTDLG::BUTTONCLICK(gui::ControlEvent &event)
{
    // Control names are compared upper-cased. The radio buttons also arrive here, so a click
    // proposes a new quantity.
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        print_();
    else if (name == QLatin1String("PUSHBUTTON2"))
        runJobSetup(m_device, this);
    else if (name == QLatin1String("PUSHBUTTON3"))
        ENDDIALOG(0);
    else if (name == QLatin1String("PUSHBUTTON4"))
        runAdjustments(this, m_designer, NHADJ, NVADJ, NSADJ);
    else if (name == QLatin1String("RADIOBUTTON1"))
        proposeQuantity(false);
    else if (name == QLatin1String("RADIOBUTTON2"))
        proposeQuantity(true);
}

void AUPRINTDLG::print_()
{
    // The prefix is taken in both modes, before the mode decides the rest.
    const CardPrefix prefix = cardPrefix(COMBOBOX1->currentText());
    LNONO = prefix.LNONO;
    CPFX = prefix.CPFX;
    const auto accept = [this] {
        // Nothing can come out without a printer: say so while Setup is at hand.
        if (!print::hasUsablePrinter(m_device)) {
            tellNoPrinter(this, m_device);
            return;
        }
        closeToPrint();
    };
    // List mode: the quantity is the list length and numbering starts at "1". The device copy
    // count and the overflow question are skipped.
    if (NPMODE == 2) {
        NCARDS = ATNUMS.size();
        NSTART = QStringLiteral("1");
        accept();
        return;
    }
    // The quantity is read back from the box's text, so a quantity edited after a radio click is
    // the one printed.
    NCARDS = layout::textValue(SINGLELINEEDIT1->text());
    NSTART = SINGLELINEEDIT2->text();
    // Forces a single device copy and flags the copies field, then pushes the changed mode to the
    // device.
    print::DevMode &dm = m_device.GETDEVMODE();
    dm.copies = 1;
    dm.fields |= print::DM_COPIES;
    m_device.UPDATEDEVMODE();
    // The question uses a Stop icon. OK prints anyway, while Cancel leaves the dialog open with
    // NCARDS and NSTART already overwritten.
    if (cardOverflow(NSTART, NCARDS)) {
        const Message m = overflowQuestion();
        if (gui::TEXTBOX(this, m.caption, m.text, gui::Buttons::OkCancel, gui::Icon::Stop) == gui::Reply::Ok)
            accept();
        return;
    }
    accept();
}

} // namespace pv::printing
