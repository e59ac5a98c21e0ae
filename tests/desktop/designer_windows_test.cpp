// The designers among the main window's windows on a real window system
// with a window manager (under-x.sh), driven by real input: which designer
// is in front after a dialog, and the designer toolbar after a rebuild.
#include "app/shellwindow.h"
#include "designer/tickets.h"
#include "layout/savelayoutdlg.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/raffleprintdlg.h"
#include "tests/app/shell_helpers.h"
#include "tests/desktop/desktop_steps.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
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
    // A new layout opens with its background menu: nothing is chosen there.
    designer::ScopedPopupRunner popups{[](QMenu &, designer::MenuKind) { return nullptr; }};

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
        print::runDevice().printer().setOutputFileName(QString());
        shellfx::shutDown();
    }

    // A new layout of the format in the designer of that Selection command.
    DesignerWindow *openNew(void (app::STANDARDSHELLWINDOW::*command)(const QString &), const QString &format)
    {
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            auto *sel = qobject_cast<layout::SELECTLAYOUT *>(&d);
            ASSERT_NE(sel, nullptr);
            for (int i = 0; i < sel->LISTBOX2->count(); ++i)
                if (sel->LISTBOX2->item(i)->data(Qt::UserRole).toString().trimmed() == format)
                    sel->LISTBOX2->setCurrentRow(i);
            sel->PUSHBUTTON5->click();
        });
        (shell->*command)(format + u'0');
        return lastOpened();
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

    // The designer in front: the active one, on top of the others.
    DesignerWindow *front() const
    {
        QMdiSubWindow *active = shell->mdiArea()->activeSubWindow();
        const QList<QMdiSubWindow *> stack = shell->mdiArea()->subWindowList(QMdiArea::StackingOrder);
        if (!active || stack.isEmpty() || stack.last() != active)
            return nullptr;
        return qobject_cast<DesignerWindow *>(active->widget());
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

// Two designers open; the one in front prints or opens a dialog, in the mode
// it is in; when the dialog is done that designer is still the one in front.
TEST_F(RealDesktopDesigners, TheDesignerThatPrintedOrOpenedADialogStaysInFront)
{
    struct Case
    {
        const char *what;
        int mode;    // the mode command it is in
        int command; // what it runs
        std::function<void(Steps &, QString pdf)> user;
    };
    const auto escape = [](Steps &s, QString) {
        s.steps = {{"the dialog up", {}, [] { return exposed(modal()); }},
                   {"Escape", [] { xdotool({"key", "Escape"}); }, [] { return !modal(); }}};
    };
    const auto print = [](Steps &s, QString pdf) {
        s.steps = {{"the print dialog up", {}, [] { return exposed(qobject_cast<printing::TKPRINTDLG *>(modal())); }},
                   {"Print clicked",
                    [] { clickAt(centreOf(qobject_cast<printing::TKPRINTDLG *>(modal())->PUSHBUTTON1)); },
                    [pdf] { return !modal() && QFile::exists(pdf); }}};
    };
    const Case cases[] = {
        {"print dialog cancelled, from TEXT mode", 13122, 13117, escape},
        {"tickets printed, from TEXT mode", 13122, 13117, print},
        {"print dialog cancelled, from SELECT mode", 13121, 13117, escape},
        {"save dialog cancelled, from SELECT mode", 13121, 13115, escape},
        {"a question answered, from SELECT mode", 13121, 13124, escape},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = dir.file(QStringLiteral("tickets%1.pdf").arg(++n));
        QPrinter &printer = print::runDevice().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);

        DesignerWindow *other = openNew(&app::STANDARDSHELLWINDOW::OPENTICKETS3, QStringLiteral("T302"));
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(openRecent(QStringLiteral("T401"))) << "the sample raffle ticket, from the recent list";
        DesignerWindow *user = lastOpened();
        ASSERT_NE(user, other);
        ASSERT_TRUE(backInMainWindow());
        ASSERT_EQ(front(), user);
        ASSERT_TRUE(shell->COMMAND(c.mode));

        Steps steps;
        c.user(steps, pdf);
        steps.run([&] { shell->COMMAND(c.command); });
        EXPECT_TRUE(steps.missed.isEmpty()) << "waited in vain for: " << steps.missed.join(", ").toStdString();
        ASSERT_TRUE(backInMainWindow());
        EXPECT_EQ(front(), user) << "in front: " << (front() ? front()->windowTitle().toStdString() : "none");
        EXPECT_EQ(shell->OACTIVE.data(), user);

        closeAll();
    }
}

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
