#include "app/globals.h"
#include "app/shellwindow.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "tests/app/shell_helpers.h"

#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace pv::app;

namespace {

class ShellDesigners : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
    }
    void TearDown() override { shellfx::shutDown(); }

    // The delivered samples, newest first: AU44, AU01, T301, T401.
    pvtest::TempDataFolder dir{true};
    STANDARDSHELLWINDOW *shell = nullptr;
    // Any "Save those changes?" is answered No; none is expected.
    pv::gui::ScopedAnswerer answers{[](const pv::gui::BoxRequest &) { return pv::gui::Reply::No; }};
};

} // namespace

TEST_F(ShellDesigners, RecentItemOpensTheTicketDesignerAndClosingUndoesIt)
{
    ASSERT_EQ(ARECENT.at(2).lode.trimmed(), "Sample theater ticket");
    EXPECT_TRUE(shell->COMMAND(13003));
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    QWidget *designer = shell->ACHILDWINDOWS.first();
    EXPECT_TRUE(shell->CHILDFOUND("TICKETS"));
    EXPECT_FALSE(shell->CHILDFOUND("AUCTION"));
    EXPECT_TRUE(designer->windowTitle().contains("Sample theater ticket")) << designer->windowTitle().toStdString();
    EXPECT_FALSE(shell->TOOLBAR()->isHidden());
    EXPECT_FALSE(shell->MENU()->isItemEnabled(30278));
    EXPECT_FALSE(shell->MENU()->isItemEnabled(30291));
    EXPECT_TRUE(shell->MENU()->isItemEnabled(30288)) << "custom formats stay available";
    EXPECT_EQ(shell->OACTIVE.data(), designer);

    // Designer commands from the toolbar reach it.
    EXPECT_TRUE(shell->COMMAND(13123)); // FORMVIEW
    EXPECT_FALSE(shell->TOOLBAR()->isItemEnabled(13123));

    QMdiSubWindow *frame = shell->mdiArea()->subWindowList().value(0);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    EXPECT_TRUE(shell->TOOLBAR()->isHidden());
    EXPECT_TRUE(shell->MENU()->isItemEnabled(30278));
    for (int id = 13001; id <= 13004; ++id)
        EXPECT_TRUE(shell->MENU()->isItemEnabled(id)) << id;
}

TEST_F(ShellDesigners, RecentItemsFollowTheKindOfOpenDesigner)
{
    shell->GETLAST5(true); // as after a save: all greyed
    ASSERT_TRUE(shell->COMMAND(13004));
    ASSERT_TRUE(shell->COMMAND(13003)); // a second ticket designer
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 2);
    shell->mdiArea()->subWindowList().first()->close();
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    // One ticket designer is still open: ticket items greyed, card items not.
    EXPECT_TRUE(shell->MENU()->isItemEnabled(13001));
    EXPECT_TRUE(shell->MENU()->isItemEnabled(13002));
    EXPECT_FALSE(shell->MENU()->isItemEnabled(13003));
    EXPECT_FALSE(shell->MENU()->isItemEnabled(13004));
    EXPECT_FALSE(shell->TOOLBAR()->isHidden()) << "one designer is left";
}

TEST_F(ShellDesigners, CancelledLayoutSelectionListsNothing)
{
    int asked = 0;
    pv::gui::ScopedDialogRunner cancel([&](pv::gui::Dialog &d) {
        ++asked;
        d.ENDDIALOG(0);
    });
    EXPECT_TRUE(shell->COMMAND(30278));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    EXPECT_TRUE(shell->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(shell->TOOLBAR()->isHidden());
    EXPECT_TRUE(shell->MENU()->isItemEnabled(30278));
}

TEST_F(ShellDesigners, CardLayoutsWaitForTheCardDesigner)
{
    ASSERT_TRUE(ARECENT.at(0).foid.startsWith("AU"));
    QStringList told;
    pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
        told << r.text;
        return pv::gui::Reply::Ok;
    });
    shell->COMMAND(13001);
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains("not available")) << told.first().toStdString();
}

TEST_F(ShellDesigners, ExitClosesAnOpenDesigner)
{
    ASSERT_TRUE(shell->COMMAND(13003));
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    QPointer<QWidget> designer = shell->ACHILDWINDOWS.first().data();
    shell->FILEEXIT();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell->isVisible());
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    EXPECT_TRUE(shell->LQUITING);
}

TEST_F(ShellDesigners, MainWindowGoesWithDesignersOpen)
{
    ASSERT_TRUE(shell->COMMAND(13003));
    ASSERT_TRUE(shell->COMMAND(13004));
    // Destroying the window with designers in it must not reach back into a
    // half-destroyed window.
    shellfx::shutDown();
    EXPECT_FALSE(OSHELL);
}
