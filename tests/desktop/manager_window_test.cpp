// The graphics manager among the program's windows on a real window system
// with a window manager (under-x.sh), with real input: a click on a designer
// leaves it above the main window, and its menu command brings it back.
#include "app/shellwindow.h"
#include "tests/app/shell_helpers.h"
#include "tests/desktop/desktop_steps.h"
#include "tools/imagemanager.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace manager_window_test {

using namespace pv;
using namespace desktoptest;

namespace {

// Whether the window manager stacks the one window above the other.
bool stackedAbove(const QWidget *upper, const QWidget *lower)
{
    const QList<WId> order = stackingOrder();
    const qsizetype up = order.indexOf(upper->winId());
    const qsizetype low = order.indexOf(lower->winId());
    return up >= 0 && low >= 0 && up > low;
}

} // namespace

TEST(RealDesktop, TheGraphicsManagerStaysAboveTheMainWindowAndItsCommandBringsItBack)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through under-x.sh";
    pvtest::TempDataFolder dir(true);
    app::STANDARDSHELLWINDOW *shell = desktoptest::startShown(dir);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(shell->COMMAND(13004)) << "the recent sample raffle ticket";
    QWidget *designer = shell->ACHILDWINDOWS.value(0).data();
    ASSERT_NE(designer, nullptr);

    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    tools::DLGIMAGES *manager = nullptr;
    bool aboveAfterClick = false;
    bool activeAfterCommand = false;
    Steps user;
    user.steps = {
        {"the manager up beside the designer",
         {},
         [&] {
             manager = qobject_cast<tools::DLGIMAGES *>(shell->OIMGR.data());
             if (!exposed(manager))
                 return false;
             // To the right, off the left of the designer's title bar where the click goes.
             const QRect screen = manager->screen()->availableGeometry();
             if (manager->frameGeometry().right() < screen.right() - 5)
                 manager->move(screen.right() - manager->frameGeometry().width(), screen.y() + 60);
             return manager->frameGeometry().right() >= screen.right() - 5;
         }},
        // A window of another program above the main window: once the main
        // window is above it again, the window manager has raised what was
        // clicked, and the stacking can be read.
        {"another window above the main window",
         [&] {
             // In a lower corner of the screen, away from where the click goes.
             const QRect screen = shell->screen()->availableGeometry();
             const QWidget *frame = designer->parentWidget();
             const bool clickLeft = frame->mapToGlobal(QPoint(40, 0)).x() < screen.center().x();
             other.setGeometry(clickLeft ? screen.right() - 170 : screen.x() + 10, screen.bottom() - 130, 160, 100);
             other.show();
             other.raise();
         },
         [&] { return exposed(&other) && stackedAbove(&other, shell); }},
        {"a click on the designer",
         [&] {
             const QWidget *frame = designer->parentWidget();
             clickAt(frame->mapToGlobal(QPoint(40, frame->contentsMargins().top() / 2)));
         },
         [&] {
             return QApplication::activeWindow() == shell && activeWindowId() == shell->winId()
                    && stackedAbove(shell, &other);
         }},
        {"the stacking read", [&] { aboveAfterClick = stackedAbove(manager, shell); }, [] { return true; }},
        {"Utilities > Graphics Manager",
         [&] { xdotool({"key", "alt+u", "g"}); },
         [&] {
             activeAfterCommand = QApplication::activeWindow() == manager && activeWindowId() == manager->winId();
             return activeAfterCommand;
         },
         30000},
        {"the manager left with its Cancel button",
         [&] { clickAt(centreOf(manager->PUSHBUTTON3)); },
         [&] { return !manager->isVisible(); }},
    };
    user.finished = [&] {
        if (manager && manager->isVisible())
            manager->ENDDIALOG(0);
    };
    user.run([&] { shell->OPENIMAGES(); });

    EXPECT_TRUE(aboveAfterClick) << "the manager stays above the main window";
    EXPECT_TRUE(activeAfterCommand) << "its command raises and activates it";
    EXPECT_TRUE(user.missed.isEmpty()) << "waited in vain for: " << user.missed.join(", ").toStdString();
    shellfx::shutDown();
}

} // namespace manager_window_test
