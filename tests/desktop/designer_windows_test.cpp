// The designers among the main window's windows on a real window system
// with a window manager (under-x.sh), driven by real input: the designer
// toolbar after a rebuild.
#include "app/shellwindow.h"
#include "designer/tickets.h"
#include "layout/savelayoutdlg.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/msgbox.h"
#include "tests/app/shell_helpers.h"
#include "tests/desktop/desktop_steps.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace designer_windows_test {

using namespace pv;
using namespace desktoptest;
using designer::DesignerWindow;

namespace {

struct RealDesktopDesigners : ::testing::Test
{
    pvtest::TempDataFolder dir{true};
    app::STANDARDSHELLWINDOW *shell = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through under-x.sh";
        shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
        app::dismissSplash();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell, 120000));
    }

    void TearDown() override
    {
        for (const QPointer<QWidget> &w : shell->ACHILDWINDOWS)
            if (auto *d = qobject_cast<DesignerWindow *>(w.data()))
                d->LCHANGE = false;
        shellfx::shutDown();
    }

    // The recent layout of that format, in its designer.
    bool openRecent(const QString &format)
    {
        for (int n = 1; n <= app::ARECENT.size(); ++n)
            if (app::ARECENT.at(n - 1).foid.trimmed() == format)
                return shell->COMMAND(13000 + n);
        return false;
    }

    DesignerWindow *lastOpened() const
    {
        return shell->ACHILDWINDOWS.isEmpty() ? nullptr
                                              : qobject_cast<DesignerWindow *>(shell->ACHILDWINDOWS.last().data());
    }

    // Closes every designer without its save question or a new selection.
    void closeAll()
    {
        shell->LQUITING = true;
        const QList<QPointer<QWidget>> open = shell->ACHILDWINDOWS;
        for (const QPointer<QWidget> &w : open) {
            if (auto *d = qobject_cast<DesignerWindow *>(w.data())) {
                d->LCHANGE = false;
                d->parentWidget()->close();
            }
        }
        shell->LQUITING = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell->ACHILDWINDOWS.isEmpty(); }, 120000));
    }

    // Waits until the main window has the input again after a dialog.
    bool backInMainWindow() const
    {
        const bool back = QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == shell && QApplication::focusWidget(); }, 120000);
        // What its activation set off is handled by now.
        QTest::qWait(300);
        return back;
    }
};

QWidget *modal()
{
    return QApplication::activeModalWidget();
}

} // namespace

// A rename or delete in the layout selection of a second designer rebuilds
// the recent list and the toolbar; cancelled, it leaves the open designer
// with its toolbar, shown as its mode has it.
TEST_F(RealDesktopDesigners, TheToolbarStaysWhileADesignerIsOpenAfterARenameOrDeleteInAnotherSelection)
{
    gui::ScopedAnswerer answers([](const gui::BoxRequest &) { return gui::Reply::Ok; });
    struct Case
    {
        const char *what;
        QPushButton *layout::SELECTLAYOUT::*button;
    };
    for (const Case c : {Case{"renamed", &layout::SELECTLAYOUT::PUSHBUTTON2},
                         Case{"deleted", &layout::SELECTLAYOUT::PUSHBUTTON3}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openRecent(QStringLiteral("T401"))) << "the sample raffle ticket, from the recent list";
        DesignerWindow *open = lastOpened();
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return exposed(shell->TOOLBAR()); }, 120000));

        QPointer<layout::SELECTLAYOUT> selection;
        Steps user;
        user.steps = {
            {"the layout selection up",
             {},
             [&] {
                 selection = qobject_cast<layout::SELECTLAYOUT *>(modal());
                 return exposed(selection) && selection->LISTBOX1->currentItem();
             }},
            {"the layout renamed or deleted",
             [&] { clickAt(centreOf((*selection).*c.button)); },
             [&] {
                 // The rename asks for the new name.
                 if (auto *rename = qobject_cast<layout::RENAMELAYOUT *>(modal()); exposed(rename)
                     && rename->SINGLELINEEDIT1->text() != u"Renamed") {
                     rename->SINGLELINEEDIT1->setText(QStringLiteral("Renamed"));
                     clickAt(centreOf(rename->PUSHBUTTON1));
                 }
                 return selection->LRNMDEL && modal() == selection;
             }},
            {"the selection cancelled", [&] { clickAt(centreOf(selection->PUSHBUTTON4)); }, [] { return !modal(); }},
        };
        // After a save the Selection commands are enabled again: the 4-up one.
        user.run([&] { shell->OPENTICKETS4(); });
        EXPECT_TRUE(user.missed.isEmpty()) << "waited in vain for: " << user.missed.join(", ").toStdString();
        ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
        ASSERT_TRUE(backInMainWindow());
        EXPECT_TRUE(exposed(shell->TOOLBAR())) << "the designer toolbar is shown";
        for (int id : {13115, 13117}) // Save, Print
            EXPECT_TRUE(shell->isToolbarItemEnabled(id)) << id;
        closeAll();
    }
}

} // namespace designer_windows_test
