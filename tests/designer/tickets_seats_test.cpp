// Seat fields in the designer: the nine add commands of the empty-spot
// menu, the control a seat descriptor loads into, its preview sample, and
// the number items greyed on a theater layout.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "designer/tickets.h"
#include "drawing/fieldcontrols.h"
#include "fields/seatfields.h"
#include "layout/ticketpicture.h"
#include "platform/gui/commands.h"
#include "platform/gui/msgbox.h"

#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace tickets_seats_test {

using namespace pv;
using pv::designer::MenuKind;
using pv::designer::TICKETS;

namespace {

// Fixture that opens a layout by format and name. Every box is answered Ok, so no test ever waits
// on one.
struct Seats : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    gui::ScopedAnswerer answerer{[](const gui::BoxRequest &) { return gui::Reply::Ok; }};
    TICKETS *t = nullptr;

    // Seeds the recent list with one format and name, opens that format followed by "1", and
    // switches the layout into editing.
    void open(const char *format, const char *name)
    {
        data.enter();
        host.show();
        host.recent = {{QString::fromLatin1(format), QString::fromLatin1(name)}};
        t = host.openTickets(QString::fromLatin1(format) + "1");
        ASSERT_NE(t, nullptr);
        t->EDITLAYOUT();
    }
    // Maps canvas coordinates to widget coordinates for mouse events and screenshot pixels.
    QPoint at(int x, int y) const { return t->view().widgetFromCanvas(QPoint(x, y)); }

    // Enabled state of two items of the empty-spot menu, after a right press.
    std::pair<bool, bool> seatAndNumberItems(const QByteArray &choose = {})
    {
        bool seat = false, number = false;
        // Only the background menu is inspected. Returning one of its actions chooses it, and
        // returning nullptr closes the menu with nothing chosen. Both looked-up actions are
        // dereferenced, so both must exist in the menu.
        designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind kind) -> QAction * {
            if (kind != MenuKind::Background)
                return nullptr;
            seat = pvtest::findAction(menu, "ADDNUMERICSEAT90")->isEnabled();
            number = pvtest::findAction(menu, "ADDNUMBERFIELD")->isEnabled();
            return choose.isEmpty() ? nullptr : pvtest::findAction(menu, choose);
        });
        // A right click at canvas point 270,100, where no object lies, is what opens the
        // background menu.
        QTest::mouseClick(t->canvasWidget(), Qt::RightButton, {}, at(270, 100)); // an empty spot
        return {seat, number};
    }
};

} // namespace

TEST_F(Seats, EachAddCommandWritesItsCodeAndPlacesTheFieldAsAPlainNumber)
{
    open("T401", "Sample raffle ticket");
    struct Case
    {
        void (TICKETS::*command)();
        const char *code;
        const char *tooltip;
        const char *placeholder;
    };
    // In each code the second letter follows the rotation (C plain, R 270, L 90) and the third the
    // field (T section, A row, S seat).
    const Case cases[] = {
        {&TICKETS::ADDSECTION, "CCT", "Theater section", "SEC"},
        {&TICKETS::ADDSECTION270, "CRT", "Theater section", "SEC"},
        {&TICKETS::ADDSECTION90, "CLT", "Theater section", "SEC"},
        {&TICKETS::ADDALPHAROW, "CCA", "Theater row", "ROW"},
        {&TICKETS::ADDALPHAROW270, "CRA", "Theater row", "ROW"},
        {&TICKETS::ADDALPHAROW90, "CLA", "Theater row", "ROW"},
        {&TICKETS::ADDNUMERICSEAT, "CCS", "Seat number", "NUM"},
        {&TICKETS::ADDNUMERICSEAT270, "CRS", "Seat number", "NUM"},
        {&TICKETS::ADDNUMERICSEAT90, "CLS", "Seat number", "NUM"},
    };
    for (const Case &c : cases) {
        // A rotated field keeps the plain field's 22-pixel margin too.
        t->OADPOINT = QPoint(5, 40);
        // The slot the next add will fill, read before the command runs.
        const int slot = t->__GETOPENLAYOUTNO();
        t->LCHANGE = false;
        (t->*c.command)();
        const auto &s = t->ALAYOUT.slot(slot);
        // For all nine commands the descriptor is the same string except for the three-letter
        // code, followed by "00000S".
        EXPECT_EQ(s.descriptor.text(), QStringLiteral("10-1370000Arial") + QString(27, u' ') + "000000000" + "00022"
                                           + "00040" + "0005000050" + c.code + "00000S")
            << c.code;
        auto *control = qobject_cast<drawing::TSCONTROL *>(s.control.data());
        ASSERT_NE(control, nullptr) << c.code;
        // A control's id is 3000 plus its slot number.
        EXPECT_EQ(control->controlId(), 3000 + slot);
        EXPECT_FALSE(control->isEnabled());
        EXPECT_EQ(control->toolTip(), c.tooltip) << c.code;
        // In the editor the field draws its placeholder (SEC, ROW or NUM) rather than a preview
        // sample.
        EXPECT_EQ(control->drawnLines(), QStringList{c.placeholder}) << c.code;
        // CROT holds the code's second letter, e.g. "R" for CRT.
        EXPECT_EQ(control->CROT, QString(QChar(c.code[1]))) << c.code;
        EXPECT_TRUE(t->LCHANGE);
    }
    // With no add point the field falls back to x 0, 76 pixels above NTOPY.
    t->OADPOINT.reset();
    const int slot = t->__GETOPENLAYOUTNO();
    t->ADDSECTION();
    EXPECT_EQ(t->ALAYOUT.slot(slot).descriptor.geometry().origin(), QPoint(0, t->NTOPY - 76));
}

TEST_F(Seats, StoredCodesLoadAsTheirControls)
{
    open("T401", "Sample raffle ticket");
    struct Case
    {
        QChar code;
        bool alpha;
        bool row;
        const char *tooltip;
        const char *sample;
    };
    // The letter in column 74 selects the control's flags and sample. T is an alpha section, A an
    // alpha row, N a numeric row, and S a seat. An unknown letter such as X still loads as a seat,
    // but with a three-digit sample instead of four.
    const Case cases[] = {
        {u'T', true, false, "Theater section", "SECT"},
        {u'A', true, true, "Theater row", "AAA"},
        {u'N', false, true, "Theater row", "999"},
        {u'S', false, false, "Seat number", "9999"},
        {u'X', false, false, "Seat number", "999"},
    };
    for (const Case &c : cases) {
        // The seat descriptor from newSeat gets its column 74 overwritten, so every letter goes
        // through SEATLOAD.
        layout::ObjectDescriptor d = layout::ObjectDescriptor::newSeat(QPoint(100, 100), layout::SeatCode::Seat,
                                                                       layout::Rotation::None);
        d.setColumn(74, c.code);
        // The unique_ptr owns the control, so each pass deletes the one it built.
        std::unique_ptr<drawing::TSCONTROL> control(fields::SEATLOAD(t->canvasWidget(), d, 7, t->view()));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->LALPHA, c.alpha) << c.sample;
        EXPECT_EQ(control->LROW, c.row) << c.sample;
        EXPECT_EQ(control->toolTip(), c.tooltip);
        EXPECT_EQ(layout::seatPreviewSample(c.code), c.sample);
    }
    // A default descriptor loads no control.
    EXPECT_EQ(fields::SEATLOAD(t->canvasWidget(), layout::ObjectDescriptor(), 7, t->view()), nullptr);
}

TEST_F(Seats, TheaterLayoutGreysNumberItemsAndOffersSeatItems)
{
    open("T301", "Sample theater ticket");
    EXPECT_TRUE(t->__ISTHEATER());
    EXPECT_FALSE(t->__ISRAFFLE());
    const int slot = t->__GETOPENLAYOUTNO();
    // Choosing the 90-degree seat item from the menu runs that add command; the slot was read
    // before it, just as the commands do.
    const auto [seat, number] = seatAndNumberItems("ADDNUMERICSEAT90");
    EXPECT_TRUE(seat);
    EXPECT_FALSE(number);
    // Columns 72 to 74 hold the three-letter code, here CLS.
    EXPECT_EQ(t->ALAYOUT.slot(slot).descriptor.columns(72, 74), "CLS");
}

TEST_F(Seats, PreviewPaintsTheSampleInsideTheFieldBox)
{
    open("T301", "Sample theater ticket");
    t->FORMVIEW();
    // The section field of the stub: 20,260 240 x 35 on a 325-high canvas.
    QImage shot = t->canvasWidget()->grab().toImage();
    // The box holds 240 × 35 = 8400 pixels; more than 30 with grey below 100 shows the sample was
    // painted.
    int ink = 0;
    const QPoint topLeft = at(20, 295);
    for (int y = topLeft.y(); y < topLeft.y() + 35; ++y)
        for (int x = topLeft.x(); x < topLeft.x() + 240; ++x)
            ink += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(ink, 30) << "the SECT sample is painted";
}

TEST_F(Seats, AlignmentCommandsOfTheNumberMenuChangeASeatField)
{
    open("T301", "Sample theater ticket");
    int slot = 0;
    // Picks the first slot holding a seat field; `!slot` stops the search once one is found.
    for (int n = 1; n <= layout::kSlotCount && !slot; ++n)
        if (t->ALAYOUT.slot(n).descriptor.kind() == layout::ObjectKind::Seat)
            slot = n;
    ASSERT_GT(slot, 0);
    t->OSELEDIT = t->ALAYOUT.slot(slot).control;
    t->LCHANGE = false;
    // Each command writes its letter into column 72 of the descriptor and into the control's
    // CALIGN. The order R, L, C makes every step a real change.
    for (const auto &[command, code] : {std::pair{&TICKETS::NUMBERRIGHT, u'R'}, {&TICKETS::NUMBERLEFT, u'L'},
                                        {&TICKETS::NUMBERCENTER, u'C'}}) {
        (t->*command)();
        EXPECT_EQ(t->ALAYOUT.slot(slot).descriptor.column(72), QChar(code));
        EXPECT_EQ(qobject_cast<drawing::TSCONTROL *>(t->OSELEDIT.data())->CALIGN, QString(QChar(code)));
    }
    EXPECT_TRUE(t->LCHANGE);
    t->LCHANGE = false;
}

} // namespace tickets_seats_test
