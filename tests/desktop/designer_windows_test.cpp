// The designers among the main window's windows on a real window system
// with a window manager (under-x.sh), driven by real input: which designer
// is in front after a dialog, the canvas's scroll bar, and the designer
// toolbar after a rebuild.
#include "app/shellwindow.h"
#include "designer/tickets.h"
#include "layout/savelayoutdlg.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/raffleprintdlg.h"
#include "tests/app/shell_helpers.h"
#include "tests/desktop/desktop_steps.h"
#include "tests/support/scrollbar.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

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
        shell = startShown(dir);
        ASSERT_NE(shell, nullptr);
    }

    void TearDown() override
    {
        if (!shell)
            return;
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

    // Waits until the main window has the input again after a dialog and
    // what its activation set off is done: a designer in front, and the main
    // window taking commands for that one.
    bool backInMainWindow() const
    {
        return QTest::qWaitFor(
            [&] {
                return QApplication::activeWindow() == shell && QApplication::focusWidget() && front()
                       && shell->OACTIVE.data() == front();
            },
            120000);
    }
};

QWidget *modal()
{
    return QApplication::activeModalWidget();
}

// The thumb as the screen shows it: the longest run of the track, along its
// middle, drawn darker than the rest. Rows of the scroll bar; none without
// such a run.
std::optional<std::pair<int, int>> shownThumb(QScrollBar *bar)
{
    const QRect track = pvtest::scrollBarPart(bar);
    const QRect global(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QImage shot = bar->screen()->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage();
    std::vector<int> grey;
    for (int y = track.top(); y <= track.bottom(); ++y)
        grey.push_back(qGray(shot.pixel(track.center().x(), y)));
    const auto [lo, hi] = std::minmax_element(grey.begin(), grey.end());
    if (grey.empty() || *hi - *lo < 16)
        return std::nullopt;
    const int threshold = (*lo + *hi) / 2;
    std::pair<int, int> best{0, -1};
    for (int y = 0, start = -1; y <= int(grey.size()); ++y) {
        const bool dark = y < int(grey.size()) && grey[y] < threshold;
        if (dark && start < 0)
            start = y;
        if (!dark && start >= 0) {
            if (y - start > best.second - best.first + 1)
                best = {start, y - 1};
            start = -1;
        }
    }
    if (best.second < best.first)
        return std::nullopt;
    return std::pair{track.top() + best.first, track.top() + best.second};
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
    // A Yes/No question has no Escape: its No answers it.
    const auto answerNo = [](Steps &s, QString) {
        s.steps = {{"the question up", {}, [] { return exposed(qobject_cast<QMessageBox *>(modal())); }},
                   {"No pressed", [] { xdotool({"key", "n"}); }, [] { return !modal(); }}};
    };
    const auto print = [](Steps &s, QString pdf) {
        s.steps = {{"the print dialog up", {}, [] { return exposed(qobject_cast<printing::TKPRINTDLG *>(modal())); }},
                   {"Print clicked",
                    [] { clickAt(centreOf(qobject_cast<printing::TKPRINTDLG *>(modal())->PUSHBUTTON1)); },
                    [pdf] { return !modal() && QFile::exists(pdf); }}};
    };
    // The save dialog, then its question whether to replace the layout.
    const auto saveOver = [](Steps &s, QString) {
        s.steps = {{"the save dialog up", {}, [] { return exposed(modal()); }},
                   {"Save pressed", [] { xdotool({"key", "Return"}); },
                    [] { return exposed(qobject_cast<QMessageBox *>(modal())); }},
                   {"replacing it agreed", [] { xdotool({"key", "Return"}); }, [] { return !modal(); }}};
    };
    // The same while the window manager lags behind, as on a loaded
    // machine: the question and the save dialog close before it sees
    // either go, and it cannot hand the keyboard back by itself.
    const auto saveOverWhileTheWindowManagerLags = [saveOver](Steps &s, QString pdf) {
        saveOver(s, pdf);
        Steps::Step &agree = s.steps.back();
        agree.act = [] {
            setWindowManagerPaused(true);
            xdotool({"key", "Return"});
        };
        s.steps.push_back({"the window manager going on", [] { setWindowManagerPaused(false); }, [] { return true; }});
    };
    const Case cases[] = {
        {"print dialog cancelled, from TEXT mode", 13122, 13117, escape},
        {"tickets printed, from TEXT mode", 13122, 13117, print},
        {"print dialog cancelled, from SELECT mode", 13121, 13117, escape},
        {"save dialog cancelled, from SELECT mode", 13121, 13115, escape},
        {"saved over itself after a question, from SELECT mode", 13121, 13115, saveOver},
        {"saved over itself after a question while the window manager lags", 13121, 13115,
         saveOverWhileTheWindowManagerLags},
        {"a question answered, from SELECT mode", 13121, 13124, answerNo},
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
        setWindowManagerPaused(false);
        EXPECT_TRUE(steps.missed.isEmpty()) << "waited in vain for: " << steps.missed.join(", ").toStdString();
        ASSERT_TRUE(backInMainWindow());
        EXPECT_EQ(front(), user) << "in front: " << (front() ? front()->windowTitle().toStdString() : "none");
        EXPECT_EQ(shell->OACTIVE.data(), user);

        closeAll();
    }
}

// A canvas taller than the window: its vertical scroll bar shows the thumb
// where the view is, top at the top, as the wheel, the arrow and the thumb
// itself scroll it.
TEST_F(RealDesktopDesigners, TheVerticalScrollBarsThumbStandsWhereTheViewIs)
{
    struct Case
    {
        const char *what;
        void (app::STANDARDSHELLWINDOW::*command)(const QString &);
        const char *format;
    };
    for (const Case &c : {Case{"ticket designer, upright 3-up", &app::STANDARDSHELLWINDOW::OPENTICKETS3, "T302"},
                          Case{"card designer, 2-up auction card", &app::STANDARDSHELLWINDOW::OPENAUCTION, "AU01"}}) {
        SCOPED_TRACE(c.what);
        DesignerWindow *d = openNew(c.command, QString::fromLatin1(c.format));
        ASSERT_NE(d, nullptr);
        auto *scroll = d->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        QScrollBar *bar = scroll->verticalScrollBar();
        QWidget *canvas = d->canvasWidget();
        ASSERT_TRUE(QTest::qWaitFor([&] { return exposed(bar); }, 120000)) << "the canvas is taller than the window";
        const int range = canvas->height() - scroll->viewport()->height();
        ASSERT_GT(range, 0);
        // How far down the view is, 0 at the top and 1 at the bottom, from
        // where the canvas lies in the view, not from the scroll bar.
        const auto viewAt = [&] { return -canvas->mapTo(scroll->viewport(), QPoint(0, 0)).y() / double(range); };
        const auto thumbAt = [&]() -> std::optional<double> {
            const auto thumb = shownThumb(bar);
            if (!thumb)
                return std::nullopt;
            const QRect track = pvtest::scrollBarPart(bar);
            const int free = track.height() - (thumb->second - thumb->first + 1);
            return free > 0 ? (thumb->first - track.top()) / double(free) : 0.0;
        };
        const auto thumbShowsView = [&] {
            const std::optional<double> at = thumbAt();
            return at && std::abs(*at - viewAt()) < 0.1;
        };
        const auto check = [&](const char *after) -> testing::AssertionResult {
            if (QTest::qWaitFor(thumbShowsView, 120000))
                return testing::AssertionSuccess();
            return testing::AssertionFailure()
                   << after << ": the view is at " << viewAt() << " of the way down, the thumb shows at "
                   << (thumbAt() ? QString::number(*thumbAt()).toStdString() : std::string("no place"));
        };
        const auto scrolled = [&](double from) {
            return QTest::qWaitFor([&] { return viewAt() != from; }, 120000);
        };
        const QPoint overCanvas = centreOf(scroll->viewport());

        ASSERT_TRUE(check("opening"));
        double before = viewAt();
        ASSERT_TRUE(pointerTo(overCanvas));
        xdotool({"click", "5"});
        ASSERT_TRUE(scrolled(before)) << "the wheel scrolls";
        ASSERT_TRUE(check("a turn of the wheel"));
        xdotool({"click", "--repeat", "40", "--delay", "20", "5"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewAt() == 1.0; }, 120000)) << "the wheel scrolls to the end";
        ASSERT_TRUE(check("the wheel turned to the end"));
        before = viewAt();
        const QRect up = pvtest::scrollBarPart(bar, QStyle::SC_ScrollBarSubLine);
        ASSERT_TRUE(clickAt(bar->mapToGlobal(up.center())));
        ASSERT_TRUE(scrolled(before)) << "the arrow scrolls";
        ASSERT_TRUE(check("a click on the up arrow"));
        before = viewAt();
        const auto thumb = shownThumb(bar);
        ASSERT_TRUE(thumb);
        const QPoint grip = bar->mapToGlobal(QPoint(bar->width() / 2, (thumb->first + thumb->second) / 2));
        ASSERT_TRUE(pointerTo(grip));
        xdotool({"mousedown", "1"});
        const int third = (pvtest::scrollBarPart(bar).height() - (thumb->second - thumb->first)) / 3;
        for (int i = 1; i <= 10; ++i)
            pointerTo(grip - QPoint(0, third * i / 10));
        xdotool({"mouseup", "1"});
        ASSERT_TRUE(scrolled(before)) << "dragging the thumb scrolls";
        ASSERT_TRUE(check("the thumb dragged up"));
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return exposed(shell->TOOLBAR()); }, 120000))
            << "the designer toolbar is shown";
        for (int id : {13115, 13117}) // Save, Print
            EXPECT_TRUE(shell->isToolbarItemEnabled(id)) << id;
        closeAll();
    }
}

} // namespace designer_windows_test
