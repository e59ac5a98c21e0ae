// The designer with real mouse events on its canvas: context menu, adding
// a number field, moving and resizing it, saving and opening it again.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "drawing/fieldcontrols.h"
#include "layout/savelayoutdlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tickets_mouse_test {

using namespace pv;
using pv::designer::MenuKind;
using pv::designer::TICKETS;

using pvtest::findAction;

namespace {

const QString kRaffle = QStringLiteral("Sample raffle ticket");

struct Mouse : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    gui::ScopedAnswerer answerer{[](const gui::BoxRequest &) { return gui::Reply::Ok; }};
    TICKETS *t = nullptr;
    QWidget *canvas = nullptr;

    void SetUp() override
    {
        // The folder is entered before the host is shown and the layout is opened, so every file
        // the tests read or save below is resolved inside the temporary folder.
        data.enter();
        host.show();
        // openTickets looks the layout up through this recent-list entry, which pairs T401 with
        // the sample raffle title.
        host.recent = {{QStringLiteral("T401"), kRaffle}};
        t = host.openTickets(QStringLiteral("T4011"));
        // A fatal failure inside SetUp makes gtest skip the test body, so no test ever
        // dereferences a null t.
        ASSERT_NE(t, nullptr);
        // These tests press on the middle of the canvas: only the sample's
        // number fields stay, so that no other object lies under a press.
        for (auto &slot : t->ALAYOUT) {
            // A slot that holds a control of any kind other than Number is emptied: its control is
            // deleted, its descriptor becomes 80 blanks and its text is cleared. Slots without a
            // control are left as they are.
            if (slot.control && t->kindOf(slot.control) != layout::ControlKind::Number) {
                delete slot.control.data();
                slot.descriptor = layout::ObjectDescriptor(QString(80, u' '));
                slot.text.clear();
            }
        }
        // __COMPRESSLAYOUT runs only after the loop has blanked slots. EDITLAYOUT then switches to
        // the mode the mouse tests drive, and canvasWidget is read after that switch.
        t->__COMPRESSLAYOUT();
        t->EDITLAYOUT();
        canvas = t->canvasWidget();
    }


    // Canvas point (y up) to the canvas widget's pixels.
    QPoint at(int x, int y) const { return t->view().widgetFromCanvas(QPoint(x, y)); }

    // Right-clicks the canvas point (x, y). The popup runner picks ADDNUMBERFIELD only from a
    // Background menu and returns null for any other kind, which chooses nothing. When shown is
    // given, every menu kind offered is appended to it.
    drawing::TNCONTROL *addNumberAt(int x, int y, std::vector<MenuKind> *shown = nullptr)
    {
        designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind kind) -> QAction * {
            if (shown)
                shown->push_back(kind);
            return kind == MenuKind::Background ? findAction(menu, "ADDNUMBERFIELD") : nullptr;
        });
        // The add is judged by usedCount growing by exactly one. The new control is then read from
        // slot before + 1. The result is null when the count differs or the control is not a
        // TNCONTROL.
        const int before = t->ALAYOUT.usedCount();
        QTest::mouseClick(canvas, Qt::RightButton, {}, at(x, y));
        if (t->ALAYOUT.usedCount() != before + 1)
            return nullptr;
        return qobject_cast<drawing::TNCONTROL *>(t->ALAYOUT.slot(before + 1).control.data());
    }
};

// A right-click at (400, 100) on the bare canvas offers only the Background menu. The new field's
// box starts at the press point with a 50 x 50 size, the layout is marked changed and the control
// is disabled.
TEST_F(Mouse, BackgroundMenuOnEmptyCanvasAddsANumberFieldAtThePress)
{
    std::vector<MenuKind> shown;
    drawing::TNCONTROL *added = addNumberAt(400, 100, &shown);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(shown, std::vector<MenuKind>{MenuKind::Background});
    EXPECT_EQ(t->boxOf(added), (layout::Box{400, 100, 50, 50}));
    EXPECT_TRUE(t->LCHANGE);
    EXPECT_FALSE(added->isEnabled());

    // A right press on an unselected object opens nothing in SELECT mode.
    shown.clear();
    {
        // This runner records kinds and picks nothing. The check after it expects that a
        // right-click at (420, 120), inside the new 400..450 x 100..150 box, never reaches the
        // runner.
        designer::ScopedPopupRunner popups([&](QMenu &, MenuKind kind) -> QAction * {
            shown.push_back(kind);
            return nullptr;
        });
        QTest::mouseClick(canvas, Qt::RightButton, {}, at(420, 120));
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(Mouse, BackgroundMenuGreysSeatItemsOnARaffleLayout)
{
    designer::MenuPreparation seen;
    bool seatEnabled = true, numberEnabled = false;
    // Only the enabled state of the two actions is read. Returning null chooses neither of them.
    designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind) -> QAction * {
        seatEnabled = findAction(menu, "ADDSECTION")->isEnabled();
        numberEnabled = findAction(menu, "ADDNUMBERFIELD")->isEnabled();
        return nullptr;
    });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(400, 100));
    EXPECT_FALSE(seatEnabled);
    EXPECT_TRUE(numberEnabled);
}

TEST_F(Mouse, DragMovesAndAHandleResizesThenTheLayoutReopensAsLeft)
{
    drawing::TNCONTROL *field = addNumberAt(400, 100);
    ASSERT_NE(field, nullptr);
    // LCHANGE is cleared after the add, so the check after the first mouseMove shows that the drag
    // itself marks the layout changed.
    t->LCHANGE = false;

    // Press selects and prepares the move; the drag moves only the frame.
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(420, 120));
    // The press creates the selection frame ORECT and selects the field. The status text reports
    // the box as it was before any movement.
    ASSERT_TRUE(t->ORECT);
    EXPECT_EQ(t->OSELEDIT, field);
    EXPECT_EQ(host.message, u"Position:  400,100  Size:   50,50");
    // The pointer moves by (+50, -30) from the press. The box itself stays at 400,100 until
    // release.
    QTest::mouseMove(canvas, at(470, 90));
    EXPECT_TRUE(t->LCHANGE);
    EXPECT_EQ(t->boxOf(field), (layout::Box{400, 100, 50, 50})) << "the object moves at the release";
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(470, 90));
    // At release the delta (470 - 420, 90 - 120) = (50, -30) is applied: 400 + 50 = 450 and 100 -
    // 30 = 70.
    EXPECT_EQ(t->boxOf(field), (layout::Box{450, 70, 50, 50}));
    EXPECT_TRUE(t->frameTimerActive());
    const int slot = t->__GETLAYOUTBYOBJECT(field);
    ASSERT_GT(slot, 0);
    // Descriptor columns 52..71 hold x, y, width and height as four right-aligned five-character
    // fields, so the moved box reads "  450   70   50   50".
    EXPECT_EQ(t->ALAYOUT.slot(slot).descriptor.columns(52, 71), u"  450   70   50   50");

    // The corner handle sits at the frame's top-right corner.
    const layout::Box handle = *t->ORECT->corner;
    // The press lands 2 pixels inside the handle's box, measured from its x,y.
    const QPoint grip(handle.x + 2, handle.y + 2);
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(grip.x(), grip.y()));
    EXPECT_EQ(t->drag.part, designer::DragPart::Corner);
    QTest::mouseMove(canvas, at(grip.x() + 30, grip.y() + 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(grip.x() + 30, grip.y() + 10));
    // Dragging the corner by (+30, +10) grows width 50 to 80 and height 50 to 60, while x and y
    // stay 450 and 70. With y pointing up, the top-right corner moves and the lower-left origin
    // holds.
    EXPECT_EQ(t->boxOf(field), (layout::Box{450, 70, 80, 60}));

    // A press outside the frame removes it and keeps the selection; the
    // status bar no longer shows the place of an object not shown selected.
    ASSERT_TRUE(host.message.startsWith(u"Position:"));
    // (600, 200) lies outside the 450..530 x 70..130 box.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(600, 200));
    EXPECT_FALSE(t->ORECT);
    EXPECT_EQ(t->OSELEDIT, field);
    EXPECT_EQ(host.message, QString());

    // The save dialog is answered by typing "Moved field" and clicking PUSHBUTTON1. The runner
    // stays in scope until SAVE returns.
    gui::ScopedDialogRunner runner([](gui::Dialog &d) {
        auto &s = static_cast<layout::SAVELAYOUT &>(d);
        s.SINGLELINEEDIT1->setText(QStringLiteral("Moved field"));
        s.PUSHBUTTON1->click();
    });
    ASSERT_TRUE(t->SAVE());
    t->close();

    // Reopening pairs T401 with the saved name, so openTickets reads the layout that SAVE wrote.
    host.recent = {{QStringLiteral("T401"), QStringLiteral("Moved field")}};
    TICKETS *again = host.openTickets(QStringLiteral("T4011"));
    ASSERT_NE(again, nullptr);
    std::vector<layout::Box> boxes;
    for (const auto &s : again->ALAYOUT)
        if (qobject_cast<drawing::TNCONTROL *>(s.control.data()))
            boxes.push_back(again->boxOf(s.control));
    // Every number field of the reopened layout is counted. The resized box must be among them.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), layout::Box{450, 70, 80, 60}), boxes.end());
}

TEST_F(Mouse, PointerShowsTheHandleUnderIt)
{
    drawing::TNCONTROL *field = addNumberAt(400, 100);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(420, 120));
    ASSERT_TRUE(t->ORECT);
    const designer::SelectionFrame f = *t->ORECT;
    struct Case { layout::Box handle; Qt::CursorShape shape; };
    const Case cases[] = {
        {*f.top, Qt::SizeVerCursor}, {*f.bottom, Qt::SizeVerCursor}, {*f.right, Qt::SizeHorCursor},
        {*f.left, Qt::SizeHorCursor}, {*f.corner, Qt::SizeFDiagCursor},
    };
    for (const Case &c : cases) {
        // Each button-less move is sent synchronously, 1 pixel inside the handle's x,y, so the
        // cursor shape can be read right after the event.
        QMouseEvent move(QEvent::MouseMove, at(c.handle.x + 1, c.handle.y + 1), canvas->mapToGlobal(at(c.handle.x + 1, c.handle.y + 1)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        EXPECT_EQ(canvas->cursor().shape(), c.shape);
    }
    QMouseEvent away(QEvent::MouseMove, at(600, 200), canvas->mapToGlobal(at(600, 200)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &away);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Mouse, MoveIsClampedToTheCanvas)
{
    drawing::TNCONTROL *field = addNumberAt(400, 100);
    ASSERT_NE(field, nullptr);
    // The press at (410, 110) is 10 pixels inside the field's corner. Released at (849, 274), the
    // box would run far past the canvas.
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(410, 110));
    QTest::mouseMove(canvas, at(849, 274));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(849, 274));
    // The box is clamped 4 pixels short of the 850 and 275 edges: x = 850 - 4 - 50 = 796 and y =
    // 275 - 4 - 50 = 221.
    EXPECT_EQ(t->boxOf(field), (layout::Box{850 - 4 - 50, 275 - 4 - 50, 50, 50}));
}

TEST_F(Mouse, ObjectMenusDeleteAndRestack)
{
    drawing::TNCONTROL *field = addNumberAt(400, 100);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(420, 120));
    ASSERT_TRUE(t->ORECT);
    std::vector<MenuKind> shown;
    {
        designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind kind) -> QAction * {
            shown.push_back(kind);
            return findAction(menu, "MOVETOFRONT");
        });
        // A right-click on the selected field offers the Object menu, and MOVETOFRONT is picked
        // from it.
        QTest::mouseClick(canvas, Qt::RightButton, {}, at(420, 120));
    }
    EXPECT_EQ(shown, std::vector<MenuKind>{MenuKind::Object});
    // After the restack the number field sits in slot 1 with its box unchanged.
    ASSERT_TRUE(qobject_cast<drawing::TNCONTROL *>(t->ALAYOUT.slot(1).control.data()));
    EXPECT_EQ(t->boxOf(t->ALAYOUT.slot(1).control), (layout::Box{400, 100, 50, 50}));
    EXPECT_FALSE(t->ORECT) << "a restack rebuilds the canvas in SELECT mode";

    // The restack cleared the frame, so a fresh left-click reselects the field before the
    // DELETEOBJECT menu is used.
    const int used = t->ALAYOUT.usedCount();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(420, 120));
    {
        designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind) { return findAction(menu, "DELETEOBJECT"); });
        QTest::mouseClick(canvas, Qt::RightButton, {}, at(420, 120));
    }
    EXPECT_EQ(t->ALAYOUT.usedCount(), used - 1);
    EXPECT_EQ(t->__GETOBJECTBYPOINT(QPoint(420, 120)), nullptr);
}

TEST_F(Mouse, TextModeNumberMenuTogglesRomanAndAlignment)
{
    drawing::TNCONTROL *field = addNumberAt(400, 100);
    ASSERT_NE(field, nullptr);
    t->EDITFORM();
    // Each call installs its own popup runner for one right-click on the field. It picks the named
    // action and checks that the menu offered is the Number kind.
    auto choose = [&](const QByteArray &method) {
        designer::ScopedPopupRunner popups([&](QMenu &menu, MenuKind kind) -> QAction * {
            EXPECT_EQ(kind, MenuKind::Number);
            return findAction(menu, method);
        });
        QTest::mouseClick(canvas, Qt::RightButton, {}, at(420, 120));
    };
    // NUMCHANGE writes 'R' to column 74 and sets LROMAN. NUMBERLEFT writes 'L' to column 72 and to
    // CALIGN. NUMCHANGER writes 'R' to column 75 and turns column 74 to 'A'.
    choose("NUMCHANGE");
    const int slot = t->__GETLAYOUTBYOBJECT(field);
    EXPECT_EQ(t->ALAYOUT.slot(slot).descriptor.column(74), u'R');
    EXPECT_TRUE(field->LROMAN);
    choose("NUMBERLEFT");
    EXPECT_EQ(t->ALAYOUT.slot(slot).descriptor.column(72), u'L');
    EXPECT_EQ(field->CALIGN, u"L");
    choose("NUMCHANGER");
    EXPECT_EQ(t->ALAYOUT.slot(slot).descriptor.column(75), u'R');
    EXPECT_EQ(t->ALAYOUT.slot(slot).descriptor.column(74), u'A');

    // PREVIEW: every right press opens the preview menu.
    t->FORMVIEW();
    // After FORMVIEW, a right-click at (10, 10), away from every field, still yields exactly one
    // menu, of the Preview kind.
    std::vector<MenuKind> shown;
    designer::ScopedPopupRunner popups([&](QMenu &, MenuKind kind) -> QAction * {
        shown.push_back(kind);
        return nullptr;
    });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(10, 10));
    EXPECT_EQ(shown, std::vector<MenuKind>{MenuKind::Preview});
}

} // namespace

namespace {

// A canvas wider than the client area shows a horizontal scroll bar with a
// band under the canvas; the band never reaches the layout or the canvas size.
TEST(ScrollBand, BandIsAViewOffsetOnly)
{
    // This test builds its own folder, answerer and host, so that the client area can be set to
    // 600 x 700 before show. That narrow client turns LBSBAR on.
    pvtest::TempDataFolder data{true};
    data.enter();
    gui::ScopedAnswerer answerer{[](const gui::BoxRequest &) { return gui::Reply::Ok; }};
    pvtest::TestHost host;
    host.client = QSize(600, 700);
    host.show();
    host.recent = {{QStringLiteral("T401"), kRaffle}};
    TICKETS *t = host.openTickets(QStringLiteral("T4011"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->LBSBAR);
    EXPECT_EQ(t->NTOPY, 275) << "the ticket keeps the stock canvas height";
    // The canvas widget is NTOPY 275 plus 18 pixels for the band.
    EXPECT_EQ(t->canvasWidget()->height(), 275 + 18);

    drawing::TNCONTROL *low = nullptr;
    for (const auto &s : t->ALAYOUT)
        if (auto *c = qobject_cast<drawing::TNCONTROL *>(s.control.data()); c && s.descriptor.geometry().y == 20)
            low = c;
    ASSERT_NE(low, nullptr);
    // Stored at y 20, the control sits 17 pixels higher on the surface.
    EXPECT_EQ(low->geometry().bottom() + 1, 293 - 17 - 20);
    // boxOf still reports the stored coordinates, y 20, unaffected by the band's 17-pixel lift.
    // The control's bottom edge is 293 - 17 - 20 = 256.
    EXPECT_EQ(t->boxOf(low), (layout::Box{680, 20, 150, 40}));

    // A move keeps the object above the band; the descriptor leaves it out.
    t->EDITLAYOUT();
    QWidget *canvas = t->canvasWidget();
    auto at = [&](int x, int y) { return t->view().widgetFromCanvas(QPoint(x, y)); };
    // The press at (700, 30) is inside 680..830 x 20..60. Dragging down by 5 moves the box to y
    // 15.
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(700, 30));
    QTest::mouseMove(canvas, at(700, 25));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(700, 25));
    EXPECT_EQ(t->boxOf(low), (layout::Box{680, 15, 150, 40}));
    const int slot = t->__GETLAYOUTBYOBJECT(low);
    // The descriptor records y 15 as a plain canvas value, with no band offset added.
    EXPECT_EQ(t->ALAYOUT.slot(slot).descriptor.columns(52, 71), u"  680   15  150   40");
}

} // namespace

} // namespace tickets_mouse_test
