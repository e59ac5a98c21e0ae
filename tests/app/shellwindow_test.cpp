/*
 * Starts the main window through startApplication in a temporary data folder and checks its
 * start-up state, the menus it builds and rebuilds, how a command id reaches either the window or
 * the active designer, and how Exit and close ask each designer first. Tables are written
 * beforehand with the fixture helpers, and scoped runners answer dialogs and message boxes so that
 * no test waits for input. Every start must be ended with shellfx::shutDown, which TearDown calls,
 * so that OSHELL, the edition flags, the recent list and the folder guard are empty again for the
 * next test; tests that loop over cases also call it once per case.
 */
#include "app/globals.h"
#include "app/printsetdlg.h"
#include "app/shellwindow.h"
#include "tests/app/shell_fixture.h"
#include "tests/app/shell_helpers.h"
#include "platform/gui/msgbox.h"
#include "printing/printcommand.h"

#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace shellwindow_test {

using namespace pv::app;
using shellfx::FakeDesigner;

namespace {

class Shell : public ::testing::Test
{
protected:
    void TearDown() override { shellfx::shutDown(); }
};

// Creates an empty file at path, or empties an existing one; the file closes when f goes out of
// scope. A failed ASSERT only leaves this helper, not the test.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Drops every 0 id so that only the nonzero ids are compared or read.
QList<int> withoutSeparators(QList<int> ids)
{
    ids.removeAll(0);
    return ids;
}

} // namespace

TEST_F(Shell, StartsFromTheDeliveredTables)
{
    pvtest::TempDataFolder dir(true);
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(OSHELL.data(), shell);
    EXPECT_TRUE(shell->isVisible());
    EXPECT_EQ(shell->windowTitle(), "Pellandrovick Pro  - (Version " PVPRO_VERSION ")");
    EXPECT_FALSE(LEDITION);
    EXPECT_TRUE(LCUSTOMFORMATS); // the delivered formats hold C901 and C902
    EXPECT_TRUE(shell->MENU()->hasItem(30288));
    // The delivered settings table took its place and was read.
    EXPECT_TRUE(QFile::exists(dir.file("sysset.dbf")));
    EXPECT_FALSE(QFile::exists(dir.file("syssetnu.dbf")));
    // The delivered settings read as LPMFEDGE and LRITEDGE set and the other three cleared.
    EXPECT_TRUE(LPMFEDGE && LRITEDGE && !LPJSPOOL && !LPFROT && !LPSETSIZ);
    // The samples, newest first.
    QStringList captions;
    // itemIds(30293) is read without its 0 ids before the captions are collected, so only the four
    // sample entries are compared.
    for (int id : withoutSeparators(shell->MENU()->itemIds(30293)))
        captions << shell->MENU()->item(id)->text();
    EXPECT_EQ(captions, (QStringList{"Auction card - Sample bucket raffle card", "Auction card - Sample auction card",
                                     "Ticket - Sample theater ticket", "Ticket - Sample raffle ticket"}));
    EXPECT_TRUE(shell->TOOLBAR() && shell->TOOLBAR()->isHidden());
    EXPECT_FALSE(shell->clockLabel()->text().isEmpty());
    // The splash is still up after start-up; SplashGoesAtTheFirstResizeOrMenuHighlight checks when
    // it leaves.
    EXPECT_TRUE(OSPLASH);
}

TEST_F(Shell, MenuAfterARebuild)
{
    // bar holds the expected top-level ids and order the items under 30310. In the edition, 30317
    // is added to the bar and 30311 to that menu.
    struct Case { const char *name; bool edition; bool custom; QList<int> bar; QList<int> order; bool customItem; };
    const Case cases[] = {
        {"plain", false, false, {30277, 30298, 30305, 30310, 30316}, {30312, 30313, 30314}, false},
        {"edition", true, false, {30277, 30298, 30305, 30310, 30316, 30317}, {30311, 30312, 30313, 30314}, false},
        {"custom formats", false, true, {30277, 30298, 30305, 30310, 30316}, {30312, 30313, 30314}, true},
        {"both", true, true, {30277, 30298, 30305, 30310, 30316, 30317}, {30311, 30312, 30313, 30314}, true},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir;
        // A C901 row is what makes custom formats true in these cases; T401 in its place keeps it
        // false.
        shellfx::writeFormats(dir.file("formats.dbf"), {{"T301"}, {c.custom ? "C901" : "T401"}});
        // The presence of custom_kvl.txt alone selects the edition.
        if (c.edition)
            touch(dir.file("custom_kvl.txt"));
        STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
        // Round 0 checks the menu built at start, and round 1 the one rebuilt by GETLAST5(true),
        // so both builds must agree.
        for (int round = 0; round < 2; ++round) { // at start-up and after a save
            STANDARDSHELLMENU *menu = shell->MENU();
            EXPECT_EQ(menu->barIds(), c.bar) << c.name;
            EXPECT_EQ(menu->itemIds(30310), c.order) << c.name;
            EXPECT_EQ(menu->hasItem(30288), c.customItem) << c.name;
            EXPECT_FALSE(menu->hasItem(30294)) << c.name;
            EXPECT_TRUE(menu->itemIds(30293).isEmpty()) << c.name << ": no layout file, no recent items";
            QList<int> selection = menu->itemIds(30277);
            // 30293 sits at index 14 in the selection menu, or at 15 when the custom item is
            // present.
            EXPECT_EQ(selection.indexOf(30293), c.customItem ? 15 : 14) << c.name;
            EXPECT_EQ(selection.last(), 30297) << c.name;
            shell->GETLAST5(true);
        }
        // Each case starts its own shell in its own folder, so each one is shut down before the
        // next starts.
        shellfx::shutDown();
    }
}

TEST_F(Shell, RecentItemsAfterASaveAreDisabled)
{
    pvtest::TempDataFolder dir;
    // The stamps increase row by row. Newest first, the C901 row "Three" becomes 13001, AU01
    // becomes 13002 and T301 "One" becomes 13003.
    shellfx::writeLayouts(dir.file("layout.dbf"), {{"T301", "One", "20260101", "10:00:00"},
                                                   {"AU01", "Two", "20260102", "10:00:00"},
                                                   {"C901", "Three", "20260103", "10:00:00"}});
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->MENU()->itemIds(30293), (QList<int>{13001, 13002, 13003}));
    EXPECT_EQ(shell->MENU()->item(13002)->text(), "Auction card - Two");
    // A recent item binds to OPENITEMn by its position, so 13003 calls OPENITEM3; its description
    // is the caption of its row.
    EXPECT_EQ(shell->MENU()->binding(13003)->method, "OPENITEM3");
    EXPECT_EQ(shell->MENU()->binding(13003)->description, "Ticket - One");
    for (int id = 13001; id <= 13003; ++id)
        EXPECT_TRUE(shell->MENU()->isItemEnabled(id));
    // A rebuild with true, as after a save, keeps the three recent items but disables each of
    // them.
    shell->GETLAST5(true);
    for (int id = 13001; id <= 13003; ++id)
        EXPECT_FALSE(shell->MENU()->isItemEnabled(id)) << id;
    // The designer bindings come with every rebuild.
    EXPECT_EQ(shell->MENU()->binding(13115)->method, "SAVE");
    EXPECT_EQ(shell->MENU()->binding(13109)->method, "OPENQUICKHELP");
    // 13115 is bound to SAVE without having a menu item of its own.
    EXPECT_FALSE(shell->MENU()->hasItem(13115));
}

TEST_F(Shell, AcceleratorsAndDescriptions)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    QAction *exit = shell->MENU()->item(30297);
    QAction *help = shell->MENU()->item(30306);
    EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    // The shortcut is set on the action and also shown after a tab in the item's text.
    EXPECT_EQ(exit->text(), "E&xit\tAlt+F4");
    EXPECT_EQ(exit->statusTip(), "End of application");
    EXPECT_EQ(help->statusTip(), "Index of Help");
    EXPECT_TRUE(shell->MENU()->item(30299)->statusTip().isEmpty());
    EXPECT_EQ(shell->MENU()->binding(30297)->helpContext, "File_Exit");
}

TEST_F(Shell, CommandsRunOnTheMainWindowOrTheActiveDesigner)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    // The designer opened last is the active subwindow, so the first commands go to second.
    FakeDesigner *first = shellfx::openDesigner(shell);
    FakeDesigner *second = shellfx::openDesigner(shell);

    EXPECT_TRUE(shell->COMMAND(13115)); // SAVE
    EXPECT_EQ(second->calls, QStringList{"SAVE"});
    EXPECT_TRUE(first->calls.isEmpty());

    // A toolbar button delivers the same id.
    shell->TOOLBAR()->button(13117)->trigger();
    EXPECT_EQ(second->calls, (QStringList{"SAVE", "PRINTIT"}));
    EXPECT_FALSE(shell->TOOLBAR()->ISCLICKED(13117)) << "a click does not press the button";

    // Making the first subwindow active sends the commands that follow to first.
    shell->mdiArea()->setActiveSubWindow(shell->mdiArea()->subWindowList().first());
    EXPECT_TRUE(shell->COMMAND(13130)); // FONTBOLD
    EXPECT_EQ(first->calls, QStringList{"FONTBOLD"});

    // The main window's own method wins over a designer method of that name.
    bool dialogRan = false;
    {
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            dialogRan = d.objectName() == "PRINTSETDLG";
            d.ENDDIALOG(0);
        });
        // 30299 is bound to PRINTSET. The shell's PRINTSETDLG must run, and the designer's
        // PRINTSET must not be called.
        EXPECT_TRUE(shell->COMMAND(30299));
    }
    EXPECT_TRUE(dialogRan);
    EXPECT_FALSE(first->calls.contains("PRINTSET"));

    // A command whose method nobody has says so; an id without a binding
    // is no command at all.
    QStringList told;
    {
        pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
            told << r.text;
            return pv::gui::Reply::Ok;
        });
        // The method of 4243 exists on neither the shell nor the designer, so COMMAND returns
        // false and a box names the caption without its & marker.
        shell->MENU()->REGISTERITEM(4243, {"NOSUCHCOMMAND", "&Nothing at all", {}, {}});
        EXPECT_FALSE(shell->COMMAND(4243));
        EXPECT_FALSE(shell->COMMAND(13121)); // the stand-in has no EDITLAYOUT
        // 4242 has no binding, so it returns false without a box; told therefore holds just two
        // texts.
        EXPECT_FALSE(shell->COMMAND(4242));
    }
    EXPECT_EQ(told, (QStringList{"\u201CNothing at all\u201D is not available in this version of Pellandrovick Pro.",
                                 "\u201CEdit Layout\u201D is not available in this version of Pellandrovick Pro."}));

    // Quick help goes to the designer activated last.
    EXPECT_TRUE(shell->COMMAND(13109));
    EXPECT_TRUE(first->calls.contains("QUICKHELP"));
}

TEST_F(Shell, MenuItemTriggersItsCommand)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    bool dialogRan = false;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        dialogRan = true;
        d.ENDDIALOG(0);
    });
    // Triggering the action goes through the same binding as COMMAND(30299), so the dialog runs.
    shell->MENU()->item(30299)->trigger();
    EXPECT_TRUE(dialogRan);
}

TEST_F(Shell, ExitClosesTheDesignersAndTheWindow)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    QPointer<FakeDesigner> a = shellfx::openDesigner(shell);
    QPointer<FakeDesigner> b = shellfx::openDesigner(shell);
    bool quittingSeen = false;
    // Reads LQUITING from inside a designer's closeEvent, which shows that FILEEXIT sets it before
    // it closes the designers.
    a->onClose = [&] { quittingSeen = shell->LQUITING; };
    shell->FILEEXIT();
    EXPECT_TRUE(quittingSeen);
    EXPECT_TRUE(shell->LQUITING);
    EXPECT_FALSE(shell->isVisible());
    // Each designer is asked to close exactly once.
    EXPECT_EQ(a->calls.count("close"), 1);
    EXPECT_EQ(b->calls.count("close"), 1);
}

TEST_F(Shell, RefusingDesignerKeepsTheProgramOpen)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    FakeDesigner *keeps = shellfx::openDesigner(shell);
    QPointer<FakeDesigner> goes = shellfx::openDesigner(shell);
    // closeEvent now ignores the event, which refuses the close.
    keeps->refuseClose = true;

    // One refusal stops Exit: the window stays visible and LQUITING stays false.
    shell->FILEEXIT();
    EXPECT_TRUE(shell->isVisible());
    EXPECT_FALSE(shell->LQUITING);
    EXPECT_EQ(keeps->calls.count("close"), 1);

    // The title bar's close asks the same way.
    EXPECT_FALSE(shell->close());
    EXPECT_TRUE(shell->isVisible());
    EXPECT_FALSE(shell->LQUITING);
    // The second count shows that close() asked the refusing designer again.
    EXPECT_EQ(keeps->calls.count("close"), 2);

    keeps->refuseClose = false;
    EXPECT_TRUE(shell->close());
    EXPECT_FALSE(shell->isVisible());
    EXPECT_TRUE(shell->LQUITING);
}

TEST_F(Shell, ClosingTheWindowWhileExitRunsDoesNotReEnter)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    FakeDesigner *d = shellfx::openDesigner(shell);
    // A designer's close that in turn closes the main window, as a window
    // manager's close would arrive in the middle of Exit.
    bool nestedResult = true;
    // Calls close() from within FILEEXIT; it must return false rather than start a second round of
    // closing.
    d->onClose = [&] { nestedResult = shell->close(); };
    shell->FILEEXIT();
    EXPECT_FALSE(nestedResult);
    // One close for the designer, then Exit still finishes and hides the window.
    EXPECT_EQ(d->calls.count("close"), 1);
    EXPECT_FALSE(shell->isVisible());
}

TEST_F(Shell, SplashGoesAtTheFirstResizeOrMenuHighlight)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(OSPLASH);
    EXPECT_TRUE(OSPLASH->isVisible());
    // processEvents delivers the move, and a move alone must leave the splash up.
    shell->move(shell->pos() + QPoint(30, 20));
    QCoreApplication::processEvents();
    EXPECT_TRUE(OSPLASH) << "moving keeps the splash";
    // The resize is checked without processing events, so the splash must go at once.
    shell->resize(shell->size() + QSize(40, 30));
    EXPECT_FALSE(OSPLASH) << "the splash is gone and its reference reads null";
    shell->resize(shell->size() + QSize(10, 10)); // nothing left to destroy

    // A second start in a fresh folder tests the other way the splash goes: a menu item being
    // highlighted.
    shellfx::shutDown();
    pvtest::TempDataFolder again;
    shell = shellfx::startIn(again);
    ASSERT_TRUE(OSPLASH);
    // hovered is emitted directly on popup 30298 for item 30299, without any real mouse movement.
    emit shell->MENU()->popup(30298)->hovered(shell->MENU()->item(30299));
    EXPECT_FALSE(OSPLASH);
}

TEST_F(Shell, ActiveDesignerReadsNullOnceDestroyed)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    FakeDesigner *d = shellfx::openDesigner(shell);
    EXPECT_EQ(shell->OACTIVE.data(), d);
    // Deleting the subwindow destroys the designer along with it; OACTIVE then reads null rather
    // than pointing at the destroyed designer.
    delete shell->mdiArea()->subWindowList().first();
    EXPECT_FALSE(shell->OACTIVE);
    shell->OPENQUICKHELP(); // nothing to call, nothing read
    // CHECKFONT must also cope with there being no active designer.
    shell->CHECKFONT(1);
}

TEST_F(Shell, ClosingThePreviousVersionQuestionEndsTheStart)
{
    struct Case { const char *name; pv::gui::Reply reply; bool started; };
    const Case cases[] = {
        {"closed", pv::gui::Reply::Closed, false},
        {"yes", pv::gui::Reply::Yes, true},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir(true);
        // A release's update tables beside the user's own.
        for (const char *name : {"formats.dbf", "layout.dbf", "layout.dbt", "seating.dbf"})
            ASSERT_TRUE(QFile::copy(dir.file(name), dir.file(QStringLiteral("x") + name)));
        // The question must be asked exactly once per start. Closed ends the start with no shell,
        // OSHELL or splash, while Yes goes on.
        int asked = 0;
        pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
            ++asked;
            EXPECT_EQ(r.owner, nullptr) << "the question has no owner window";
            return c.reply;
        });
        STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
        EXPECT_EQ(asked, 1) << c.name;
        EXPECT_EQ(shell != nullptr, c.started) << c.name;
        EXPECT_EQ(bool(OSHELL), c.started) << c.name;
        EXPECT_EQ(bool(OSPLASH), c.started) << c.name;
        // xformats.dbf is still there only when the start ended, so a closed question leaves the
        // update tables in place.
        EXPECT_EQ(QFile::exists(dir.file("xformats.dbf")), !c.started) << c.name;
        shellfx::shutDown();
    }
}

TEST_F(Shell, PrintCommandsSeeTheRunsPrinterSettings)
{
    pvtest::TempDataFolder dir;
    // One record in field order: LPMFEDGE false, LRITEDGE true, LPJSPOOL true, LPFROT false,
    // LPSETSIZ true.
    shellfx::writeSysset(dir.file("sysset.dbf"), {{false, true, true, false, true}});
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    pv::printing::PrinterSettings s = pv::printing::currentPrinterSettings();
    // LPFROT is left out of the comparison; the other four match the record as written.
    EXPECT_EQ(std::tuple(s.LPMFEDGE, s.LRITEDGE, s.LPJSPOOL, s.LPSETSIZ), std::tuple(false, true, true, true));
    // A change in the printer setup holds for the next print at once.
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) {
        // The cast relies on 30299 running a PRINTSETDLG, as
        // CommandsRunOnTheMainWindowOrTheActiveDesigner checks by its object name.
        auto &dlg = static_cast<PRINTSETDLG &>(d);
        QTest::mouseClick(dlg.RADIOBUTTON1, Qt::LeftButton);
        QTest::mouseClick(dlg.CHECKBOX1, Qt::LeftButton);
        QTest::mouseClick(dlg.PUSHBUTTON1, Qt::LeftButton);
    });
    shell->COMMAND(30299);
    s = pv::printing::currentPrinterSettings();
    // After the clicks LPMFEDGE is true and LPJSPOOL false, seen by the next print without a
    // restart.
    EXPECT_EQ(std::tuple(s.LPMFEDGE, s.LPJSPOOL), std::tuple(true, false));
}

} // namespace shellwindow_test
