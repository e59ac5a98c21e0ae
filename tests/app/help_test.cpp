/*
 * Tests of the help window and the user manual. Most start a shell in a temporary data folder and
 * open help through F1, menu or toolbar commands, then check the help window's topic, title,
 * placement and links; one checks the placement arithmetic of pv::gui::placeWithin alone. The page
 * tests walk help::kTopics through an ownerless help window. The manual tests read the PDF with
 * the pdftotext and pdfinfo tools, or swap the desktop opener, message boxes or PATH for recorders
 * and stub programs. After each fixture test, TearDown shuts down any shell that was started.
 */
#include "app/globals.h"
#include "app/helptopics.h"
#include "app/helpwindow.h"
#include "app/shellwindow.h"
#include "designer/tickets.h"
#include "drawing/fieldcontrols.h"
#include "layout/numbering.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "tests/app/shell_helpers.h"
#include "tests/support/scrollbar.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace help_test {

using namespace pv::app;

namespace {

QString str(std::string_view s)
{
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The links of the page shown, as written.
QStringList links(const QTextBrowser *browser)
{
    QStringList out;
    // Visits every fragment of every block. A fragment with a non-empty anchor href is part of a
    // link, so a link whose text changes format is listed once per fragment. Hrefs stay
    // unresolved, for example "contents.html".
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty())
                out << href;
        }
    }
    return out;
}

class Help : public ::testing::Test
{
protected:
    // Runs after every fixture test, including those that never started a shell.
    void TearDown() override { shellfx::shutDown(); }

    // Searches only the owner's direct children and returns null when no help window was opened.
    HELPWINDOW *helpOf(QWidget *owner) { return owner->findChild<HELPWINDOW *>(QString(), Qt::FindDirectChildrenOnly); }
};

} // namespace

TEST_F(Help, F1OpensContents)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    pv::app::dismissSplash();
    shell->activateWindow();
    // The shell must be the active window before F1 is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell));
    QTest::keyClick(shell, Qt::Key_F1);
    HELPWINDOW *help = helpOf(shell);
    ASSERT_NE(help, nullptr) << "F1 opened no help";
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->topic(), "Contents");
    EXPECT_EQ(help->windowTitle(), "Pellandrovick Pro Help - Contents");

    // A second request reuses the one window.
    help->SHOWTOPIC("Text Mode");
    // This command is expected to bring back Contents in the same window rather than open a second
    // one, which the child count checks.
    shell->COMMAND(30306);
    EXPECT_EQ(shell->findChildren<HELPWINDOW *>().size(), 1);
    EXPECT_EQ(help->topic(), "Contents");
}

TEST(WindowPlacement, OverTheOwnerAndWholeInsideTheScreensArea)
{
    // The frame adds 1 pixel left, right and bottom and 24 on top, so the 640x560 window takes
    // 642x585 with its frame.
    const QMargins frame(1, 24, 1, 1);
    const QSize help(640, 560);
    struct Case
    {
        const char *name;
        QRect over, available;
        QRect placed; // the window itself, its frame outside
    };
    // The expected rectangles follow from the frame sizes. In the first case the frame's x is
    // (1366-642)/2 = 362, so the window's x is 363; the frame's top is 384-292.5, rounded down to
    // 91, so the window's y is 91+24 = 115. On the 480-pixel screen the frame is cut to 480 high,
    // so the window is 455 high at y 24.
    const Case cases[] = {
        {"centred over a main window filling the screen", {0, 0, 1366, 768}, {0, 0, 1366, 768},
         {363, 115, 640, 560}},
        {"a main window low on the screen: up to the bottom edge", {200, 400, 900, 368}, {0, 0, 1366, 768},
         {330, 207, 640, 560}},
        {"a main window half off to the right", {1000, 100, 900, 500}, {0, 0, 1366, 768}, {725, 81, 640, 560}},
        {"a short screen: smaller", {0, 0, 800, 480}, {0, 0, 800, 480}, {80, 24, 640, 455}},
        {"no owner: the middle of the area", {}, {0, 0, 1366, 768}, {363, 115, 640, 560}},
        {"a second screen below a panel", {1366, 0, 1920, 1080}, {1366, 30, 1920, 1050}, {2006, 271, 640, 560}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = pv::gui::placeWithin(help, frame, c.over, c.available);
        EXPECT_EQ(placed, c.placed);
        // Whatever the case, the window plus its frame must lie inside the available area.
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(frame)));
    }
}

TEST_F(Help, TheHelpWindowOpensOverTheMainWindowWholeOnTheScreen)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    pv::app::dismissSplash();
    // The main window moved low on the screen, where the help window's
    // height does not fit below its middle.
    const QRect area = shell->screen()->availableGeometry();
    // The main window sits 200 pixels above the bottom, so a centred help frame would cross the
    // bottom edge. It must instead keep the shell's centre x and rest on the area's bottom.
    shell->setGeometry(area.x() + 100, area.bottom() - 200, 500, 200);
    shell->COMMAND(30306);
    HELPWINDOW *help = helpOf(shell);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(area.contains(help->frameGeometry()));
    EXPECT_EQ(help->frameGeometry().center().x(), shell->frameGeometry().center().x());
    EXPECT_EQ(help->frameGeometry().bottom(), area.bottom());
}

TEST_F(Help, QuickHelpOpensTheTopicOfTheDesignersMode)
{
    // The true argument gives a folder with the delivered files, as the recent-list check below
    // needs.
    pvtest::TempDataFolder dir(true);
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(ARECENT.at(3).lode.trimmed(), "Sample raffle ticket");
    ASSERT_TRUE(shell->COMMAND(13004));
    // The command must open exactly one child window, and it must be a designer.
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);

    // qobject_cast yields null if the child is some other window type.
    auto *designer = qobject_cast<pv::designer::DesignerWindow *>(shell->ACHILDWINDOWS.first().data());
    ASSERT_NE(designer, nullptr);

    // Mode commands of the toolbar; 0: the mode is set directly, as
    // entering the background mode needs a background picture.
    struct Case { int command; int mode; const char *topic; };
    const Case cases[] = {
        {13121, 1, "Select Mode"}, {13122, 2, "Text Mode"}, {0, 3, "Background Mode"}, {13123, 4, "Preview Mode"},
    };
    // The cases run in order on the same designer. Each one sets NMODE, presses Quick Help and
    // expects that mode's topic in the shell's help window.
    for (const Case &c : cases) {
        if (c.command)
            ASSERT_TRUE(shell->COMMAND(c.command)) << c.topic;
        else
            designer->NMODE = c.mode;
        ASSERT_EQ(designer->NMODE, c.mode) << c.topic;
        shell->TOOLBAR()->button(13109)->trigger(); // "Quick Help"
        HELPWINDOW *help = helpOf(shell);
        ASSERT_NE(help, nullptr) << c.topic;
        EXPECT_EQ(help->topic(), c.topic);
        EXPECT_TRUE(help->isVisible()) << c.topic;
    }
}

TEST_F(Help, EveryTopicHasItsTitleAndEveryLinkLeadsToATopic)
{
    // An ownerless window suffices here, because pages are only loaded, never shown.
    HELPWINDOW help(nullptr);
    QStringList fromContents;
    for (const help::Topic &t : help::kTopics) {
        const QString title = str(t.title);
        help.SHOWTOPIC(title);
        ASSERT_EQ(help.topic(), title);
        // The page's first block is its heading. The length check below rejects pages that are
        // nearly empty.
        EXPECT_EQ(help.browser()->document()->begin().text().trimmed(), title) << "the page's heading";
        EXPECT_GT(help.browser()->document()->characterCount(), 300) << title.toStdString();
        const QStringList hrefs = links(help.browser());
        if (title != "Contents")
            EXPECT_TRUE(hrefs.contains("contents.html")) << title.toStdString() << " leads back to Contents";
        for (const QString &href : hrefs) {
            // Each href is resolved against the page's own URL, so relative names are compared as
            // pages. An empty title means the link leads to no topic.
            const QString target = helpTopicTitle(help.browser()->source().resolved(QUrl(href)));
            EXPECT_FALSE(target.isEmpty()) << title.toStdString() << ": " << href.toStdString();
            if (title == "Contents")
                fromContents << target;
        }
    }
    // Every page can be found from Contents.
    for (const help::Topic &t : help::kTopics) {
        if (t.title != "Contents")
            EXPECT_TRUE(fromContents.contains(str(t.title))) << t.title;
    }
}

TEST_F(Help, LinksBackAndForward)
{
    HELPWINDOW help(nullptr);
    // An unknown title falls back to Contents. With one page in the history, Back stays disabled.
    help.SHOWTOPIC("No such topic");
    EXPECT_EQ(help.topic(), "Contents") << "an unknown topic shows Contents";
    EXPECT_FALSE(help.backAction()->isEnabled());

    QList<QUrl> opened;
    // The opener is replaced while it is in scope. It records each URL and reports success, so no
    // real program starts.
    pv::gui::ScopedDesktopOpener opener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    // Emitting the signal acts like a click without showing the window.
    emit help.browser()->anchorClicked(QUrl("text-mode.html"));
    EXPECT_EQ(help.topic(), "Text Mode");
    EXPECT_TRUE(help.backAction()->isEnabled());
    help.backAction()->trigger();
    EXPECT_EQ(help.topic(), "Contents");
    EXPECT_TRUE(help.forwardAction()->isEnabled());
    help.forwardAction()->trigger();
    EXPECT_EQ(help.topic(), "Text Mode");

    // A web or mail address goes to the desktop; nothing else leaves the help,
    // and a link that is not followed says so.
    QStringList told;
    pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
        told << r.caption;
        return pv::gui::Reply::Ok;
    });
    emit help.browser()->anchorClicked(QUrl("https://www.example.org/page.html"));
    emit help.browser()->anchorClicked(QUrl("file:///etc/passwd"));
    emit help.browser()->anchorClicked(QUrl("ftp://example.org/x"));
    emit help.browser()->anchorClicked(QUrl("missing.html"));
    emit help.browser()->anchorClicked(QUrl("www.example.org"));
    emit help.browser()->anchorClicked(QUrl("mailto:club@example.org?subject=Raffle&attach=/etc/passwd"));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://www.example.org/page.html"), QUrl("http://www.example.org"),
                                   QUrl("mailto:club@example.org?subject=Raffle")}));
    EXPECT_EQ(told, QStringList(3, QStringLiteral("Link not opened")));
    EXPECT_EQ(help.topic(), "Text Mode");
}

// The Text Mode page quotes what the field controls draw in that mode, and
// gives the sample number to Preview Mode, where it is drawn.
TEST_F(Help, TheTextModePageSaysWhatTheFieldsShow)
{
    HELPWINDOW help(nullptr);
    help.SHOWTOPIC("Text Mode");
    ASSERT_EQ(help.topic(), "Text Mode");
    const QString page = help.browser()->toPlainText().simplified();
    // The page text is simplified, so a line break in the HTML does not split a quoted value.
    const auto quoted = [&](const QString &shown) { return page.contains(u'"' + shown + u'"'); };

    pv::drawing::TNCONTROL number(nullptr, 1);
    pv::drawing::TSCONTROL seat(nullptr, 2);
    struct Case { const char *what; std::function<void()> set; pv::drawing::FieldControl *control; };
    const Case cases[] = {
        {"number", [&] {}, &number},
        {"roman number", [&] { number.LROMAN = true; }, &number},
        {"random number", [&] { number.LROMAN = false; number.LRAND = true; }, &number},
        {"seat number", [&] {}, &seat},
        {"theater row", [&] { seat.LROW = true; }, &seat},
        {"theater section", [&] { seat.LROW = false; seat.LALPHA = true; }, &seat},
    };
    // The cases share two controls, so each setter first clears the flag the previous case set;
    // random, for example, turns LROMAN off before setting LRAND.
    for (const Case &c : cases) {
        c.set();
        const QStringList lines = c.control->drawnLines();
        ASSERT_EQ(lines.size(), 1) << c.what;
        EXPECT_TRUE(quoted(lines.first())) << c.what << ": \"" << lines.first().toStdString() << "\"";
    }

    // Each preview sample is quoted where the page speaks of Preview Mode: the
    // mode named last before it.
    for (const bool roman : {false, true}) {
        pv::layout::NumberFieldCodes codes;
        codes.roman = roman;
        const QString sample = pv::layout::numberPreviewSample(codes);
        // Finds where the sample appears in quotes. It must appear for both the plain and the
        // roman codes.
        const qsizetype at = page.indexOf(u'"' + sample + u'"');
        ASSERT_GE(at, 0) << sample.toStdString();
        QString mode;
        qsizetype modeAt = -1;
        // Keeps whichever listed name occurs last before the sample; lastIndexOf returns -1 for an
        // absent name, which never beats the starting -1. A sample placed after "this mode" makes
        // "this mode" the winner, and the test fails.
        for (const QString name : {"Select Mode", "Text Mode", "this mode", "Preview Mode"}) {
            const qsizetype i = page.lastIndexOf(name, at);
            if (i > modeAt)
                std::tie(mode, modeAt) = std::pair(name, i);
        }
        EXPECT_EQ(mode, "Preview Mode") << sample.toStdString();
    }
}

// At the top of a long page the thumb covers the top of the track: drawn
// paler than the track, the rest of the track would read as the thumb.
TEST_F(Help, TheScrollBarsThumbIsDrawnDarkerThanItsTrack)
{
    HELPWINDOW help(nullptr);
    help.SHOWTOPIC("Text Mode");
    help.resize(420, 300);
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help, 60000));
    QScrollBar *bar = help.browser()->verticalScrollBar();
    // Layout finishes after the window is shown, so the test waits until the bar is visible and
    // has a range.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->maximum() > 0; }, 60000));
    ASSERT_EQ(bar->value(), 0) << "the top of the page";

    const QImage shot = bar->grab().toImage();
    const QRect thumb = pvtest::scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    const QRect track = pvtest::scrollBarPart(bar);
    // At least 4 rows of track must show below the thumb, so the track sample taken between them
    // is not on the thumb.
    ASSERT_LT(thumb.bottom() + 4, track.bottom()) << "some of the track shows below the thumb";
    // Both samples are taken in one column, the track's centre x, of the grabbed image.
    const auto greyAt = [&](int y) { return qGray(shot.pixel(track.center().x(), y)); };
    const int inThumb = greyAt(thumb.center().y());
    const int onTrack = greyAt((thumb.bottom() + track.bottom()) / 2);
    // The thumb must be at least 16 grey levels darker than the track.
    EXPECT_LT(inThumb + 16, onTrack) << "thumb " << inThumb << ", track " << onTrack;
}

TEST_F(Help, TheManualOfANewDataFolderHoldsEveryTopic)
{
    pvtest::TempDataFolder dir(true);
    const QString pdf = dir.file("pvp_user_manual.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    // The "-" argument makes pdftotext write to stdout, and the tool must be installed for this
    // test.
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Collapsing whitespace lets a title broken across lines of the PDF still match.
    text.replace(QRegularExpression("\\s+"), " ");
    for (const help::Topic &t : help::kTopics)
        EXPECT_TRUE(text.contains(str(t.title))) << t.title;
    EXPECT_TRUE(text.contains("User Manual"));
    EXPECT_FALSE(text.contains("<h1>")) << "the pages were printed, not their markup";

    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(infoText);
    ASSERT_TRUE(pages.hasMatch()) << infoText.toStdString();
    // The manual needs more pages than there are topics: a title page plus each topic on its own
    // pages.
    EXPECT_GT(pages.captured(1).toInt(), int(help::kTopics.size())) << "a title page, then each topic on its own pages";
}

TEST_F(Help, UserManualOpensTheDataFoldersCopy)
{
    // delivered chooses whether the folder holds the manual; opens is what the stub opener
    // returns.
    struct Case { const char *name; bool delivered; bool opens; const char *message; };
    const Case cases[] = {
        {"new data folder", true, true, nullptr},
        {"no manual", false, false, "is not in the data folder"},
        {"no PDF viewer", true, false, "No program to show PDF files"},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir(c.delivered);
        STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
        QList<QUrl> opened;
        pv::gui::ScopedDesktopOpener opener([&](const QUrl &u) {
            opened << u;
            return c.opens;
        });
        QStringList told;
        pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
            told << r.text;
            return pv::gui::Reply::Ok;
        });
        // This menu item is expected to open the data folder's copy of the manual through the
        // opener.
        shell->MENU()->item(30307)->trigger();
        if (c.delivered) {
            // The URL is expected to be the absolute local-file URL of the data folder's copy.
            EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(dir.file("pvp_user_manual.pdf")).absoluteFilePath())})
                << c.name;
        } else {
            EXPECT_TRUE(opened.isEmpty()) << c.name;
        }
        if (c.message) {
            ASSERT_EQ(told.size(), 1) << c.name;
            EXPECT_TRUE(told.first().contains(c.message)) << told.first().toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << c.name;
        }
        // Each case starts its own shell, so each is shut down before the next one starts.
        shellfx::shutDown();
    }
}

// Where no program can be started, as on a machine without the desktop's
// opener, the message says where the manual is and what is missing.
TEST_F(Help, WithoutAnOpenerTheUserManualsMessageSaysWhereItIs)
{
    pvtest::TempDataFolder dir(true);
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    QTemporaryDir noPrograms;
    ASSERT_TRUE(noPrograms.isValid());
    const QByteArray path = qgetenv("PATH");
    // The guard restores PATH even when an ASSERT below returns early.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    // Setting PATH to an empty folder means no external opener can be found.
    qputenv("PATH", QFile::encodeName(noPrograms.path()));

    QStringList told;
    pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
        told << r.text;
        return pv::gui::Reply::Ok;
    });
    shell->MENU()->item(30307)->trigger();
    ASSERT_EQ(told.size(), 1);
    const QString manual = QDir::toNativeSeparators(QFileInfo(dir.file("pvp_user_manual.pdf")).absoluteFilePath());
    EXPECT_TRUE(told.first().startsWith("No program to show PDF files could be started.")) << told.first().toStdString();
    // The native path must stand on a line of its own inside the message.
    EXPECT_TRUE(told.first().contains(u'\n' + manual + u'\n')) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains("xdg-open (package xdg-utils), is not installed"))
        << told.first().toStdString();
}

// xdg-open starts, finds no program for the file and says so only by its
// exit code: the user still hears where the manual is. One that opens the
// manual says nothing; it runs first, so that a box it caused would be
// among those counted when the second one's box has come.
TEST_F(Help, AnOpenerThatFindsNoViewerLaterStillSaysWhereTheManualIs)
{
    pvtest::TempDataFolder dir(true);
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    const QString manual = QFileInfo(dir.file("pvp_user_manual.pdf")).absoluteFilePath();
    QStringList told;
    pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
        told << r.text;
        return pv::gui::Reply::Ok;
    });
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    // Exit code 0 runs first, then 3. Each run gets a fresh folder, so the file the first script
    // wrote cannot satisfy the second run's wait.
    for (const int code : {0, 3}) {
        SCOPED_TRACE(code);
        QTemporaryDir programs;
        ASSERT_TRUE(programs.isValid());
        const QString asked = programs.filePath("asked");
        QFile script(programs.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Written whole, then named: the test reads it as soon as it is there.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\nexit %2\n")
                         .arg(asked)
                         .arg(code)
                         .toUtf8());
        script.close();
        // The owner's execute bit lets the shell find the script through PATH.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The stub comes first in PATH, and /usr/bin and /bin keep sh, printf and mv reachable.
        qputenv("PATH", QFile::encodeName(programs.path()) + ":/usr/bin:/bin");

        shell->MENU()->item(30307)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(asked); }, 60000));
        QFile got(asked);
        ASSERT_TRUE(got.open(QIODevice::ReadOnly));
        // toLocalFile is empty unless the argument is a file URL, so the opener must pass the
        // manual's file: URL.
        EXPECT_EQ(QUrl(QString::fromUtf8(got.readAll())).toLocalFile(), manual);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 60000));
    // Exactly one box is allowed, the one from exit code 3; a box from the code-0 run would raise
    // the count.
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    EXPECT_TRUE(told.first().startsWith("No program to show PDF files could be started."));
    EXPECT_TRUE(told.first().contains(u'\n' + QDir::toNativeSeparators(manual) + u'\n')) << told.first().toStdString();
}
} // namespace help_test
