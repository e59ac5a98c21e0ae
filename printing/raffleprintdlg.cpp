/*
 * Implements the raffle print dialog. It fills PrintJobParams from the designer's stock values and
 * the caller's NCARDS, then keeps m_params in step with the mode list, the sequencing buttons, the
 * number-list, page-select and adjustments dialogs. Print passes the box texts to checkRafflePrint
 * and copies the results into m_params. Outside list mode it also sets the device to one copy.
 * Then, by verdict, it refuses, asks, selects pages or closes, and it closes only once a usable
 * printer is found. Setup goes through a replaceable runner, so the real printer set-up can be
 * swapped for another function.
 */
#include "printing/raffleprintdlg.h"

#include "platform/gui/dialog.h"
#include "layout/numbering.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "platform/print/printjob.h"
#include "printing/numberlistdlg.h"
#include "printing/pageselectdlg.h"
#include "printing/printadjustdlg.h"
#include "printing/printchecks.h"
#include "printing/printcommand.h"
#include "printing/sheetgeometry.h"


namespace pv::printing {

namespace {

// This is the length limit of both random-pool boxes.
constexpr int kPoolDigits = 6; // the random pool's numbers print in six digits at most

// A maxLength of zero or less leaves the edit's own length limit unchanged.
QLineEdit *digitsEdit(QWidget *parent, const char *name, QRect geometry, int maxLength)
{
    auto *e = gui::makeControl<QLineEdit>(parent, name, QString(), geometry);
    gui::acceptDigitsOnly(e);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A function-local static, so the whole run shares one runner, made on first use. It defaults to
// the platform's printer set-up.
TKPRINTDLG::SetupRunner &setupRunner()
{
    static TKPRINTDLG::SetupRunner runner = [](print::PrintingDevice &device, QWidget *owner) {
        return print::runPrinterSetup(device, owner);
    };
    return runner;
}

} // namespace

// Returns the runner that was in place, so that a caller can restore it later.
TKPRINTDLG::SetupRunner TKPRINTDLG::setSetupRunner(SetupRunner runner)
{
    return std::exchange(setupRunner(), std::move(runner));
}

TKPRINTDLG::TKPRINTDLG(QWidget *owner, DesignerPrintData &designer, print::PrintingDevice &device, qint64 NCARDS)
    : PrintDialog(owner, /*modal=*/true), m_designer(designer), m_device(device)
{
    setObjectName(QStringLiteral("TKPrintDlg"));
    // The caption and the quantity, start and prefix labels all come from raffleTexts, applied to
    // the stock format's description.
    const RaffleTexts texts = raffleTexts(designer.APRINTS.description());
    setWindowTitle(texts.caption);
    setFixedSize(gui::dialogUnits(0, 0, 263, 169).size());

    GROUPBOX1 = gui::makeControl<QGroupBox>(this, "GROUPBOX1", QStringLiteral("Select number sequencing"), gui::dialogUnits(9, 23, 172, 39));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Print"), gui::dialogUnits(194, 32, 54, 12));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Setup"), gui::dialogUnits(194, 51, 54, 13));
    PUSHBUTTON3 = gui::makeControl<QPushButton>(this, "PUSHBUTTON3", QStringLiteral("&Cancel"), gui::dialogUnits(194, 71, 54, 12));
    PUSHBUTTON4 = gui::makeControl<QPushButton>(this, "PUSHBUTTON4", QStringLiteral("&Adjustments"), gui::dialogUnits(194, 91, 54, 12));
    SINGLELINEEDIT1 = digitsEdit(this, "SINGLELINEEDIT1", gui::dialogUnits(128, 113, 28, 13), 4);
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1", texts.quantityLabel, gui::dialogUnits(10, 116, 110, 13));
    FIXEDTEXT2 = gui::makeControl<QLabel>(this, "FIXEDTEXT2", texts.startLabel, gui::dialogUnits(10, 100, 112, 13));
    SINGLELINEEDIT2 = digitsEdit(this, "SINGLELINEEDIT2", gui::dialogUnits(128, 99, 45, 12), 6);
    RADIOBUTTON1 = gui::makeControl<QRadioButton>(this, "RADIOBUTTON1", QStringLiteral("Number consecutively"), gui::dialogUnits(18, 33, 119, 11));
    RADIOBUTTON2 = gui::makeControl<QRadioButton>(this, "RADIOBUTTON2", QStringLiteral("Number for booklets"), gui::dialogUnits(18, 46, 112, 11));
    CHECKBOX1 = gui::makeControl<QCheckBox>(this, "CHECKBOX1", texts.prefixLabel, gui::dialogUnits(10, 150, 145, 11));
    FIXEDTEXT3 = gui::makeControl<QLabel>(this, "FIXEDTEXT3", QStringLiteral("Note:"), gui::dialogUnits(9, 66, 21, 11));
    FIXEDTEXT4 = gui::makeControl<QLabel>(this, "FIXEDTEXT4",
                              QStringLiteral("If desired, leading zeros should be entered immediately before the "
                                             "'starting ticket number' (for example, '001')."),
                              gui::dialogUnits(36, 67, 149, 29));
    FIXEDTEXT4->setWordWrap(true);
    COMBOBOX1 = new QComboBox(this);
    COMBOBOX1->setObjectName(QStringLiteral("COMBOBOX1"));
    COMBOBOX1->setGeometry(gui::dialogUnits(74, 5, 176, 12));
    FIXEDTEXT5 = gui::makeControl<QLabel>(this, "FIXEDTEXT5", QStringLiteral("Select print mode:"), gui::dialogUnits(10, 6, 60, 12));
    SINGLELINEEDIT3 = digitsEdit(this, "SINGLELINEEDIT3", gui::dialogUnits(151, 134, 35, 12), kPoolDigits);
    SINGLELINEEDIT4 = digitsEdit(this, "SINGLELINEEDIT4", gui::dialogUnits(204, 134, 40, 12), kPoolDigits);
    FIXEDTEXT6 = gui::makeControl<QLabel>(this, "FIXEDTEXT6", QStringLiteral("For random numbers, use values between"),
                              gui::dialogUnits(10, 135, 140, 12));
    FIXEDTEXT7 = gui::makeControl<QLabel>(this, "FIXEDTEXT7", QStringLiteral("and"), gui::dialogUnits(188, 136, 16, 12));
    // Keeps the group box below its sibling controls in the stacking order.
    GROUPBOX1->lower();
    // With auto-default off, focus on a button does not make it the dialog's default for Enter.
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3, PUSHBUTTON4})
        b->setAutoDefault(false);
    gui::groupFor(GROUPBOX1, {RADIOBUTTON1, RADIOBUTTON2});
    gui::labelFor(FIXEDTEXT1, SINGLELINEEDIT1);
    gui::labelFor(FIXEDTEXT2, SINGLELINEEDIT2);
    gui::labelFor(FIXEDTEXT5, COMBOBOX1);
    gui::labelFor(FIXEDTEXT6, SINGLELINEEDIT3);
    gui::labelFor(FIXEDTEXT7, SINGLELINEEDIT4);

    // Opening: the mode list, the job values and the boxes.
    for (const ModeEntry &m : raffleModes(designer.hasNumberField))
        COMBOBOX1->addItem(m.text, m.value);
    // NPMODE is set to 1 here directly; it is not read from entry 0's item data, as modeChosen
    // does.
    COMBOBOX1->setCurrentIndex(0);
    m_params.NPMODE = 1;
    m_params.NCARDS = NCARDS;
    // The adjustments start from the stored stock format. runAdjustments can change them for this
    // job only, or store them back when LUPDT is set.
    m_params.NHADJ = int(designer.APRINTS.number(layout::kHorizontalAdjust));
    m_params.NVADJ = int(designer.APRINTS.number(layout::kVerticalAdjust));
    m_params.NSADJ = int(designer.APRINTS.number(layout::kScaleAdjust));
    // LROW true matches RADIOBUTTON1, which is checked below; proposeQuantity sets LROW to false
    // for booklets.
    m_params.LROW = true;
    m_params.LNONO = false;
    RADIOBUTTON1->setChecked(true);
    CHECKBOX1->setChecked(true);
    SINGLELINEEDIT1->setText(quantityBoxText(NCARDS));
    SINGLELINEEDIT2->setText(QStringLiteral("1"));
    SINGLELINEEDIT2->setFocus();
    // Without a number field, the sequencing buttons, the prefix box and the start box start out
    // disabled.
    if (!designer.hasNumberField) {
        for (QWidget *w : std::initializer_list<QWidget *>{RADIOBUTTON1, RADIOBUTTON2, CHECKBOX1, SINGLELINEEDIT2})
            w->setEnabled(false);
    }
    // The random range starts as 1..NCARDS, e.g. 1 to 500 for 500 cards. Without a random field,
    // both boxes are disabled.
    if (designer.hasRandomField) {
        SINGLELINEEDIT3->setText(QStringLiteral("1"));
        SINGLELINEEDIT4->setText(QString::number(NCARDS));
    } else {
        SINGLELINEEDIT3->setEnabled(false);
        SINGLELINEEDIT4->setEnabled(false);
    }
    wireControls();
}

// RESULT is read at call time, so once the dialog has ended it is 1 after Print and 0 after
// Cancel.
PrintJobParams TKPRINTDLG::params() const
{
    PrintJobParams p = m_params;
    p.RESULT = RESULT();
    return p;
}

void TKPRINTDLG::LISTBOXSELECT(gui::ControlEvent &event)
{
    if (event.NAME().toUpper() == QLatin1String("COMBOBOX1"))
        modeChosen(COMBOBOX1->currentIndex());
}

// numbered is false only for mode 2, which disables the numbering controls; every other mode
// enables them. Choosing mode 5 opens the number list at once.
void TKPRINTDLG::modeChosen(int index)
{
    m_params.NPMODE = COMBOBOX1->itemData(index).toInt();
    const bool numbered = m_params.NPMODE != 2;
    for (QWidget *w : std::initializer_list<QWidget *>{RADIOBUTTON1, RADIOBUTTON2, CHECKBOX1, SINGLELINEEDIT2})
        w->setEnabled(numbered);
    if (m_params.NPMODE == 5)
        takeNumberList();
}

// Mode 5 is kept only for an accepted list that holds at least one QStringList entry. A cancel, or
// an empty list, puts the combo back on entry 0 and NPMODE back to 1. After a cancel, ATNUMS keeps
// whatever it held before.
void TKPRINTDLG::takeNumberList()
{
    NUMBERLIST list(this);
    list.SHOW();
    if (list.RESULT() == 1)
        m_params.ATNUMS = list.ATNUMS();
    const auto *entries = std::get_if<QStringList>(&m_params.ATNUMS);
    if (list.RESULT() != 1 || !entries || entries->isEmpty()) {
        // Without a number list there is nothing to print from a list.
        COMBOBOX1->setCurrentIndex(0);
        m_params.NPMODE = 1;
        return;
    }
    // With a list, the quantity, start and random boxes are disabled. print_ still passes the
    // list's size as listEntries.
    PUSHBUTTON1->setText(QStringLiteral("Print using list"));
    for (QWidget *w : std::initializer_list<QWidget *>{RADIOBUTTON1, RADIOBUTTON2, SINGLELINEEDIT1, SINGLELINEEDIT2,
                                                       SINGLELINEEDIT3, SINGLELINEEDIT4})
        w->setEnabled(false);
}

// Rebuilds ATNUMS as a number map from NCARDS, NSTART, LROW and the stock's positions per sheet,
// which replaces any number list held there. PAGESELECT opens on the current NSITEM and NPAGES.
// Only an accepted dialog changes them, and the return value says whether it was accepted.
bool TKPRINTDLG::selectPages()
{
    // The map of the whole job as it printed: a sixteen-position sheet is
    // recalculated with all of its positions.
    m_params.ATNUMS = NUMMAP(m_params.NCARDS, m_params.NSTART, m_params.LROW,
                             positionsPerSheet(int(m_designer.APRINTS.number(layout::kTicketsPerSheet)),
                                               m_designer.CFORMAT));
    PAGESELECT pages(this, m_params.NSTART, m_params.NCARDS, std::get<NumberMap>(m_params.ATNUMS),
                     PageRange{m_params.NSITEM, m_params.NPAGES});
    // Any result other than 1 keeps the earlier range, and print_ then leaves the dialog open.
    if (pages.SHOW() != 1)
        return false;
    m_params.NSITEM = pages.range().NSITEM;
    m_params.NPAGES = pages.range().NPAGES;
    return true;
}

// The proposal is computed from m_params.NCARDS. That is the opening count, or the last count
// Print read, not the text currently in the box.
void TKPRINTDLG::proposeQuantity(bool booklets)
{
    m_params.LROW = !booklets;
    SINGLELINEEDIT1->setText(quantityBoxText(proposedQuantity(m_params.NCARDS, booklets)));
}

void TKPRINTDLG::BUTTONCLICK(gui::ControlEvent &event)
{
    // Controls are told apart by object name, compared in upper case. Clicks on the radio buttons
    // arrive here as well.
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        print_();
    else if (name == QLatin1String("PUSHBUTTON2"))
        setup();
    else if (name == QLatin1String("PUSHBUTTON3"))
        ENDDIALOG(0);
    else if (name == QLatin1String("PUSHBUTTON4"))
        adjustments();
    else if (name == QLatin1String("RADIOBUTTON1"))
        proposeQuantity(false);
    else if (name == QLatin1String("RADIOBUTTON2"))
        proposeQuantity(true);
}

// The runner may be empty after setSetupRunner is given an empty function. The device's DevMode is
// refreshed either way.
void runJobSetup(print::PrintingDevice &device, QWidget *owner)
{
    if (setupRunner())
        setupRunner()(device, owner);
    // What the user chose there stays on the device for this job.
    print::refreshDevMode(device);
}

// Changes the caller's three adjustments in place, and only when the dialog is accepted. Only with
// LUPDT set are they written into APRINTS and stored through UPFORMAT, and the store happens only
// when the designer supplied UPFORMAT.
void runAdjustments(QWidget *owner, DesignerPrintData &designer, int &NHADJ, int &NVADJ, int &NSADJ)
{
    PRINTADJUST dlg(owner, NHADJ, NVADJ, NSADJ, designer.APRINTS.description());
    dlg.SHOW();
    if (dlg.RESULT() != 1)
        return;
    NSADJ = dlg.NADJS;
    NHADJ = dlg.NADJH;
    NVADJ = dlg.NADJV;
    if (dlg.LUPDT) {
        designer.APRINTS.set(layout::kScaleAdjust, NSADJ);
        designer.APRINTS.set(layout::kHorizontalAdjust, NHADJ);
        designer.APRINTS.set(layout::kVerticalAdjust, NVADJ);
        if (designer.UPFORMAT)
            designer.UPFORMAT();
    }
}

void TKPRINTDLG::setup()
{
    runJobSetup(m_device, this);
}

void TKPRINTDLG::adjustments()
{
    runAdjustments(this, m_designer, m_params.NHADJ, m_params.NVADJ, m_params.NSADJ);
}

void TKPRINTDLG::print_()
{
    RaffleInput input;
    input.quantityText = SINGLELINEEDIT1->text();
    input.startText = SINGLELINEEDIT2->text();
    input.prefixChecked = CHECKBOX1->isChecked();
    input.mode = m_params.NPMODE;
    // In list mode the random range is not checked, even when the layout has a random field.
    input.hasRandomField = m_designer.hasRandomField && m_params.NPMODE != 5;
    input.poolFirstText = SINGLELINEEDIT3->text();
    input.poolSecondText = SINGLELINEEDIT4->text();
    // listEntries counts only a QStringList held in ATNUMS. A number map left there by selectPages
    // contributes no count.
    if (const auto *list = std::get_if<QStringList>(&m_params.ATNUMS))
        input.listEntries = list->size();
    const RaffleCheck check = checkRafflePrint(input);
    // The checked values reach m_params before the verdict is acted on. A refused or cancelled
    // Print therefore still leaves them there, and selectPages works from them.
    m_params.NCARDS = check.NCARDS;
    m_params.NSTART = check.NSTART;
    m_params.LNONO = check.LNONO;
    // The pool range is replaced only when the check read it; otherwise the earlier values stay.
    if (check.poolRead) {
        m_params.NPOOLFROM = check.NPOOLFROM;
        m_params.NPOOLTO = check.NPOOLTO;
    }
    // Outside list mode the device prints one copy. The copies field is flagged so that
    // UPDATEDEVMODE applies it.
    if (m_params.NPMODE != 5) {
        print::DevMode &dm = m_device.GETDEVMODE();
        dm.copies = 1;
        dm.fields |= print::DM_COPIES;
        m_device.UPDATEDEVMODE();
    }
    // Nothing can come out without a printer: say so while Setup is at hand.
    const auto printerReady = [this] {
        if (print::hasUsablePrinter(m_device))
            return true;
        tellNoPrinter(this, m_device);
        return false;
    };
    // accept is the shared way to close: the printer is checked first, then closeToPrint runs, and
    // its gate may still keep the dialog open.
    const auto accept = [this, &printerReady] {
        if (printerReady())
            closeToPrint();
    };
    switch (check.verdict) {
    // The check's message is shown and the dialog stays open with the typed values.
    case RaffleVerdict::Refuse:
        gui::WARNINGBOX(this, check.message.caption, check.message.text);
        return;
    // Ok on the Stop box accepts the overflow and goes on as in the Print case; Cancel stays in
    // the dialog.
    case RaffleVerdict::AskOverflow:
        if (gui::TEXTBOX(this, check.message.caption, check.message.text, gui::Buttons::OkCancel, gui::Icon::Stop)
            == gui::Reply::Ok)
            accept();
        return;
    case RaffleVerdict::SelectPages:
        // Asked before the pages, so that a chosen range is not lost to it.
        if (printerReady() && selectPages())
            closeToPrint();
        return;
    case RaffleVerdict::Print:
        accept();
        return;
    }
}

} // namespace pv::printing
