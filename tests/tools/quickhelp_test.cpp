// The quick-help viewer: the delivered backup page shown read-only, links
// handed to the desktop only when they are web or mail addresses.
#include "tools/quickhelp.h"

#include "platform/gui/desktop.h"
#include "platform/gui/msgbox.h"
#include "platform/rtf/links.h"
#include "platform/rtf/richedit.h"
#include "tests/support/tempdata.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace quickhelp_test {

namespace {

using namespace pv;

// Records what would have gone to the desktop.
struct RecordedLinks
{
    // The text of every URL handed to the desktop, in order.
    QStringList opened;
    // Returning true reports that the desktop accepted the link.
    gui::ScopedDesktopOpener opener{[this](const QUrl &u) {
        opened << u.toString();
        return true;
    }};
};

// A help page of that text; its path, empty when it could not be written.
QString writePage(const QString &path, const QByteArray &rtf)
{
    // A short write counts as a failure, as does a failed open.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
        return {};
    return path;
}

// Runs one modal showing and hands the dialog to check.
template <typename Check>
void showAndCheck(QWidget *owner, const QString &path, const QString &caption, Check check)
{
    // The runner inspects the dialog while it runs modally. ASSERT_NE returns only from the
    // lambda, and ran catches a showQuickHelp that never ran a dialog.
    bool ran = false;
    gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
        ran = true;
        auto *qh = qobject_cast<tools::QUICKHELP *>(&d);
        ASSERT_NE(qh, nullptr);
        check(*qh);
    });
    tools::showQuickHelp(owner, path, caption);
    EXPECT_TRUE(ran);
}

// The viewport point in the middle of the character at position.
QPoint pointOf(rtf::RICHEDIT20 *edit, int position)
{
    // cursorRect is a thin rectangle at the character's left edge; 3 px to the right and the
    // vertical centre lands inside the glyph. A rect at x 40 gives x 43.
    QTextCursor c(edit->document());
    c.setPosition(position);
    const QRect r = edit->cursorRect(c);
    return QPoint(r.x() + 3, r.center().y());
}

// The page comes from the data folder made for this test; showBackupQuickHelp is given no owner
// and must run exactly one dialog.
TEST(QuickHelp, ShowsTheDeliveredBackupPageReadOnly)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    bool ran = false;
    gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
        ran = true;
        auto &qh = static_cast<tools::QUICKHELP &>(d);
        EXPECT_EQ(qh.CAPTION(), "Quick help for backup/restore");
        ASSERT_TRUE(qh.pageLoaded());
        const QString text = qh.RICHEDIT1->toPlainText();
        EXPECT_TRUE(text.startsWith("Backup and restore")) << text.toStdString();
        EXPECT_TRUE(text.contains("layout.dbt"));
        // The heading keeps its format: bold, 12 points.
        const QTextCharFormat head = qh.RICHEDIT1->document()->begin().begin().fragment().charFormat();
        EXPECT_EQ(head.fontWeight(), QFont::Bold);
        EXPECT_EQ(head.fontPointSize(), 12);
        EXPECT_TRUE(qh.RICHEDIT1->isReadOnly());
        EXPECT_EQ(qh.RICHEDIT1->BACKGROUNDCOLOR(), QColor(233, 244, 254));
        EXPECT_TRUE(qh.RICHEDIT1->ISAUTOURL());
        // Typing changes nothing.
        qh.show();
        qh.RICHEDIT1->setFocus();
        QTest::keyClicks(qh.RICHEDIT1, "xyz");
        QTest::keyClick(qh.RICHEDIT1, Qt::Key_Delete);
        EXPECT_EQ(qh.RICHEDIT1->toPlainText(), text);
        // PVPRO_STORY_SHOTS=<folder> keeps a picture of the viewer for a look by eye.
        if (const QString folder = qEnvironmentVariable("PVPRO_STORY_SHOTS"); !folder.isEmpty())
            qh.grab().save(QDir(folder).filePath("quickhelp.png"));
    });
    tools::showBackupQuickHelp(nullptr);
    EXPECT_TRUE(ran);
}

TEST(QuickHelp, PressingALinkOpensOnlyWebAndMailAddresses)
{
    pvtest::TempDataFolder data;
    // \fs24 is in half-points, so the text is 12 pt. Four addresses are given: https, file,
    // mailto, and a www one with no scheme.
    const QString page = writePage(data.file("links.rtf"),
                                   "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 See https://example.org/help. Or "
                                   "file:///usr/bin/xterm\\par Mail mailto:help@example.org now or visit "
                                   "www.example.org/club\\par}");
    ASSERT_FALSE(page.isEmpty());
    RecordedLinks links;
    QStringList warned;
    gui::ScopedAnswerer answerer([&](const gui::BoxRequest &r) {
        warned << r.text;
        return gui::Reply::Ok;
    });
    showAndCheck(nullptr, page, "Links", [&](tools::QUICKHELP &qh) {
        qh.show();
        auto *edit = qh.RICHEDIT1;
        const QString text = edit->toPlainText();
        // Positions in the plain text are turned into viewport points by pointOf.
        const int web = int(text.indexOf("example.org/help"));
        const int file = int(text.indexOf("usr/bin"));
        const int mail = int(text.indexOf("help@"));
        const int www = int(text.indexOf("example.org/club"));
        const int plain = int(text.indexOf("See"));
        // Moving over a link, a right press or a press on plain text opens nothing.
        QTest::mouseMove(edit->viewport(), pointOf(edit, web));
        QTest::mousePress(edit->viewport(), Qt::RightButton, {}, pointOf(edit, web));
        QTest::mouseRelease(edit->viewport(), Qt::RightButton, {}, pointOf(edit, web));
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, pointOf(edit, plain));
        EXPECT_TRUE(links.opened.isEmpty());
        // The left press on a web address opens exactly that address.
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, pointOf(edit, web));
        EXPECT_EQ(links.opened, QStringList{"https://example.org/help"});
        // A file address is no link: pressing it opens nothing and asks nothing.
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, pointOf(edit, file));
        EXPECT_EQ(links.opened.size(), 1);
        EXPECT_TRUE(warned.isEmpty()) << warned.join(';').toStdString();
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, pointOf(edit, mail));
        EXPECT_EQ(links.opened.value(1), "mailto:help@example.org");
        // An address without its scheme opens as a web page.
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, pointOf(edit, www));
        EXPECT_EQ(links.opened.value(2), "http://www.example.org/club");
        EXPECT_TRUE(warned.isEmpty()) << warned.join(';').toStdString();
        EXPECT_TRUE(qh.isVisible()); // the viewer stays open
    });
}

TEST(QuickHelp, ALinkNoProgramCanOpenIsToldNamingTheAddress)
{
    pvtest::TempDataFolder data;
    const QString page = writePage(data.file("links.rtf"),
                                   "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 See https://example.org/help or "
                                   "mailto:help@example.org\\par}");
    ASSERT_FALSE(page.isEmpty());
    // No browser and no mail program installed: the desktop takes nothing.
    QStringList tried;
    // Every open fails, so each click should try once and then warn.
    gui::ScopedDesktopOpener none([&](const QUrl &u) {
        tried << u.toString();
        return false;
    });
    QStringList warned;
    gui::ScopedAnswerer answerer([&](const gui::BoxRequest &r) {
        warned << r.caption + " | " + r.text;
        return gui::Reply::Ok;
    });
    showAndCheck(nullptr, page, "Links", [&](tools::QUICKHELP &qh) {
        qh.show();
        auto *edit = qh.RICHEDIT1;
        const QString text = edit->toPlainText();
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, pointOf(edit, int(text.indexOf("example.org/help"))));
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, pointOf(edit, int(text.indexOf("help@"))));
    });
    // One attempt per click, in click order.
    EXPECT_EQ(tried, (QStringList{"https://example.org/help", "mailto:help@example.org"}));
    ASSERT_EQ(warned.size(), 2);
    // Each warning has the caption "Link not opened" and names the address and the kind of program
    // needed.
    EXPECT_TRUE(warned[0].startsWith("Link not opened | ")) << warned[0].toStdString();
    EXPECT_TRUE(warned[0].contains("https://example.org/help")) << warned[0].toStdString();
    EXPECT_TRUE(warned[0].contains("web browser")) << warned[0].toStdString();
    EXPECT_TRUE(warned[1].contains("mail program")) << warned[1].toStdString();
}

TEST(QuickHelp, MissingOrDamagedPageOpensWithANote)
{
    pvtest::TempDataFolder data;
    // An RTF header followed by 5000 groups that are never closed.
    const QString damaged = writePage(data.file("damaged.rtf"), "{\\rtf1 " + QByteArray(5000, '{'));
    ASSERT_FALSE(damaged.isEmpty());
    struct Case
    {
        QString path;
        QString note;
    };
    // An empty path and a file that does not exist both give the "not installed" note; unreadable
    // content gives "cannot be shown". The caption is kept in every case.
    const Case cases[] = {
        {QString(), "not installed"},
        {data.file("qhfiles/QHBackup.rtf"), "not installed"},
        {damaged, "cannot be shown"},
    };
    for (const Case &c : cases) {
        showAndCheck(nullptr, c.path, "Quick help for backup/restore", [&](tools::QUICKHELP &qh) {
            EXPECT_FALSE(qh.pageLoaded());
            EXPECT_TRUE(qh.RICHEDIT1->toPlainText().contains(c.note)) << qh.RICHEDIT1->toPlainText().toStdString();
            EXPECT_EQ(qh.CAPTION(), "Quick help for backup/restore");
        });
    }
}

TEST(Links, OnlyWebAndMailAddressesAreOpened)
{
    struct Case
    {
        const char *text;
        const char *opened; // empty: refused
    };
    const Case cases[] = {
        {"http://example.org", "http://example.org"},
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"HTTPS://EXAMPLE.ORG", "https://example.org"},
        {"www.example.org", "http://www.example.org"},
        {"WWW.example.org/page?x=1", "http://www.example.org/page?x=1"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"mailto:a@example.org?subject=Raffle%20night&body=Hi&cc=b@example.org&BCC=c@example.org",
         "mailto:a@example.org?subject=Raffle%20night&body=Hi&cc=b@example.org&BCC=c@example.org"},
        // Fields a mail program may act on are dropped.
        {"mailto:a@example.org?attach=/etc/passwd", "mailto:a@example.org"},
        {"mailto:a@example.org?subject=Hi&attachment=%2Fhome%2Fx&body=Yo", "mailto:a@example.org?subject=Hi&body=Yo"},
        {"mailto:a@example.org?to=evil@example.org&%61ttach=/etc/passwd", "mailto:a@example.org"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"ftp://example.org/x", ""},
        {"javascript:alert(1)", ""},
        {"http://", ""},
        {"smb://server/share", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        // A refused link is an invalid URL, compared as an empty string; a valid one is compared
        // in fully encoded form.
        const QUrl url = rtf::safeLinkUrl(QString::fromLatin1(c.text));
        EXPECT_EQ(url.isValid() ? url.toString(QUrl::FullyEncoded) : QString(), QString::fromLatin1(c.opened)) << c.text;
    }
}

TEST(Links, LinkUnderAPositionIsThatLinkOnly)
{
    QTextDocument doc;
    doc.setPlainText("Go to http://a.example/x, then mailto:b@c.example.\nwww.d.example");
    const QString text = doc.toPlainText();
    // linkAt gives the text of the link under a position, or an empty string. Trailing punctuation
    // is left out: the comma after /x and the period after c.example. A www address comes back as
    // typed.
    EXPECT_EQ(rtf::linkAt(doc, int(text.indexOf("a.example"))), "http://a.example/x");
    EXPECT_EQ(rtf::linkAt(doc, int(text.indexOf("b@c"))), "mailto:b@c.example");
    EXPECT_EQ(rtf::linkAt(doc, int(text.indexOf("then"))), "");
    EXPECT_EQ(rtf::linkAt(doc, int(text.indexOf("d.example"))), "www.d.example");
    EXPECT_EQ(rtf::linkAt(doc, int(text.indexOf(", then"))), ""); // the comma ends it
}

TEST(Links, WhatWillNeverOpenIsNoLink)
{
    QTextDocument doc;
    // Schemes that safeLinkUrl refuses, in either letter case, are not links for linkAt either.
    doc.setPlainText("file:///etc/passwd ftp://example.org/x FILE:C:/x");
    const QString text = doc.toPlainText();
    for (const char *at : {"etc", "example", "C:"})
        EXPECT_EQ(rtf::linkAt(doc, int(text.indexOf(at))), "") << at;
}

} // namespace

} // namespace quickhelp_test
