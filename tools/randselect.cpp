/*
 * Runs a number draw in a dialog. WinnerDraw holds the range, the number on show and the list of
 * numbers drawn. Start checks the range and starts a timer that steps the number every few
 * milliseconds, and each step is written to the SUBNUM display. Draw stops the timer and takes the
 * number on show into the list, which the list box shows in full. Print List lays out the list
 * with drawnListPages and prints it through RANDPRINTER on the run's device. The timer is stopped
 * on hide and destruction, so steps never run for a closed dialog.
 */
#include "tools/randselect.h"

#include "platform/gui/msgbox.h"
#include "platform/gui/system.h"
#include "platform/print/printingdevice.h"
#include "printing/listprintdlg.h"
#include "printing/printcommand.h"
#include "printing/printprogressdlg.h"
#include "tools/drawnlist.h"

#include <QDate>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTime>

#include <utility>

namespace pv::tools {

namespace {

// A display step every few milliseconds: too fast to stop on purpose.
constexpr int kStepMs = 6;

// One beep shared by every dialog. setBeeper swaps it and returns the old one.
RANDSELECT::Beeper &beeper()
{
    static RANDSELECT::Beeper b = [] { gui::BEEP(); };
    return b;
}

// Zero-padded to at least six digits: 42 gives "000042". The width is a minimum, so longer numbers
// keep all their digits.
QString sixDigits(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

QLineEdit *edit(QWidget *parent, const char *name, QRect geometry, bool readOnly = false)
{
    auto *e = gui::makeControl<QLineEdit>(parent, name, QString(), geometry);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

RANDSELECT::Beeper RANDSELECT::setBeeper(Beeper b) { return std::exchange(beeper(), std::move(b)); }

SUBNUM::SUBNUM(RANDSELECT *owner, QRect place) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("SUBNUM"));
    setGeometry(place);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void SUBNUM::write(const QString &text)
{
    m_text = text;
    update();
}

void SUBNUM::paintEvent(QPaintEvent *)
{
    // A running display is written by its steps; a stopped one by what the
    // drawing holds.
    const QString text = m_owner->displayRunning() ? m_text : m_owner->displayText();
    if (text.isEmpty())
        return;
    QPainter p(this);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    // Six digits fill the display whatever its size and the screen's resolution.
    font.setPixelSize(qMax(8, height() * 9 / 10));
    const int wide = QFontMetrics(font).horizontalAdvance(QStringLiteral("000000"));
    if (wide > width() - 40)
        font.setPixelSize(qMax(8, font.pixelSize() * (width() - 40) / wide));
    p.setFont(font);
    p.setPen(QColor(0, 0, 250));
    p.drawText(rect(), Qt::AlignCenter, text);
}

RANDSELECT::RANDSELECT(QWidget *owner, std::unique_ptr<WinnerDraw> draw)
    : gui::Dialog(owner, /*modal=*/true), m_draw(draw ? std::move(draw) : std::make_unique<WinnerDraw>())
{
    setObjectName(QStringLiteral("RANDSELECT"));
    setWindowTitle(QStringLiteral("Select a number"));
    setFixedSize(gui::dialogUnits(0, 0, 522, 215).size());
    using gui::dialogUnits;
    using gui::makeControl;

    auto label = [this](const char *name, const char *text, QRect r) {
        auto *l = makeControl<QLabel>(this, name, QString::fromLatin1(text), r);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    QLabel *eventCaption = label("FIXEDTEXT4", "Event name:", dialogUnits(23, 8, 56, 13));
    SINGLELINEEDIT3 = edit(this, "SINGLELINEEDIT3", dialogUnits(82, 7, 164, 12));
    QLabel *officialCaption = label("FIXEDTEXT5", "Official:", dialogUnits(262, 8, 43, 13));
    SINGLELINEEDIT4 = edit(this, "SINGLELINEEDIT4", dialogUnits(308, 7, 128, 12));
    QLabel *fromCaption = label("FIXEDTEXT1", "Select a number from", dialogUnits(0, 26, 79, 12));
    SINGLELINEEDIT1 = edit(this, "SINGLELINEEDIT1", dialogUnits(82, 25, 34, 12));
    QLabel *toCaption = label("FIXEDTEXT2", "to", dialogUnits(119, 26, 15, 12));
    SINGLELINEEDIT2 = edit(this, "SINGLELINEEDIT2", dialogUnits(137, 25, 35, 12));
    gui::labelFor(eventCaption, SINGLELINEEDIT3);
    gui::labelFor(officialCaption, SINGLELINEEDIT4);
    gui::labelFor(fromCaption, SINGLELINEEDIT1);
    gui::labelFor(toCaption, SINGLELINEEDIT2);
    label("FIXEDTEXT6", "Date:", dialogUnits(276, 26, 30, 13));
    SINGLELINEEDIT5 = edit(this, "SINGLELINEEDIT5", dialogUnits(308, 25, 44, 12), true);
    label("FIXEDTEXT7", "Time:", dialogUnits(355, 26, 34, 13));
    SINGLELINEEDIT6 = edit(this, "SINGLELINEEDIT6", dialogUnits(391, 25, 44, 12), true);
    // Whole numbers of up to six digits: the display shows no more.
    for (QLineEdit *e : {SINGLELINEEDIT1, SINGLELINEEDIT2}) {
        e->setMaxLength(6);
        gui::acceptDigitsOnly(e);
    }

    DISPLAY = new SUBNUM(this, dialogUnits(5, 46, 427, 127));
    auto *listLabel = makeControl<QLabel>(this, "FIXEDTEXT3", QStringLiteral("Numbers drawn"), dialogUnits(437, 30, 80, 13));
    listLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LISTBOX1 = new QListWidget(this);
    LISTBOX1->setObjectName(QStringLiteral("LISTBOX1"));
    LISTBOX1->setGeometry(dialogUnits(437, 44, 80, 129));
    LISTBOX1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LISTBOX1->setFont(QFont(QStringLiteral("Liberation Mono"), 8));

    QFont big(QStringLiteral("Liberation Sans"));
    big.setPixelSize(18);
    PUSHBUTTON1 = makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("Start"), dialogUnits(23, 184, 67, 18));
    PUSHBUTTON2 = makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("Draw"), dialogUnits(123, 184, 67, 18));
    PUSHBUTTON4 = makeControl<QPushButton>(this, "PUSHBUTTON4", QStringLiteral("&Cancel"), dialogUnits(223, 184, 67, 18));
    PUSHBUTTON3 = makeControl<QPushButton>(this, "PUSHBUTTON3", QStringLiteral("Print List"), dialogUnits(320, 184, 71, 18));
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3, PUSHBUTTON4}) {
        b->setFont(big);
        b->setAutoDefault(false);
    }
    setTabOrder(SINGLELINEEDIT3, SINGLELINEEDIT4);
    setTabOrder(SINGLELINEEDIT4, SINGLELINEEDIT1);
    setTabOrder(SINGLELINEEDIT1, SINGLELINEEDIT2);
    setTabOrder(SINGLELINEEDIT2, PUSHBUTTON1);
    setTabOrder(PUSHBUTTON1, PUSHBUTTON2);
    setTabOrder(PUSHBUTTON2, PUSHBUTTON4);
    setTabOrder(PUSHBUTTON4, PUSHBUTTON3);
    wireControls();
}

RANDSELECT::~RANDSELECT() { stopDisplay(); }

void RANDSELECT::POSTINIT()
{
    UPDATEDATETIME();
    // Print List stays off until a first number has been drawn.
    PUSHBUTTON3->setEnabled(false);
    DISPLAY->write(sixDigits(0));
    SINGLELINEEDIT1->setFocus();
}

void RANDSELECT::hideEvent(QHideEvent *event)
{
    // Hiding the dialog stops the stepping timer, so no steps run while it is closed.
    stopDisplay();
    gui::Dialog::hideEvent(event);
}

void RANDSELECT::stopDisplay()
{
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
    }
}

QString RANDSELECT::displayText() const
{
    const int n = m_draw->shownNumber();
    // A negative number means nothing to show, and the display then paints nothing.
    return n < 0 ? QString() : sixDigits(n);
}

void RANDSELECT::BUTTONCLICK(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON2"))
        drawNumber();
    else if (name == QLatin1String("PUSHBUTTON1"))
        start();
    else if (name == QLatin1String("PUSHBUTTON3"))
        PRINTIT();
    else if (name == QLatin1String("PUSHBUTTON4"))
        ENDDIALOG(0);
}

void RANDSELECT::EDITCHANGE(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    if (name != QLatin1String("SINGLELINEEDIT1") && name != QLatin1String("SINGLELINEEDIT2"))
        return;
    // Only the two range edits matter here. After each change the draw decides whether Start may
    // be pressed.
    m_draw->rangeEdited();
    PUSHBUTTON1->setEnabled(!m_draw->startDisabled());
}

void RANDSELECT::start()
{
    // Any earlier timer is stopped first, so only one ever steps the display.
    stopDisplay();
    const WinnerDraw::StartResult r = m_draw->start(SINGLELINEEDIT1->text(), SINGLELINEEDIT2->text());
    // A rejected start beeps and repaints, so the display shows what the draw holds rather than
    // the last step.
    if (r != WinnerDraw::StartResult::Running) {
        beeper()();
        DISPLAY->update();
        return;
    }
    m_timer = gui::startRepeating(this, kStepMs, [this] { NEWVALUE(); });
}

void RANDSELECT::NEWVALUE()
{
    DISPLAY->write(sixDigits(m_draw->step()));
    // The date and time fields follow each step.
    UPDATEDATETIME();
}

void RANDSELECT::drawNumber()
{
    if (!m_draw->running())
        return;
    stopDisplay();
    // When draw() returns 0, the list and buttons stay as they were.
    if (m_draw->draw() == 0)
        return;
    // The list is rebuilt from the draw's whole list and scrolled to the newest entry.
    LISTBOX1->clear();
    LISTBOX1->addItems(m_draw->drawnList());
    LISTBOX1->scrollToBottom();
    PUSHBUTTON3->setEnabled(true);
    if (m_draw->startDisabled())
        PUSHBUTTON1->setEnabled(false);
    DISPLAY->update();
}

void RANDSELECT::UPDATEDATETIME()
{
    // Two-digit month, day and year, then hours in 24-hour form with minutes and seconds.
    SINGLELINEEDIT5->setText(QDate::currentDate().toString(QStringLiteral("MM/dd/yy")));
    SINGLELINEEDIT6->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void RANDSELECT::PRINTIT()
{
    // The run's device, so a printer or PDF file chosen in Setup stays chosen.
    PRINTIT(print::runDevice());
}

void RANDSELECT::PRINTIT(print::PrintingDevice &device)
{
    // The file name offered when the device prints to a PDF file.
    device.beginJob(QStringLiteral("drawn numbers.pdf"));
    printing::RPRINTDLG dialog(this, device);
    // The list is one file, the one Setup chose.
    dialog.setPrintGate([&] {
        return !printing::printsToFile(device)
               || printing::mayReplaceFiles(&dialog, {device.printer().outputFileName()}, device);
    });
    dialog.SHOW();
    if (dialog.RESULT() != 1)
        return;
    // The list is always laid out for portrait pages, whatever orientation the device had.
    print::DevMode &dm = device.GETDEVMODE();
    dm.orientation = print::DMORIENT_PORTRAIT;
    dm.fields |= print::DM_ORIENTATION;
    device.UPDATEDEVMODE();
    // Refreshed so the header carries the time of printing.
    UPDATEDATETIME();
    const DrawnListHeader header{SINGLELINEEDIT3->text(), SINGLELINEEDIT4->text(), SINGLELINEEDIT5->text(),
                                 SINGLELINEEDIT6->text()};
    RANDPRINTER printer(kDrawnListJobName, device, drawnListPages(m_draw->drawnList(), header));
    if (!printer.ISVALID()) {
        printing::tellNoPrinter(this, device);
        return;
    }
    const QString file = printer.outputFile();
    // Asked in the dialog already; a file made since then is asked about now.
    if (!file.isEmpty() && !printing::mayStillReplaceFiles(this, {file}, device))
        return;
    // The abort box is given the printer, so its cancel can reach RANDPRINTER::ABORT while START
    // runs.
    printing::PRINTABORT box(this, nullptr, &printer);
    box.SHOW();
    const RANDPRINTER::Outcome outcome = printer.START();
    // A failure is reported with its reason. A file is named only when printing finished. A
    // cancelled job says nothing.
    if (outcome == RANDPRINTER::Outcome::Failed)
        printing::tellNotPrinted(this, printer.failure());
    else if (outcome == RANDPRINTER::Outcome::Printed && !file.isEmpty())
        printing::tellPrintedTo(this, {file});
}

} // namespace pv::tools
