// A new user's headline, through the running program: a new 4-up ticket gets
// a text block from its menu; two lines are typed; the first is made bold and
// larger with the toolbar and centred; preview and back; saved, reopened and
// printed to a PDF in which the headline is text.
// PVPRO_STORY_SHOTS=<folder> keeps pictures of each step for a look by eye.
#include "designer/tickets.h"
#include "drawing/richblock.h"
#include "layout/savelayoutdlg.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/printcommand.h"
#include "printing/raffleprintdlg.h"
#include "tests/app/shell_helpers.h"
#include "tests/designer/tickets_host.h"
#include "tests/printing/print_fixture.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace richtext_story_test {

using namespace pv;

namespace {

void shot(QWidget &w, const char *name)
{
    const QString folder = qEnvironmentVariable("PVPRO_STORY_SHOTS");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
}

drawing::MULTIRICH *firstBlock(designer::TICKETS *t)
{
    for (const auto &s : t->ALAYOUT)
        if (auto *b = qobject_cast<drawing::MULTIRICH *>(s.control.data()))
            return b;
    return nullptr;
}

// Picks an entry of a toolbar font box from its open list, as a user does.
void choose(QComboBox *box, const QString &entry)
{
    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(box->findText(entry), 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

TEST(RichTextStory, HeadlineTypedFormattedSavedReopenedAndPrinted)
{
    pvtest::TempDataFolder dir(true);
    gui::ScopedAnswerer answers([](const gui::BoxRequest &) { return gui::Reply::Yes; });
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    shell->resize(1300, 900);
    shell->show();

    // A new layout on 4-up stock.
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            if (auto *sel = qobject_cast<layout::SELECTLAYOUT *>(&d))
                sel->PUSHBUTTON5->click();
        });
        designer::ScopedPopupRunner noMenu([](QMenu &, designer::MenuKind) { return nullptr; });
        ASSERT_TRUE(shell->runCommand("OPENTICKETS4"));
        QCoreApplication::processEvents(); // the canvas menu a new layout offers
    }
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    auto *t = qobject_cast<designer::TICKETS *>(shell->ACHILDWINDOWS.first().data());
    ASSERT_NE(t, nullptr);

    // "Add text field" from the canvas menu, then the block made headline-sized.
    {
        designer::ScopedPopupRunner popups([](QMenu &menu, designer::MenuKind) {
            return pvtest::findAction(menu, "ADDRTEXTFIELD");
        });
        QTest::mouseClick(t->canvasWidget(), Qt::RightButton, {}, t->view().widgetFromCanvas(QPoint(200, 150)));
    }
    drawing::MULTIRICH *b = firstBlock(t);
    ASSERT_NE(b, nullptr);
    t->setBoxOf(b, layout::Box{200, 120, 400, 120});

    // TEXT mode: two lines typed; the first made bold, 24 points and centred.
    ASSERT_TRUE(shell->COMMAND(designer::cmd::TextMode));
    b->setFocus();
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClicks(b, "Spring Fair");
    QTest::keyClick(b, Qt::Key_Return);
    QTest::keyClicks(b, "Saturday at noon");
    QTextCursor c(b->document());
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    b->setTextCursor(c);
    EXPECT_EQ(t->OSELEDIT.data(), b);
    EXPECT_EQ(shell->OACTIVE.data(), t);
    ASSERT_TRUE(shell->COMMAND(designer::cmd::Bold));
    choose(shell->TOOLBAR()->sizeBox(), "24");
    b->setFocus();
    ASSERT_TRUE(shell->COMMAND(designer::cmd::TextCenter));
    EXPECT_TRUE(t->LCHANGE);
    shot(*shell, "1-text-mode");

    // Preview and back.
    ASSERT_TRUE(shell->COMMAND(designer::cmd::PreviewMode));
    EXPECT_TRUE(b->isHidden());
    shot(*shell, "2-preview");
    ASSERT_TRUE(shell->COMMAND(designer::cmd::TextMode));
    EXPECT_FALSE(b->isHidden());

    // Saved, closed, reopened: the first line is bold 24-point Arial, centred.
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            if (auto *s = qobject_cast<layout::SAVELAYOUT *>(&d)) {
                s->SINGLELINEEDIT1->setText("Spring Fair");
                s->PUSHBUTTON1->click();
            }
        });
        ASSERT_TRUE(t->SAVE());
    }
    {
        // Closing brings the layout selection back; the saved layout is opened.
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            if (auto *sel = qobject_cast<layout::SELECTLAYOUT *>(&d)) {
                const auto found = sel->LISTBOX1->findItems("Spring Fair", Qt::MatchStartsWith);
                if (!found.isEmpty())
                    sel->LISTBOX1->setCurrentItem(found.first());
                sel->PUSHBUTTON1->click();
            }
        });
        designer::ScopedPopupRunner noMenu([](QMenu &, designer::MenuKind) { return nullptr; });
        t->close();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (shell->ACHILDWINDOWS.isEmpty())
            ASSERT_TRUE(shell->runCommand("OPENTICKETS4"));
    }
    ASSERT_FALSE(shell->ACHILDWINDOWS.isEmpty());
    t = qobject_cast<designer::TICKETS *>(shell->ACHILDWINDOWS.last().data());
    ASSERT_NE(t, nullptr);
    b = firstBlock(t);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->toPlainText(), "Spring Fair\nSaturday at noon");
    const QTextBlock head = b->document()->begin();
    const QTextCharFormat f = head.begin().fragment().charFormat();
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_EQ(f.fontPointSize(), 24);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(head.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(head.next().begin().fragment().charFormat().fontWeight(), QFont::Normal);
    shot(*shell, "3-reopened");

    // Printed to a PDF: the headline is text, on each of the four tickets.
    print::PrintingDevice pdf(dir.file("spring.pdf"));
    gui::ScopedDialogRunner runner([](gui::Dialog &d) {
        if (auto *dlg = qobject_cast<printing::TKPRINTDLG *>(&d)) {
            dlg->SINGLELINEEDIT1->setText("4");
            dlg->PUSHBUTTON1->click();
        }
    });
    const printing::PrintReport report = printing::printFromDesigner(*t, pdf);
    ASSERT_EQ(report.files.size(), 1);
    if (const QString folder = qEnvironmentVariable("PVPRO_STORY_SHOTS"); !folder.isEmpty())
        QFile::copy(report.files[0], QDir(folder).filePath("4-spring.pdf"));
    const QString text = pvtest::runTool("pdftotext", {report.files[0], "-"});
    EXPECT_EQ(text.count("Spring Fair"), 4) << text.toStdString();
    EXPECT_EQ(text.count("Saturday at noon"), 4);
    t->LCHANGE = false;
    shellfx::shutDown();
}

} // namespace richtext_story_test
