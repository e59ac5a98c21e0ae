/*
 * Runs the theater print dialog. It reads seating.dbf from the data folder to fill the theater
 * box, lists the chosen theater's seating blocks, and keeps the print mode and adjustments in
 * m_params. Print turns the selected rows into a seat list and checks for a usable printer. Only
 * then does it store the blocks in ABLOCKS and the seat count in NCARDS and close to print; each
 * refusal shows a warning and leaves the dialog open. The list rows and m_rowBlocks are filled
 * together, so row i stands for block i.
 */
#include "printing/theaterprintdlg.h"

#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "platform/print/printjob.h"
#include "printing/printcommand.h"
#include "printing/raffleprintdlg.h"
#include "seating/seatlist.h"

#include <QDir>
#include <QHeaderView>

#include <set>

namespace pv::printing {

namespace {

seating::SEATING openSeating(const QString &folder)
{
    seating::OpenArgs at;
    // An empty folder means the current directory; the table opens read only because the dialog
    // only lists blocks.
    at.file = QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(QStringLiteral("seating.dbf"));
    at.readOnly = true;
    return seating::SEATING(at);
}

QString oddEvenText(const QString &code)
{
    return code.trimmed();
}

} // namespace

std::vector<std::pair<QString, int>> TTPRINTDLG::theaterModes()
{
    // The box shows the modes in this order. Each item's data is its NPMODE value, so the third
    // entry selects mode 2.
    return {{QStringLiteral("Standard print mode"), 1},
            {QStringLiteral("Print sections, rows and seat numbers only"), 3},
            {QStringLiteral("Print text and images only"), 2}};
}

TTPRINTDLG::TTPRINTDLG(QWidget *owner, DesignerPrintData &designer, print::PrintingDevice &device, qint64 NCARDS,
                       const QString &folder)
    : PrintDialog(owner, /*modal=*/true), m_designer(designer), m_device(device), m_folder(folder)
{
    setObjectName(QStringLiteral("TTPrintDlg"));
    setWindowTitle(QStringLiteral("Print theater tickets"));
    setFixedSize(gui::dialogUnits(0, 0, 456, 210).size());

    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1", QStringLiteral("Select all seating blocks for this print job:"),
                                          gui::dialogUnits(12, 44, 200, 11));
    FIXEDTEXT2 = gui::makeControl<QLabel>(this, "FIXEDTEXT2", QStringLiteral("Select theater:"), gui::dialogUnits(8, 27, 62, 11));
    LISTVIEW1 = new QTreeWidget(this);
    LISTVIEW1->setObjectName(QStringLiteral("LISTVIEW1"));
    LISTVIEW1->setGeometry(gui::dialogUnits(12, 57, 434, 121));
    LISTVIEW1->setRootIsDecorated(false);
    LISTVIEW1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LISTVIEW1->setSelectionBehavior(QAbstractItemView::SelectRows);
    LISTVIEW1->setAllColumnsShowFocus(true);
    LISTVIEW1->header()->setSectionsMovable(true);
    COMBOBOX1 = new QComboBox(this);
    COMBOBOX1->setObjectName(QStringLiteral("COMBOBOX1"));
    COMBOBOX1->setGeometry(gui::dialogUnits(72, 25, 154, 12));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Print"), gui::dialogUnits(60, 187, 53, 13));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Setup"), gui::dialogUnits(152, 187, 53, 13));
    PUSHBUTTON3 = gui::makeControl<QPushButton>(this, "PUSHBUTTON3", QStringLiteral("&Cancel"), gui::dialogUnits(248, 187, 54, 13));
    PUSHBUTTON4 = gui::makeControl<QPushButton>(this, "PUSHBUTTON4", QStringLiteral("&Adjustments"), gui::dialogUnits(339, 187, 53, 13));
    COMBOBOX2 = new QComboBox(this);
    COMBOBOX2->setObjectName(QStringLiteral("COMBOBOX2"));
    COMBOBOX2->setGeometry(gui::dialogUnits(72, 5, 175, 12));
    FIXEDTEXT3 = gui::makeControl<QLabel>(this, "FIXEDTEXT3", QStringLiteral("Select print mode:"), gui::dialogUnits(8, 7, 62, 11));
    // With auto-default off, Enter does not press whichever button last had focus.
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3, PUSHBUTTON4})
        b->setAutoDefault(false);
    gui::labelFor(FIXEDTEXT2, COMBOBOX1);
    gui::labelFor(FIXEDTEXT3, COMBOBOX2);

    // Column widths in characters of the dialog font.
    const struct
    {
        const char *caption;
        int chars;
    } columns[] = {{"SECTION BLOCK", 25}, {"FIRSTROW", 8}, {"LASTROW", 8}, {"FIRSTSEAT", 9},
                   {"LASTSEAT", 8}, {"Odd/Even/Both", 12}, {"Use Row I", 9}};
    QStringList captions;
    for (const auto &c : columns)
        captions << QString::fromLatin1(c.caption);
    LISTVIEW1->setHeaderLabels(captions);
    const int charWidth = LISTVIEW1->fontMetrics().averageCharWidth();
    // Each column is the wider of its character count and its caption plus two characters. At 6
    // pixels a character, 8 characters give 48, so a 55-pixel caption widens the column to 67.
    for (int i = 0; i < int(std::size(columns)); ++i)
        LISTVIEW1->setColumnWidth(i, qMax(columns[i].chars * charWidth,
                                          LISTVIEW1->fontMetrics().horizontalAdvance(captions[i]) + 2 * charWidth));

    m_params.NCARDS = NCARDS;
    m_params.NSTART.clear();
    // The adjustments start from the values stored with the stock format.
    m_params.NSADJ = int(designer.APRINTS.number(layout::kScaleAdjust));
    m_params.NHADJ = int(designer.APRINTS.number(layout::kHorizontalAdjust));
    m_params.NVADJ = int(designer.APRINTS.number(layout::kVerticalAdjust));
    m_params.LNONO = true;
    m_params.LROW = true;

    fillTheaters();
    for (const auto &[text, value] : theaterModes())
        COMBOBOX2->addItem(text, value);
    COMBOBOX2->setCurrentIndex(0);
    // Matches the data of the first mode item, selected just above.
    m_params.NPMODE = 1;
    wireControls();
}

void TTPRINTDLG::fillTheaters()
{
    // The table holds one record per block, so a theater repeats; the set keeps one of each.
    std::set<QString> names; // each theater once, in ascending order
    {
        // The inner braces end the table's lifetime before the theater box is filled.
        seating::SEATING table = openSeating(m_folder);
        if (table.STATUS().isEmpty())
            for (table.GOTOP(); !table.EOF_(); table.SKIP(1))
                names.insert(table.THEATER());
    }
    for (const QString &n : names)
        COMBOBOX1->addItem(n.trimmed(), n);
    // With no theaters, or a table that does not open, the box stays empty and so does the block
    // list.
    if (COMBOBOX1->count() > 0) {
        COMBOBOX1->setCurrentIndex(0);
        showTheater(COMBOBOX1->itemData(0).toString());
    }
}

void TTPRINTDLG::showTheater(const QString &theater)
{
    if (theater.isEmpty())
        return; // the list keeps its rows
    LISTVIEW1->clear();
    m_rowBlocks.clear();
    seating::SEATING table = openSeating(m_folder);
    // The list is already cleared, so a table that fails to open leaves it empty.
    if (!table.STATUS().isEmpty())
        return;
    for (table.GOTOP(); !table.EOF_(); table.SKIP(1)) {
        if (table.THEATER() != theater)
            continue;
        const seating::SeatingBlock b = table.block();
        auto *row = new QTreeWidgetItem(LISTVIEW1);
        row->setText(0, b.section.trimmed());
        row->setText(1, b.firstRow.trimmed());
        row->setText(2, b.lastRow.trimmed());
        row->setText(3, QString::number(b.firstSeat));
        row->setText(4, QString::number(b.lastSeat));
        row->setText(5, oddEvenText(b.oddEvenAll));
        row->setText(6, b.useRowI ? QStringLiteral("Yes") : QStringLiteral("No"));
        // Pushed in the same order as the rows, which print_ relies on to map a selected row to
        // its block.
        m_rowBlocks.push_back(b);
    }
}

PrintJobParams TTPRINTDLG::params() const
{
    PrintJobParams p = m_params;
    p.RESULT = RESULT();
    return p;
}

void TTPRINTDLG::LISTBOXSELECT(gui::ControlEvent &event)
{
    // Names are compared in upper case, so the event's name may come in any case.
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("COMBOBOX1"))
        showTheater(COMBOBOX1->currentData().toString());
    else if (name == QLatin1String("COMBOBOX2"))
        m_params.NPMODE = COMBOBOX2->currentData().toInt();
}

void TTPRINTDLG::BUTTONCLICK(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        print_();
    else if (name == QLatin1String("PUSHBUTTON2"))
        setup();
    else if (name == QLatin1String("PUSHBUTTON3"))
        ENDDIALOG(0);
    else if (name == QLatin1String("PUSHBUTTON4"))
        adjustments();
}

void TTPRINTDLG::setup()
{
    runJobSetup(m_device, this);
}

void TTPRINTDLG::adjustments()
{
    // Writes into m_params directly, so the next params() call carries the new values.
    runAdjustments(this, m_designer, m_params.NHADJ, m_params.NVADJ, m_params.NSADJ);
}

void TTPRINTDLG::print_()
{
    std::vector<seating::SeatingBlock> chosen;
    // Index i is the row's place among the top-level items, which moving columns does not change.
    // The second bound stops at the shorter of rows and blocks.
    for (int i = 0; i < LISTVIEW1->topLevelItemCount() && i < int(m_rowBlocks.size()); ++i)
        if (LISTVIEW1->topLevelItem(i)->isSelected())
            chosen.push_back(m_rowBlocks[size_t(i)]);
    if (chosen.empty()) {
        gui::WARNINGBOX(this, QStringLiteral("No blocks selected"),
                        QStringLiteral("A seating block must be selected to continue print job."));
        return;
    }
    // Building the list is also the check: it fails on too many seats or an unwritable
    // SEATLIST.DBF, and both cases keep the dialog open.
    const seating::SeatListResult built = seating::buildSeatList(chosen, m_folder);
    if (built.outcome == seating::SeatListOutcome::TooManySeats) {
        gui::WARNINGBOX(this, seating::tooManySeatsCaption(), seating::tooManySeatsText(built.count));
        return;
    }
    if (built.outcome == seating::SeatListOutcome::CannotWrite) {
        gui::WARNINGBOX(this, QStringLiteral("Seat list"),
                        QStringLiteral("The seat list \"SEATLIST.DBF\" could not be written: %1").arg(built.reason));
        return;
    }
    // The printer is checked after the seat list is built, so a missing printer is reported only
    // for a valid selection.
    if (!print::hasUsablePrinter(m_device)) {
        tellNoPrinter(this, m_device);
        return;
    }
    // ABLOCKS and NCARDS change only once every check has passed, so a refused Print leaves them
    // as they were.
    ABLOCKS = std::move(chosen);
    m_params.NCARDS = built.count;
    print::DevMode &dm = m_device.GETDEVMODE();
    // Sets one copy, with DM_COPIES marked so the device takes the copies field; UPDATEDEVMODE
    // applies the change before the dialog closes.
    dm.copies = 1;
    dm.fields |= print::DM_COPIES;
    m_device.UPDATEDEVMODE();
    closeToPrint();
}

} // namespace pv::printing
