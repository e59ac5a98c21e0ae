// The help window on a real window system with a window manager, on a
// screen of 1366 x 768 (under-x.sh): it opens over the main window and whole
// on the screen, its frame from the window manager included.
#include "app/helpwindow.h"
#include "app/shellwindow.h"
#include "tests/app/shell_helpers.h"
#include "tests/desktop/desktop_steps.h"

#include <QApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QTest>
#include <QWindow>

#include <cstdlib>

#include <gtest/gtest.h>

namespace help_window_test {

using namespace pv;

TEST(RealDesktop, TheHelpWindowOpensOverTheMainWindowWholeWithItsFrame)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through under-x.sh";
    pvtest::TempDataFolder dir(true);
    app::STANDARDSHELLWINDOW *shell = desktoptest::startShown(dir);
    ASSERT_NE(shell, nullptr);

    // Moved right and low on the screen, where the help window's height does
    // not fit below the main window's middle: only the frame keeps it on the
    // screen. A window manager left to place it puts it where the screen is
    // free, to the left.
    const QRect area = shell->screen()->availableGeometry();
    const QPoint at(area.right() + 1 - 900 - 20, area.y() + 320);
    shell->setGeometry(QRect(at, QSize(900, 400)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shell->geometry().left() >= at.x() - 20 && shell->geometry().top() >= at.y() - 20; }, 120000));
    ASSERT_TRUE(shell->COMMAND(30306)) << "Help Index (F1)";
    auto *help = shell->findChild<app::HELPWINDOW *>();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help, 120000));
    // Decorated and placed by the window manager: its frame is known.
    const auto framed = [help] { return help->frameGeometry().top() < help->geometry().top(); };
    EXPECT_TRUE(QTest::qWaitFor(framed, 120000)) << "no frame from the window manager";

    const QRect frame = help->frameGeometry(), owner = shell->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height() << " on " << area.width() << "x" << area.height();
    EXPECT_LE(std::abs(frame.center().x() - owner.center().x()), 2)
        << "over its owner: centred at " << frame.center().x() << ", the owner at " << owner.center().x();
    EXPECT_FALSE(help->browser()->toPlainText().isEmpty());

    help->close();
    shellfx::shutDown();
}

} // namespace help_window_test
