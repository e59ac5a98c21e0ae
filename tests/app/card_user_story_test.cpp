// A new user's bucket raffle through the running program: "4-up Bucket
// Raffle Cards", a new card with a stub text, saved, opened again from the
// recent list and printed as eight cards to one PDF. PVPRO_STORY_SHOTS=<folder>
// keeps a picture of the main window at each step.
#include "app/globals.h"
#include "app/shellwindow.h"
#include "cards/auction.h"
#include "cards/cardprint.h"
#include "designer/contextmenus_logic.h"
#include "layout/savelayoutdlg.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/auprintdlg.h"
#include "tests/app/shell_helpers.h"
#include "tests/designer/tickets_host.h"
#include "tests/printing/print_fixture.h"

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace card_user_story_test {

using namespace pv;

namespace {

class CardStory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell = shellfx::startIn(dir);
        ASSERT_NE(shell, nullptr);
        shell->resize(1300, 950);
        shell->show();
    }
    void TearDown() override { shellfx::shutDown(); }

    void shot(const char *name)
    {
        QCoreApplication::processEvents();
        if (const QString shots = qEnvironmentVariable("PVPRO_STORY_SHOTS"); !shots.isEmpty())
            shell->grab().save(QDir(shots).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

    cards::AUCTION *openCard() const
    {
        return shell->ACHILDWINDOWS.isEmpty() ? nullptr
                                              : qobject_cast<cards::AUCTION *>(shell->ACHILDWINDOWS.first().data());
    }

    pvtest::TempDataFolder dir{true};
    app::STANDARDSHELLWINDOW *shell = nullptr;
    gui::ScopedAnswerer answers{[](const gui::BoxRequest &) { return gui::Reply::No; }};
};

} // namespace

TEST_F(CardStory, NewBucketCardWithAStubTextSavedReopenedAndPrinted)
{
    // "4-up Bucket Raffle Cards", New: the card menu adds a stub text field.
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            qobject_cast<layout::SELECTLAYOUT *>(&d)->PUSHBUTTON5->click();
        });
        designer::ScopedPopupRunner popups([](QMenu &menu, designer::MenuKind kind) -> QAction * {
            return kind == designer::MenuKind::CardBackground ? pvtest::findAction(menu, "ADDSTUBTEXTFIELD") : nullptr;
        });
        ASSERT_TRUE(shell->COMMAND(30291));
        ASSERT_TRUE(QTest::qWaitFor([&] { return openCard() && openCard()->ALAYOUT.usedCount() == 1; }));
    }
    cards::AUCTION *card = openCard();
    ASSERT_EQ(card->CFORMAT, "AU44");
    QWidget *stub = card->__GETFIRSTSTUBTEXTOBJECT();
    ASSERT_NE(stub, nullptr) << "the stub text field has its rich-text block";
    EXPECT_EQ(card->boxOf(stub), (layout::Box{0, 1100 - 26 - 87, 163, 87}));
    shot("1-stub-added");

    // Typed in TEXT mode.
    ASSERT_TRUE(shell->COMMAND(13122));
    auto *edit = qobject_cast<QTextEdit *>(stub);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "Ticket holder");
    shot("2-stub-typed");

    // Saved under a name: the recent list's first item.
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            auto &s = dynamic_cast<layout::SAVELAYOUT &>(d);
            s.SINGLELINEEDIT1->setText("Spring buckets");
            s.PUSHBUTTON1->click();
        });
        ASSERT_TRUE(shell->COMMAND(13115));
    }
    EXPECT_TRUE(card->windowTitle().startsWith("Bucket Raffle sheet ")) << card->windowTitle().toStdString();
    EXPECT_TRUE(card->windowTitle().endsWith("  -  Spring buckets"));
    ASSERT_EQ(app::ARECENT.first().lode.trimmed(), "Spring buckets");

    // Closed; the selection that comes up again is cancelled.
    {
        gui::ScopedDialogRunner cancel([](gui::Dialog &d) { d.ENDDIALOG(0); });
        shell->mdiArea()->subWindowList().first()->close();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(shell->ACHILDWINDOWS.isEmpty());

    // Opened again from the recent list, in TEXT mode with its stub text.
    ASSERT_TRUE(shell->COMMAND(13001));
    card = openCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CLAYOUT, "Spring buckets");
    ASSERT_NE(card->__GETFIRSTSTUBTEXTOBJECT(), nullptr);
    ASSERT_TRUE(shell->COMMAND(13123)); // preview: the stub text on every stub
    shot("3-reopened-preview");

    // Eight cards to one PDF: two sheets of four, the stub text eleven times a card.
    const QString pdf = dir.file("buckets.pdf");
    print::PrintingDevice device(pdf);
    gui::ScopedDialogRunner runner([](gui::Dialog &d) {
        auto &dlg = dynamic_cast<printing::AUPRINTDLG &>(d);
        EXPECT_EQ(dlg.windowTitle(), "Print bucket raffle cards");
        dlg.SINGLELINEEDIT1->setText("8");
        dlg.PUSHBUTTON1->click();
    });
    const printing::PrintReport report = cards::printCards(*card, device);
    EXPECT_EQ(report.tickets, 8);
    EXPECT_EQ(report.files, QStringList{pdf});
    EXPECT_EQ(pvtest::pdfPages(pdf), 2);
    int holders = 0, numbers = 0;
    for (const auto &w : pvtest::pdfWords(pdf)) {
        holders += w.text == QLatin1String("holder");
        numbers += w.text == QLatin1String("No.");
    }
    EXPECT_EQ(holders, 8 * 11);
    EXPECT_EQ(numbers, 0) << "the new card has no number field";
    shot("4-printed");
    if (const QString shots = qEnvironmentVariable("PVPRO_STORY_SHOTS"); !shots.isEmpty())
        QFile::copy(pdf, QDir(shots).filePath("buckets.pdf"));
}

} // namespace card_user_story_test
