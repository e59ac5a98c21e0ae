// The Utilities commands of the main window open their tools.
#include "app/shellwindow.h"
#include "tests/app/shell_helpers.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "tools/imagemanager.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace shell_tools_test {

using pv::app::STANDARDSHELLWINDOW;

namespace {
// Each test swaps in a scanner check that always answers false, so the graphics tool runs the same
// on any machine, and keeps the check it replaced to put back afterwards.
class ShellTools : public ::testing::Test
{
protected:
    // setScannerCheck returns the check it replaces, so this member initialiser installs the new
    // check before each test body runs and stores the earlier one for TearDown.
    pv::tools::DLGIMAGES::ScannerCheck previous = pv::tools::DLGIMAGES::setScannerCheck([] { return false; });
    void TearDown() override
    {
        // The shell and anything it opened end first; only then is the earlier scanner check
        // restored.
        shellfx::shutDown();
        pv::tools::DLGIMAGES::setScannerCheck(previous);
    }
};
} // namespace

TEST_F(ShellTools, UtilitiesCommandsOpenTheirDialogs)
{
    pvtest::TempDataFolder dir(true);
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    QStringList opened;
    // Each dialog run while the runner is in scope is recorded by its title and ended at once with
    // 0, so each COMMAND returns instead of waiting for input.
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        opened << d.windowTitle();
        d.ENDDIALOG(0);
    });
    struct Case
    {
        int id;
        const char *caption;
    };
    // Each Utilities id must open exactly one dialog with this title; for example, 30302 must
    // leave opened as {"Select a number"}.
    for (const Case c : {Case{30302, "Select a number"}, Case{30300, "Select an image"}, Case{30303, "Backup data files"},
                         Case{30304, "Restore data files."}}) {
        // Cleared per case so that a title recorded for one id cannot satisfy the next id's
        // expectation.
        opened.clear();
        EXPECT_TRUE(shell->COMMAND(c.id)) << c.id;
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.caption)}) << c.id;
    }
    // The graphics manager is kept and shown again as it was.
    QWidget *manager = shell->OIMGR;
    // The 30300 case in the loop must have left its manager in OIMGR; without it the identity
    // check below has nothing to compare.
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(shell->COMMAND(30300));
    EXPECT_EQ(shell->OIMGR.data(), manager);
}

// While the graphics manager is up the main window works: choosing it again
// brings the one manager forward, another utility opens, and closing the main
// window ends the manager before the window goes.
TEST_F(ShellTools, TheGraphicsManagerLeavesTheMainWindowWorking)
{
    pvtest::TempDataFolder dir(true);
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    // With WA_DeleteOnClose the window is deleted some time after it closes, which alive and the
    // destroyed hook observe.
    shell->setAttribute(Qt::WA_DeleteOnClose); // as the program runs it
    const QPointer<STANDARDSHELLWINDOW> alive(shell);
    QPointer<QWidget> manager;
    bool managerUpWhenTheWindowWent = true;
    // Runs while the window is destroyed. Starting from true makes the last check fail if the
    // window is never destroyed.
    QObject::connect(shell, &QObject::destroyed, [&] { managerUpWhenTheWindowWent = manager && manager->isVisible(); });
    QStringList opened;
    bool secondReturned = false;
    // The zero-delay timer fires inside the wait of the first COMMAND(30300) below, so these
    // checks run while that command has not yet returned.
    QTimer::singleShot(0, [&] {
        manager = shell->OIMGR;
        ASSERT_TRUE(manager && manager->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the other windows take input";
        // A nested 30300 must return while the outer one is still waiting; secondReturned shows it
        // did.
        EXPECT_TRUE(shell->COMMAND(30300));
        secondReturned = true;
        EXPECT_EQ(shell->OIMGR.data(), manager.data()) << "one manager";
        {
            // Scoped to this block so that only the 30302 dialog is answered, and the runner is
            // gone before the window closes.
            pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
                opened << d.windowTitle();
                d.ENDDIALOG(0);
            });
            EXPECT_TRUE(shell->COMMAND(30302));
        }
        // Closing here is what lets the outer COMMAND return; deletion follows later in the event
        // loop.
        shell->close();
    });
    EXPECT_TRUE(shell->COMMAND(30300));
    EXPECT_TRUE(secondReturned);
    EXPECT_EQ(opened, QStringList{"Select a number"});
    EXPECT_TRUE(alive) << "the window outlives the command that waited for the manager";
    // qWaitFor keeps the event loop running for up to 60000 ms so that the deferred deletion can
    // happen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive; }, 60000)) << "and then closes";
    EXPECT_FALSE(managerUpWhenTheWindowWent);
}

TEST_F(ShellTools, RestoreWaitsUntilTheDesignersAreClosed)
{
    pvtest::TempDataFolder dir(true);
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    // The designer is listed in ACHILDWINDOWS as well as shown, so the shell counts it as an open
    // designer.
    shell->ACHILDWINDOWS << shellfx::openDesigner(shell);
    QStringList boxes;
    pv::gui::ScopedAnswerer answerer([&](const pv::gui::BoxRequest &r) {
        boxes << r.caption;
        return pv::gui::Reply::Ok;
    });
    int dialogs = 0;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        ++dialogs;
        d.ENDDIALOG(0);
    });
    EXPECT_TRUE(shell->COMMAND(30304));
    // While a designer is open, restore opens no dialog and shows only the "WARNING!!!" box.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(boxes, QStringList{"WARNING!!!"});
    EXPECT_TRUE(shell->COMMAND(30303)) << "a backup only reads the tables";
    // A backup opens its one dialog even though the designer is still open.
    EXPECT_EQ(dialogs, 1);
}

} // namespace shell_tools_test
