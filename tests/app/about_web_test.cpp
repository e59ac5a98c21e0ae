/*
 * Starts the shell window in a temporary data folder and checks what the user sees of the version
 * and the web commands. The caption and the about box must show the same version line, taken from
 * a program file image in the folder or from the built-in version when that file is absent or
 * damaged. An edition marker file changes both caption and box. The web commands must hand their
 * address to a stubbed desktop opener. openWebPage must open only http and https addresses with a
 * host, and must report a refused address or a browser that fails to start through one stubbed
 * message box.
 */
#include "app/globals.h"
#include "app/helpabout.h"
#include "app/shellwindow.h"
#include "app/webaddresses.h"
#include "platform/gui/desktop.h"
#include "platform/gui/msgbox.h"
#include "tests/app/pe_fixture.h"
#include "tests/app/shell_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace about_web_test {

using namespace pv::app;

namespace {

class AboutAndWeb : public ::testing::Test
{
protected:
    // Each test and each loop case starts its own shell, so the shell is shut down after every
    // test.
    void TearDown() override { shellfx::shutDown(); }
};

void touch(const QString &path)
{
    QFile f(path);
    // A failed ASSERT in this void helper returns only from the helper, so the calling test
    // carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST_F(AboutAndWeb, CaptionAndAboutBoxShowOneVersion)
{
    // exe writes a program image into the folder, and damaged cuts 40 bytes off its end. With no
    // readable version, the caption drops its version part and the box line reads "(Version )".
    // edition creates the marker file, which switches the box and adds the edition word to both
    // texts.
    struct Case { const char *name; bool exe; bool damaged; bool edition; const char *caption; const char *box; const char *line; };
    const Case cases[] = {
        {"no program file", false, false, false, "Pellandrovick Pro  - (Version " PVPRO_VERSION ")", "HELPABOUT",
         "(Version " PVPRO_VERSION ")"},
        {"program file", true, false, false, "Pellandrovick Pro  - (Version 3.10)", "HELPABOUT", "(Version 3.10)"},
        {"edition", true, false, true, "Pellandrovick Pro  - (KVL Version 3.10)", "HELPABOUTKVL", "(KVL Version 3.10)"},
        {"edition, no program file", false, false, true, "Pellandrovick Pro  - (KVL Version " PVPRO_VERSION ")",
         "HELPABOUTKVL", "(KVL Version " PVPRO_VERSION ")"},
        {"program file without a version", true, true, false, "Pellandrovick Pro ", "HELPABOUT", "(Version )"},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder dir;
        if (c.exe) {
            QByteArray img = pvtest::peImage();
            if (c.damaged)
                img.truncate(img.size() - 40);
            QFile f(dir.file("PVPRO.EXE")); // found whatever its case
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(img);
        }
        if (c.edition)
            touch(dir.file("custom_kvl.txt"));
        // The shell reads the folder at start, so the program file and marker must exist before
        // this call.
        STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr) << c.name;
        EXPECT_EQ(shell->windowTitle(), QString::fromLatin1(c.caption)) << c.name;

        QString shown, line;
        // The runner receives the about box when it is shown. It records the box's name and
        // version line, then clicks PUSHBUTTON1 to close it, so the trigger below returns.
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            shown = d.objectName();
            auto &box = static_cast<HELPABOUT &>(d);
            line = box.versionLine()->text();
            EXPECT_EQ(d.windowTitle(), "About Pellandrovick Pro");
            QTest::mouseClick(d.findChild<QPushButton *>("PUSHBUTTON1"), Qt::LeftButton);
        });
        // The action is found at the position of id 30316 within barIds, which the test takes to
        // follow the order of actions().
        shell->MENU()->actions().at(shell->MENU()->barIds().indexOf(30316))->trigger();
        EXPECT_EQ(shown, QString::fromLatin1(c.box)) << c.name;
        EXPECT_EQ(line, QString::fromLatin1(c.line)) << c.name;
        // Shuts down inside the loop because the next case starts a new shell in a new folder.
        shellfx::shutDown();
    }
}

TEST_F(AboutAndWeb, WebCommandsHandTheDesktopTheirAddress)
{
    pvtest::TempDataFolder dir;
    touch(dir.file("custom_kvl.txt")); // the edition has every web command
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    struct Case { int id; const char *expected; };
    const Case cases[] = {
        {30309, "https://www.pellandrovick.example/faq.html"},
        {30312, "https://shop.pellandrovick.example/raffle-tickets.html"},
        {30313, "https://shop.pellandrovick.example/auction-cards.html"},
        {30314, "https://shop.pellandrovick.example/"},
        {30311, "https://shop.pellandrovick.example/kvl.html"},
        {30318, "https://www.kvl.example.org/"},
        {30319, "https://shop.pellandrovick.example/kvl.html"},
    };
    for (const Case &c : cases) {
        QStringList opened;
        // The opener records each fully encoded address and reports success. Each case must
        // produce exactly one opening with exactly the expected text.
        pv::gui::ScopedDesktopOpener opener([&](const QUrl &u) {
            opened << u.toString(QUrl::FullyEncoded);
            return true;
        });
        shell->MENU()->item(c.id)->trigger();
        EXPECT_EQ(opened, QStringList{c.expected}) << c.id;
    }
    // The edition's two items show their address.
    EXPECT_EQ(shell->MENU()->item(30318)->text(), web::kKvlSite);
    EXPECT_EQ(shell->MENU()->item(30319)->text(), web::kKvlOrder);
}

TEST_F(AboutAndWeb, OnlyWebAddressesAreOpened)
{
    pvtest::TempDataFolder dir;
    STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    struct Case { const char *address; bool opens; };
    const Case cases[] = {
        {"https://www.example.org/a", true},
        {"http://www.example.org/a", true},
        {"file:///etc/passwd", false},
        {"ftp://www.example.org/", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"https://", false},
    };
    for (const Case &c : cases) {
        int opened = 0, told = 0;
        // Counts the openings and the message boxes for one address. An accepted address gives one
        // opening and no box, and a refused one gives the reverse.
        pv::gui::ScopedDesktopOpener opener([&](const QUrl &) {
            ++opened;
            return true;
        });
        pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &) {
            ++told;
            return pv::gui::Reply::Ok;
        });
        shell->openWebPage(QString::fromLatin1(c.address));
        EXPECT_EQ(opened, c.opens ? 1 : 0) << c.address;
        EXPECT_EQ(told, c.opens ? 0 : 1) << c.address;
    }
    // A browser that cannot be started is reported.
    pv::gui::ScopedDesktopOpener failing([](const QUrl &) { return false; });
    QStringList told;
    pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
        told << r.text;
        return pv::gui::Reply::Ok;
    });
    shell->COMMAND(30309);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains("No web browser")) << told.first().toStdString();
}

} // namespace about_web_test
