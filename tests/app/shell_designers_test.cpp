/*
 * Drives the main shell window through its command ids to check how ticket and card designers open
 * in MDI subwindows, how the menu, toolbar and status bar follow the kind and mode of the designer
 * in front, and what closing, Exit and shutdown do with designers that hold changes. Each test
 * gets a shell started in a temporary data folder holding the delivered samples. Dialogs, popup
 * menus and message boxes are answered by scoped runners and answerers that last as long as the
 * object holding them, not by a user. The recent-list commands 13001 to 13004 open ARECENT entries
 * 0 to 3 in that order, as the tests pair them.
 */
#include "app/globals.h"
#include "app/shellwindow.h"
#include "designer/tickets.h"
#include "drawing/fieldcontrols.h"
#include "platform/gui/childframe.h"
#include "platform/gui/dialog.h"
#include "layout/savelayoutdlg.h"
#include "layout/selectlayoutdlg.h"
#include "platform/dbf/dbserver.h"
#include "platform/gui/msgbox.h"
#include "tests/app/shell_helpers.h"
#include "tests/designer/tickets_host.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>

namespace shell_designers_test {

using namespace pv::app;

namespace {

// Each test starts with a fresh shell and no designer open. A test may shut the shell down and
// start another in the same folder, and TearDown then shuts down whichever shell is current.
class ShellDesigners : public ::testing::Test
{
protected:
    // startIn returns null when the shell cannot start, and the assert then ends the test before
    // any body runs.
    void SetUp() override
    {
        shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
    }
    // Runs even after a failed assert, so the next test does not inherit open designers or a live
    // shell.
    void TearDown() override { shellfx::shutDown(); }

    // The delivered samples, newest first: AU44, AU01, T301, T401.
    pvtest::TempDataFolder dir{true};
    // The fixture does not own it: shellfx::shutDown destroys it, and a test that restarts the
    // shell overwrites this pointer.
    STANDARDSHELLWINDOW *shell = nullptr;
    // Any "Save those changes?" is answered No; none is expected.
    pv::gui::ScopedAnswerer answers{[](const pv::gui::BoxRequest &) { return pv::gui::Reply::No; }};
};

} // namespace

TEST_F(ShellDesigners, RecentItemOpensTheTicketDesignerAndClosingUndoesIt)
{
    // Pins the recent-list order so that command 13003, the third recent item, is known to open
    // the theater ticket.
    ASSERT_EQ(ARECENT.at(2).lode.trimmed(), "Sample theater ticket");
    // COMMAND returns whether the id was handled; the designer opens straight from the recent item
    // without any selection dialog.
    EXPECT_TRUE(shell->COMMAND(13003));
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    QWidget *designer = shell->ACHILDWINDOWS.first();
    EXPECT_TRUE(shell->CHILDFOUND("TICKETS"));
    EXPECT_FALSE(shell->CHILDFOUND("AUCTION"));
    EXPECT_TRUE(designer->windowTitle().contains("Sample theater ticket")) << designer->windowTitle().toStdString();
    EXPECT_FALSE(shell->TOOLBAR()->isHidden());
    // While a ticket designer is open the layout selection command and the bucket raffle selection
    // are greyed, but the custom formats item is not.
    EXPECT_FALSE(shell->MENU()->isItemEnabled(30278));
    EXPECT_FALSE(shell->MENU()->isItemEnabled(30291));
    EXPECT_TRUE(shell->MENU()->isItemEnabled(30288)) << "custom formats stay available";
    EXPECT_EQ(shell->OACTIVE.data(), designer);

    // Designer commands from the toolbar reach it.
    EXPECT_TRUE(shell->COMMAND(13123)); // FORMVIEW
    // In the designer's own mode its toolbar button is disabled, so the button going grey shows
    // that the toolbar command reached the designer.
    EXPECT_FALSE(shell->TOOLBAR()->isItemEnabled(13123));

    // Each designer lives in its own subwindow, so the first subwindow is the frame around this
    // designer.
    QMdiSubWindow *frame = shell->mdiArea()->subWindowList().value(0);
    ASSERT_TRUE(frame);
    // close() returns false if the close is refused; with no changes nothing is asked and it must
    // succeed.
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    EXPECT_TRUE(shell->TOOLBAR()->isHidden());
    EXPECT_TRUE(shell->MENU()->isItemEnabled(30278));
    // With no designer open, all four recent items are enabled again.
    for (int id = 13001; id <= 13004; ++id)
        EXPECT_TRUE(shell->MENU()->isItemEnabled(id)) << id;
}

// The bucket-raffle designer's window is as narrow as its card: its title
// bar cuts the caption, and the pointer resting on it shows it whole.
TEST_F(ShellDesigners, ANarrowDesignerShowsItsWholeCaptionOnItsTitle)
{
    // The first recent entry is the bucket raffle card, which command 13001 opens.
    ASSERT_EQ(ARECENT.at(0).lode.trimmed(), "Sample bucket raffle card");
    ASSERT_TRUE(shell->COMMAND(13001));
    QMdiSubWindow *frame = shell->mdiArea()->subWindowList().value(0);
    ASSERT_TRUE(frame);
    // Lets the frame be laid out at its final width before its title is measured.
    QCoreApplication::processEvents();
    const QString caption = frame->windowTitle();
    EXPECT_TRUE(caption.startsWith("Bucket Raffle sheet ") && caption.endsWith("  -  Sample bucket raffle card"))
        << caption.toStdString();
    // Checked first, because if the title fitted the tooltip below would prove nothing.
    ASSERT_FALSE(pv::gui::titleShownWhole(*frame)) << "a frame " << frame->width() << " pixels wide";
    // The point lies in the title bar: a third of the frame's width across and halfway down the
    // bar, e.g. y = 11 for a 22-pixel bar.
    const int barHeight = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    const QPoint at(frame->width() / 3, barHeight / 2);
    // Clears any tooltip left over, so isVisible below reflects only this event.
    QToolTip::hideText();
    // A help event sent directly stands in for the pointer resting on the title, with no
    // dependence on hover timing.
    QHelpEvent help(QEvent::ToolTip, at, frame->mapToGlobal(at));
    QCoreApplication::sendEvent(frame, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), caption);
    QToolTip::hideText();
}

// Made to fit a large main window, then the main window made small: the
// designer is reached through the scroll bars, every part of it, and they
// go once the window is large again.
TEST_F(ShellDesigners, ADesignerOutsideASmallMainWindowIsReachedByItsScrollBars)
{
    // Opens the sample raffle ticket, fitted to the main window at its large starting size.
    ASSERT_TRUE(shell->COMMAND(13004));
    QMdiSubWindow *frame = shell->mdiArea()->subWindowList().value(0);
    ASSERT_TRUE(frame);
    QMdiArea *area = shell->mdiArea();
    QWidget *viewport = area->viewport();
    // Kept so the main window can be given its first size back at the end.
    const QSize large = shell->size();
    ASSERT_TRUE(viewport->rect().contains(frame->geometry())) << "opened whole";
    shell->resize(500, 370);
    // Resizing can complete only after the window system replies, so the size is polled for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->size() == QSize(500, 370); }));
    QScrollBar *across = area->horizontalScrollBar();
    QScrollBar *down = area->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return across->isVisible() && down->isVisible(); }))
        << "the designer lies partly outside the work area";
    // Moves both scroll bars, lets the work area move its contents, and returns where the frame
    // then sits in viewport coordinates.
    const auto reached = [&](int x, int y) {
        across->setValue(x);
        down->setValue(y);
        QCoreApplication::processEvents();
        return frame->geometry();
    };
    // Scrolled fully to the top left, the frame's left and top edges must not lie outside the
    // viewport.
    const QRect topLeft = reached(across->minimum(), down->minimum());
    EXPECT_GE(topLeft.left(), 0);
    EXPECT_GE(topLeft.top(), 0);
    // Scrolled fully to the bottom right, its right and bottom edges must lie inside; for a
    // viewport 480 pixels wide the right edge is at most 479.
    const QRect bottomRight = reached(across->maximum(), down->maximum());
    EXPECT_LE(bottomRight.right(), viewport->width() - 1);
    EXPECT_LE(bottomRight.bottom(), viewport->height() - 1);

    shell->resize(large);
    // Once the main window is large again the scroll bars must go and the whole frame must show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !across->isVisible() && !down->isVisible(); }));
    EXPECT_TRUE(viewport->rect().contains(frame->geometry()));
}

TEST_F(ShellDesigners, RecentItemsFollowTheKindOfOpenDesigner)
{
    // Greys all recent items, so every state checked afterwards comes from opening and closing
    // designers.
    shell->GETLAST5(true); // as after a save: all greyed
    // Two ticket designers: the raffle ticket first, then the theater ticket.
    ASSERT_TRUE(shell->COMMAND(13004));
    ASSERT_TRUE(shell->COMMAND(13003)); // a second ticket designer
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 2);
    // Closes the first of the two frames, leaving one ticket designer open.
    shell->mdiArea()->subWindowList().first()->close();
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    // One ticket designer is still open: ticket items greyed, card items not.
    EXPECT_TRUE(shell->MENU()->isItemEnabled(13001));
    // Card items stay enabled, because no card designer is open.
    EXPECT_TRUE(shell->MENU()->isItemEnabled(13002));
    EXPECT_FALSE(shell->MENU()->isItemEnabled(13003));
    EXPECT_FALSE(shell->MENU()->isItemEnabled(13004));
    EXPECT_FALSE(shell->TOOLBAR()->isHidden()) << "one designer is left";
}

TEST_F(ShellDesigners, CancelledLayoutSelectionListsNothing)
{
    int asked = 0;
    // Cancels every dialog shown while the runner lives, counting how many appear.
    pv::gui::ScopedDialogRunner cancel([&](pv::gui::Dialog &d) {
        ++asked;
        d.ENDDIALOG(0);
    });
    // COMMAND reports the id as handled even though the selection was cancelled.
    EXPECT_TRUE(shell->COMMAND(30278));
    QCoreApplication::processEvents();
    // Exactly one selection dialog: the cancel must not be followed by a second one.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    EXPECT_TRUE(shell->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(shell->TOOLBAR()->isHidden());
    EXPECT_TRUE(shell->MENU()->isItemEnabled(30278));
}

TEST_F(ShellDesigners, CardRecentItemOpensTheCardDesigner)
{
    // Greys every recent item first, so the enabled states checked below come from the open
    // designer.
    shell->GETLAST5(true);
    // The first recent entry's foid begins with AU44, the first delivered sample.
    ASSERT_TRUE(ARECENT.at(0).foid.startsWith("AU44"));
    ASSERT_TRUE(shell->COMMAND(13001));
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    QWidget *designer = shell->ACHILDWINDOWS.first();
    EXPECT_TRUE(shell->CHILDFOUND("AUCTION"));
    EXPECT_FALSE(shell->CHILDFOUND("TICKETS"));
    EXPECT_TRUE(designer->windowTitle().startsWith("Bucket Raffle sheet ")) << designer->windowTitle().toStdString();
    EXPECT_TRUE(designer->windowTitle().endsWith("  -  Sample bucket raffle card"));
    // Both card selection commands are greyed while a card designer is open.
    EXPECT_FALSE(shell->MENU()->isItemEnabled(30290));
    EXPECT_FALSE(shell->MENU()->isItemEnabled(30291));
    // The bucket raffle designer is closed before the auction sample is opened from the second
    // recent item.
    shell->mdiArea()->subWindowList().first()->close();
    ASSERT_TRUE(shell->COMMAND(13002)); // the auction sample
    EXPECT_TRUE(shell->ACHILDWINDOWS.first()->windowTitle().startsWith("Auction sheet "));

    // Opened from the recent list: closing brings up no selection.
    int selections = 0;
    // Counts any dialog that closing the auction designer shows, cancelling each one.
    pv::gui::ScopedDialogRunner count([&](pv::gui::Dialog &d) {
        ++selections;
        d.ENDDIALOG(0);
    });
    shell->mdiArea()->subWindowList().first()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(selections, 0);
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    // The auction card selection is enabled again once no card designer is open.
    EXPECT_TRUE(shell->MENU()->isItemEnabled(30290));
}

TEST_F(ShellDesigners, CardSelectionCommandsOfferTheirFamily)
{
    struct Case
    {
        int command;
        const char *caption;
    };
    // The two card selection commands, each with the caption of the dialog it must show.
    for (const Case c : {Case{30290, "Select an auction card"}, Case{30291, "Select a bucket raffle card"}}) {
        QString seen;
        // Scoped to one iteration, so each command is checked only against its own dialog.
        pv::gui::ScopedDialogRunner cancel([&](pv::gui::Dialog &d) {
            seen = d.windowTitle();
            d.ENDDIALOG(0);
        });
        EXPECT_TRUE(shell->COMMAND(c.command));
        QCoreApplication::processEvents();
        EXPECT_EQ(seen, QString::fromLatin1(c.caption));
        // Cancelling leaves no designer open and the command enabled for another try.
        EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
        EXPECT_TRUE(shell->MENU()->isItemEnabled(c.command));
    }
}

TEST_F(ShellDesigners, TicketAndCardDesignersKeepTheirOwnModes)
{
    ASSERT_TRUE(shell->COMMAND(13003)); // a ticket layout
    ASSERT_TRUE(shell->COMMAND(13001)); // a card layout
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 2);
    // ACHILDWINDOWS is in opening order, so the ticket designer comes first and the card second.
    auto *ticket = qobject_cast<pv::designer::DesignerWindow *>(shell->ACHILDWINDOWS.at(0).data());
    auto *card = qobject_cast<pv::designer::DesignerWindow *>(shell->ACHILDWINDOWS.at(1).data());
    ASSERT_TRUE(ticket && card);
    // The designer opened last is in front.
    EXPECT_EQ(shell->OACTIVE.data(), card);
    // The card goes to SELECT mode; the ticket stays in TEXT mode.
    EXPECT_TRUE(shell->COMMAND(13121));
    // NMODE reads 1 in SELECT mode and 2 in TEXT mode, as the test reads it.
    EXPECT_EQ(card->NMODE, 1);
    EXPECT_EQ(ticket->NMODE, 2);
    // Activating the ticket designer takes it back in its own mode, and the
    // card designer keeps SELECT mode when it comes back.
    shell->mdiArea()->setActiveSubWindow(shell->mdiArea()->subWindowList().at(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(shell->OACTIVE.data(), ticket);
    EXPECT_EQ(ticket->NMODE, 2);
    // The toolbar's mode buttons follow the designer in front, so the ticket's TEXT button is
    // disabled.
    EXPECT_FALSE(shell->TOOLBAR()->isItemEnabled(13122)) << "the toolbar shows the ticket's TEXT mode";
    EXPECT_TRUE(shell->COMMAND(13123)); // PREVIEW for the ticket
    // After 13123 the ticket designer's NMODE reads 4.
    EXPECT_EQ(ticket->NMODE, 4);
    shell->mdiArea()->setActiveSubWindow(shell->mdiArea()->subWindowList().at(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(shell->OACTIVE.data(), card);
    EXPECT_EQ(card->NMODE, 1);
    EXPECT_FALSE(shell->TOOLBAR()->isItemEnabled(13121)) << "the toolbar shows the card's SELECT mode";
    // Switching back to the card leaves the ticket in the mode it was given.
    EXPECT_EQ(ticket->NMODE, 4);
}

TEST_F(ShellDesigners, ExitClosesAnOpenDesigner)
{
    ASSERT_TRUE(shell->COMMAND(13003));
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    QPointer<QWidget> designer = shell->ACHILDWINDOWS.first().data();
    // No designer has changes, so Exit asks nothing; the fixture's answerer would answer No in any
    // case.
    shell->FILEEXIT();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell->isVisible());
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    // LQUITING marks that the exit went through.
    EXPECT_TRUE(shell->LQUITING);
}

// The sample raffle ticket's number field, right-clicked for its font: a
// dialog left with Cancel changes nothing and Exit asks nothing; a font
// chosen is a change that Exit asks about.
TEST_F(ShellDesigners, ExitAsksAboutAFontChangeOnlyWhenAFontWasChosen)
{
    struct Case
    {
        const char *what;
        QDialogButtonBox::StandardButton button;
        bool asked;
    };
    // Two cases: the font dialog left with Cancel, and with Ok after a size six points larger was
    // chosen.
    for (const Case &c : {Case{"cancelled", QDialogButtonBox::Cancel, false},
                          Case{"a larger size chosen", QDialogButtonBox::Ok, true}}) {
        SCOPED_TRACE(c.what);
        // Checked anew in every case, because the shell is restarted at the end of each one.
        ASSERT_EQ(ARECENT.at(3).lode.trimmed(), "Sample raffle ticket");
        ASSERT_TRUE(shell->COMMAND(13004));
        ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
        auto *t = qobject_cast<pv::designer::DesignerWindow *>(shell->ACHILDWINDOWS.first().data());
        ASSERT_NE(t, nullptr);
        // A freshly opened sample starts with no changes.
        ASSERT_FALSE(t->LCHANGE);
        QWidget *number = nullptr;
        // Takes the first number control among the layout's slots; its slot descriptor is where a
        // font change shows.
        for (const auto &slot : t->ALAYOUT)
            if (!number && qobject_cast<pv::drawing::TNCONTROL *>(slot.control.data()))
                number = slot.control.data();
        ASSERT_NE(number, nullptr);
        // The descriptor's head, read before the right-click, is compared with the one read after.
        const QString head = t->ALAYOUT.slot(t->__GETLAYOUTBYOBJECT(number)).descriptor.head();

        int fontDialogs = 0;
        // Raises the point size by six, e.g. 10 to 16, then leaves the dialog with the case's
        // button, so Ok applies the change and Cancel drops it.
        pv::gui::ScopedDialogRunner dialogs([&](pv::gui::Dialog &d) {
            auto *chooser = d.findChild<QFontDialog *>();
            auto *buttons = d.findChild<QDialogButtonBox *>();
            ASSERT_TRUE(chooser && buttons) << "the font dialog";
            ++fontDialogs;
            QFont f = chooser->currentFont();
            f.setPointSize(f.pointSize() + 6);
            chooser->setCurrentFont(f);
            buttons->button(c.button)->click();
        });
        {
            // Picks the NUMFONT action from whatever context menu the right-click opens; scoped so
            // later popups are not answered this way.
            pv::designer::ScopedPopupRunner popups(
                [](QMenu &menu, pv::designer::MenuKind) { return pvtest::findAction(menu, "NUMFONT"); });
            QTest::mouseClick(t->canvasWidget(), Qt::RightButton, {}, number->geometry().center());
        }
        EXPECT_EQ(fontDialogs, 1);
        // The head differs only in the case where a font was chosen.
        EXPECT_EQ(t->ALAYOUT.slot(t->__GETLAYOUTBYOBJECT(number)).descriptor.head() != head, c.asked);

        QStringList asked;
        // Replaces the fixture's answerer for this case, recording each question's caption and
        // text and answering No.
        pv::gui::ScopedAnswerer answers([&](const pv::gui::BoxRequest &r) {
            asked << r.caption + u' ' + r.text;
            return pv::gui::Reply::No;
        });
        shell->FILEEXIT();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
        // Caption and text are joined with one space, so the expected entry is the caption
        // followed by the question.
        EXPECT_EQ(asked, c.asked ? QStringList{"Changes have been made to \"Sample raffle ticket\" Save those changes?"}
                                : QStringList{});

        // Restarts the shell so the next case opens the sample fresh; TearDown shuts down the last
        // one.
        shellfx::shutDown();
        shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
    }
}

// Two designers with changes, the one of the sample raffle ticket covered by
// a new layout on a custom format: Exit asks about each in front of the
// layout it is about, and says which layout that is.
TEST_F(ShellDesigners, ExitAsksAboutEachLayoutInFrontOfItAndNamesIt)
{
    ASSERT_EQ(ARECENT.at(3).lode.trimmed(), "Sample raffle ticket");
    ASSERT_TRUE(shell->COMMAND(13004));
    {
        // The click makes OPENCUSTOM open a designer that, as the asserts below show, has no
        // layout name.
        pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
            auto *sel = qobject_cast<pv::layout::SELECTLAYOUT *>(&d);
            ASSERT_NE(sel, nullptr);
            sel->PUSHBUTTON5->click();
        });
        shell->OPENCUSTOM(QString());
    }
    const QList<QMdiSubWindow *> frames = shell->mdiArea()->subWindowList();
    ASSERT_EQ(frames.size(), 2);
    auto *raffle = qobject_cast<pv::designer::DesignerWindow *>(frames[0]->widget());
    auto *custom = qobject_cast<pv::designer::DesignerWindow *>(frames[1]->widget());
    ASSERT_TRUE(raffle && custom);
    // The raffle ticket's designer is named by its layout; the new one has an empty CLAYOUT.
    ASSERT_EQ(raffle->CLAYOUT, "Sample raffle ticket");
    ASSERT_TRUE(custom->CLAYOUT.isEmpty());
    ASSERT_EQ(shell->mdiArea()->activeSubWindow(), frames[1]) << "the new layout covers the raffle ticket";
    raffle->LCHANGE = true;
    custom->LCHANGE = true;
    // A new layout has no name, so its question names the custom format's description, trimmed.
    const QString customCaption = "Changes have been made to a new layout on " + custom->APRINTS.description().trimmed();

    struct Asked
    {
        QString caption;
        const QWidget *active; // compared only: the designer is gone by then
    };
    std::vector<Asked> asked;
    pv::gui::ScopedAnswerer answers([&](const pv::gui::BoxRequest &r) {
        EXPECT_EQ(r.text, "Save those changes?");
        // Records which designer is in front at the moment each question is asked.
        QMdiSubWindow *front = shell->mdiArea()->activeSubWindow();
        asked.push_back({r.caption, front ? front->widget() : nullptr});
        return pv::gui::Reply::No;
    });
    shell->FILEEXIT();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    // Exactly two questions, one per changed designer, in the order the frames were opened.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "Changes have been made to \"Sample raffle ticket\"");
    // The raffle ticket is brought to the front before its question, although the new layout
    // covered it.
    EXPECT_EQ(asked[0].active, raffle) << "the raffle ticket's designer is in front at its question";
    EXPECT_EQ(asked[1].caption, customCaption);
    EXPECT_EQ(asked[1].active, custom) << "and the new layout's at its own";
}

// The first exit question, a real box, left with Escape or with Cancel: the
// exit stops there, with nothing lost and nothing more asked.
TEST_F(ShellDesigners, EscapeOrCancelOnAnExitQuestionStopsTheExit)
{
    struct Case
    {
        const char *name;
        std::function<void(QMessageBox &)> leave;
    };
    const Case cases[] = {
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"Cancel", [](QMessageBox &box) { box.button(QMessageBox::Cancel)->click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(shell->COMMAND(13004));
        ASSERT_TRUE(shell->COMMAND(13003));
        const QList<QMdiSubWindow *> frames = shell->mdiArea()->subWindowList();
        ASSERT_EQ(frames.size(), 2);
        QPointer<pv::designer::DesignerWindow> first = qobject_cast<pv::designer::DesignerWindow *>(frames[0]->widget());
        QPointer<pv::designer::DesignerWindow> second = qobject_cast<pv::designer::DesignerWindow *>(frames[1]->widget());
        ASSERT_TRUE(first && second);
        first->LCHANGE = true;
        second->LCHANGE = true;

        QStringList asked;
        {
            // Answerer() answers nothing, so the real message boxes are shown and have to be left
            // by hand.
            const pv::gui::ScopedAnswerer realBoxes{pv::gui::Answerer()};
            // FILEEXIT runs the box's modal loop and does not return while it is up, so a timer
            // firing every 10 ms finds the box from inside that loop.
            QTimer answer;
            QPointer<QMessageBox> last;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                // Skips ticks with no visible box, and the box already handled while it is still
                // closing, so each box is counted and left once.
                if (!box || !box->isVisible() || box == last)
                    return;
                last = box;
                asked << box->windowTitle();
                c.leave(*box);
            });
            answer.start(10);
            // Returns only after the exit has stopped, with the timer stopped when it goes out of
            // scope.
            shell->FILEEXIT();
        }
        QCoreApplication::processEvents();
        // One question only: leaving the first box must stop the exit before the second designer
        // is asked about.
        ASSERT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();
        EXPECT_TRUE(asked[0].startsWith("Changes have been made to ")) << asked[0].toStdString();
        EXPECT_TRUE(shell->isVisible());
        EXPECT_FALSE(shell->LQUITING);
        // The QPointers go null if a designer was deleted, so this checks that both are still
        // alive.
        ASSERT_TRUE(first && second) << "both designers stay open";
        EXPECT_EQ(shell->ACHILDWINDOWS.size(), 2);
        EXPECT_TRUE(first->LCHANGE);
        EXPECT_TRUE(second->LCHANGE);

        // Left as they were found for the next case.
        first->LCHANGE = false;
        second->LCHANGE = false;
        for (QMdiSubWindow *frame : shell->mdiArea()->subWindowList())
            ASSERT_TRUE(frame->close());
        QCoreApplication::processEvents();
        ASSERT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    }
}

TEST_F(ShellDesigners, MainWindowGoesWithDesignersOpen)
{
    ASSERT_TRUE(shell->COMMAND(13003));
    ASSERT_TRUE(shell->COMMAND(13004));
    // Destroying the window with designers in it must not reach back into a
    // half-destroyed window.
    shellfx::shutDown();
    // OSHELL is null once the shell has been shut down.
    EXPECT_FALSE(OSHELL);
}

TEST_F(ShellDesigners, ADesignerTallerThanTheWorkAreaIsSizedToFitIt)
{
    // Any popup menu is closed with nothing chosen.
    pv::designer::ScopedPopupRunner popups([](QMenu &, pv::designer::MenuKind) { return nullptr; });
    // Picks the row whose code is T6L2 in the selection list and accepts; if no row matches, the
    // row already current is opened.
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        auto *sel = qobject_cast<pv::layout::SELECTLAYOUT *>(&d);
        ASSERT_NE(sel, nullptr);
        for (int i = 0; i < sel->LISTBOX2->count(); ++i)
            if (sel->LISTBOX2->item(i)->data(Qt::UserRole).toString().trimmed() == u"T6L2")
                sel->LISTBOX2->setCurrentRow(i);
        sel->PUSHBUTTON5->click();
    });
    shell->OPENTICKETS6L(QStringLiteral("T6L20"));
    ASSERT_EQ(shell->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow *frame = shell->mdiArea()->subWindowList().first();
    auto *designer = qobject_cast<pv::designer::DesignerWindow *>(frame->widget());
    ASSERT_NE(designer, nullptr);
    // Resizes the main window until its work area has that height: the area
    // follows once the window's resize and layout events are handled.
    const auto giveWorkArea = [&](int height) {
        // The height last asked of the main window, or -1 before the first request.
        int asked = -1;
        return QTest::qWaitFor(
            [&] {
                const int now = shell->mdiArea()->viewport()->height();
                if (now == height)
                    return true;
                // A new request is made only once the last one has taken effect, so resizes do not
                // pile up. With a window 700 high and a work area of 620, a 600-pixel area means
                // asking for 680.
                if (asked < 0 || shell->height() == asked) {
                    asked = shell->height() + height - now;
                    shell->resize(1000, asked);
                }
                return false;
            },
            60000);
    };
    // Work areas around the height of the 850-pixel upright canvas with its frame.
    for (int areaHeight = 600; areaHeight <= 960; areaHeight += 6) {
        ASSERT_TRUE(giveWorkArea(areaHeight)) << areaHeight;
        const QSize area = shell->mdiArea()->viewport()->size();
        SCOPED_TRACE(testing::Message() << "work area " << area.width() << "x" << area.height());
        // Fits the designer to the work area at its current height.
        designer->fitIntoHost();
        const QRect placed = frame->geometry();
        // The whole frame must lie inside the work area at every height.
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        // What does not show is reached by scrolling.
        auto *scroll = designer->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        // A vertical scroll bar is required only when the scroll area's content is taller than its
        // viewport.
        if (scroll->viewport()->height() < scroll->widget()->height())
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    }
}

namespace {
// How often the status bar shows the text: as its message, and in its
// permanent text while no message covers it.
int timesShown(STANDARDSHELLWINDOW *shell, const QString &text)
{
    // A label hidden behind a message does not count. A text shown both as the message and in a
    // visible label counts twice, which is what the test rules out.
    int n = shell->statusBar()->currentMessage().contains(text) ? 1 : 0;
    for (const QLabel *l : shell->statusBar()->findChildren<QLabel *>())
        if (l->isVisibleTo(shell->statusBar()) && l->text().contains(text))
            ++n;
    return n;
}
} // namespace

TEST_F(ShellDesigners, TheModeTextShowsOnceInTheStatusBar)
{
    // Shown so that the status bar's labels have a visibility to check.
    shell->show();
    ASSERT_TRUE(shell->COMMAND(13004)); // the raffle sample opens in TEXT mode
    QCoreApplication::processEvents();
    EXPECT_EQ(timesShown(shell, QStringLiteral("TEXT MODE")), 1);
    // Switching to SELECT mode must replace the TEXT MODE text, not add to it.
    ASSERT_TRUE(shell->COMMAND(13121));
    EXPECT_EQ(timesShown(shell, QStringLiteral("SELECT MODE")), 1);
    EXPECT_EQ(timesShown(shell, QStringLiteral("TEXT MODE")), 0);
}

TEST_F(ShellDesigners, AfterASaveTheToolbarTakesInputAsTheModeSays)
{
    ASSERT_TRUE(shell->COMMAND(13004));
    // Only the ticket designer class has SAVE.
    auto *t = qobject_cast<pv::designer::TICKETS *>(shell->ACHILDWINDOWS.value(0).data());
    ASSERT_NE(t, nullptr);
    struct Case
    {
        const char *name;
        int modeButton;    // the mode's button, disabled in it
        bool fontBoxes;    // the font boxes take input
    };
    const Case cases[] = {
        {"preview", 13123, false},
        {"text", 13122, true},
        {"select", 13121, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The designer is put in the case's mode before saving.
        ASSERT_TRUE(shell->COMMAND(c.modeButton));
        // Names the layout after the mode and accepts the save dialog; any other dialog is left
        // untouched.
        pv::gui::ScopedDialogRunner save([&](pv::gui::Dialog &d) {
            if (auto *s = qobject_cast<pv::layout::SAVELAYOUT *>(&d)) {
                s->SINGLELINEEDIT1->setText(QStringLiteral("Saved in %1 mode").arg(c.name));
                s->PUSHBUTTON1->click();
            }
        });
        ASSERT_TRUE(t->SAVE());
        MYTOOLBAR *bar = shell->TOOLBAR();
        EXPECT_FALSE(bar->isHidden());
        // After the save the toolbar buttons are enabled except the mode's own, so the save must
        // not leave a mode unshown.
        for (int id : {13121, 13122, 13123, 13124})
            EXPECT_EQ(bar->isItemEnabled(id), id != c.modeButton) << id;
        // The font name and size boxes take input only in TEXT mode.
        EXPECT_EQ(shell->O_FACECB->isEnabled(), c.fontBoxes);
        EXPECT_EQ(shell->O_SIZECB->isEnabled(), c.fontBoxes);
        // Boxes that take input show the font being edited; their captions go with them.
        if (c.fontBoxes) {
            EXPECT_FALSE(shell->O_FACECB->currentText().trimmed().isEmpty());
            EXPECT_FALSE(shell->O_SIZECB->currentText().trimmed().isEmpty());
        }
        // The FNAME and FSIZE captions are enabled with their boxes.
        for (const char *caption : {"FNAME", "FSIZE"}) {
            const auto *label = bar->findChild<QLabel *>(QString::fromLatin1(caption));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->isEnabled(), c.fontBoxes) << caption;
        }
    }
}

TEST_F(ShellDesigners, ARecentItemWhoseLayoutIsGoneLeavesTheList)
{
    // Deleted elsewhere (another copy of the program) after the list was built.
    {
        // Deletes the record directly in the table, behind the back of the shell, whose recent
        // list was built earlier.
        pv::dbf::DBSERVER layouts(pv::dbf::FILESPEC(dir.file(QStringLiteral("layout.dbf"))), true, false);
        ASSERT_TRUE(layouts.STATUS().isEmpty()) << layouts.STATUS().toStdString();
        bool found = false;
        // Every matching record is locked and deleted, not only the first.
        for (layouts.GOTOP(); !layouts.EOF_(); layouts.SKIP(1)) {
            if (layouts.FIELDGET("LODE").toString().trimmed() == QLatin1String("Sample theater ticket")) {
                ASSERT_TRUE(layouts.RLOCK());
                layouts.DELETE();
                found = true;
            }
        }
        // Closed before the shell reads the table, so the deletion is there to see.
        layouts.CLOSE();
        ASSERT_TRUE(found);
    }
    ASSERT_TRUE(shell->COMMAND(13002)); // a card designer stays open meanwhile
    // The recent list still holds the layout, as it was built before the deletion.
    ASSERT_EQ(ARECENT.at(2).lode.trimmed(), "Sample theater ticket");
    QStringList told;
    // Answers every message box Ok and records its caption.
    pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
        told << r.caption;
        return pv::gui::Reply::Ok;
    });
    // COMMAND reports the id as handled even though the layout could not be opened.
    EXPECT_TRUE(shell->COMMAND(13003));
    EXPECT_EQ(told, QStringList{"Layout not opened"});
    for (const RecentEntry &e : ARECENT)
        EXPECT_NE(e.lode.trimmed(), "Sample theater ticket");
    // Ids that have no menu item are skipped.
    for (int id = 13001; id <= 13005; ++id) {
        if (const QAction *item = shell->MENU()->item(id))
            EXPECT_FALSE(item->text().contains("Sample theater ticket")) << id;
    }
    // The open card designer keeps its toolbar and its items stay greyed.
    EXPECT_FALSE(shell->TOOLBAR()->isHidden());
    // The open card designer keeps the card items greyed.
    EXPECT_FALSE(shell->MENU()->isItemEnabled(13001));
    // With the entry removed the raffle ticket moves up to third place, and its item is enabled,
    // since no ticket designer is open.
    EXPECT_TRUE(shell->MENU()->isItemEnabled(13003)) << "the ticket sample moved up";
}

} // namespace shell_designers_test
