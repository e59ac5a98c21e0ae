// A new user's theater evening, through the running program: Utilities ->
// Theater Setup adds the block "Mezzanine" (rows A to C, seats 1 to 10),
// saves and returns; a new 3-up ticket gets section, row and seat fields
// from its menu; Print makes 30 tickets, A-1 to C-10, in one PDF.
// PVPRO_STORY_SHOTS=<folder> keeps pictures of each step for a look by eye.
#include "designer/tickets.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/commands.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/printcommand.h"
#include "printing/theaterprintdlg.h"
#include "seating/theatersetupdlg.h"
#include "tests/app/shell_helpers.h"
#include "tests/designer/tickets_host.h"
#include "tests/printing/print_fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace theater_story_test {

using namespace pv;

namespace {

void shot(QWidget &w, const char *name)
{
    const QString folder = qEnvironmentVariable("PVPRO_STORY_SHOTS");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
}


// Types text into a cell of the grid as a user does: open it, type, Enter.
void typeInto(seating::QBROWSER &grid, int row, int column, const QString &text)
{
    const QModelIndex cell = grid.gridModel()->index(row, column);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    QWidget *editor = grid.cellDelegate()->openEditor();
    ASSERT_NE(editor, nullptr);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->selectAll();
    QTest::keyClicks(editor, text);
    grid.__ENDEDITFIELD(13);
}

} // namespace

TEST(TheaterStory, MezzanineBlockPrintsThirtyTicketsInSeatOrder)
{
    pvtest::TempDataFolder dir(true);
    QStringList boxes;
    gui::ScopedAnswerer answers([&](const gui::BoxRequest &r) {
        boxes << r.caption;
        return gui::Reply::Yes;
    });
    const shellfx::ShutDownAtEnd shutDownAtEnd;
    app::STANDARDSHELLWINDOW *shell = shellfx::startIn(dir);
    ASSERT_NE(shell, nullptr);
    shell->show();

    // Utilities -> Theater Setup.
    QString statusWhileOpen;
    {
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            if (qobject_cast<seating::SAVEMSG *>(&d)) {
                shot(d, "2-saving");
                return;
            }
            auto &setup = static_cast<seating::DLGTHEATER &>(d);
            statusWhileOpen = shell->statusBar()->currentMessage();
            setup.show();
            setup.PUSHBUTTON1->click();
            const int row = setup.grid()->currentIndex().row();
            typeInto(*setup.grid(), row, seating::ColSection, "Mezzanine");
            typeInto(*setup.grid(), row, seating::ColLastRow, "c");
            typeInto(*setup.grid(), row, seating::ColFirstSeat, "1");
            typeInto(*setup.grid(), row, seating::ColLastSeat, "10");
            shot(setup, "1-theater-setup");
            setup.PUSHBUTTON4->click();
            setup.PUSHBUTTON6->click();
        });
        ASSERT_TRUE(shell->runCommand("THEATERBLOCKS"));
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(", ").toStdString();
    EXPECT_EQ(statusWhileOpen, "Use arrows, Tab, PgDn, and PgUp to navigate this screen");

    // A new layout on 3-up stock, with section, row and seat from the menu.
    {
        gui::ScopedDialogRunner runner([](gui::Dialog &d) {
            if (auto *sel = qobject_cast<layout::SELECTLAYOUT *>(&d))
                sel->PUSHBUTTON5->click();
        });
        designer::ScopedPopupRunner noMenu([](QMenu &, designer::MenuKind) { return nullptr; });
        ASSERT_TRUE(shell->runCommand("OPENTICKETS3"));
        QCoreApplication::processEvents(); // the new layout's menu comes once the window is up
    }
    ASSERT_EQ(shell->ACHILDWINDOWS.size(), 1);
    auto *t = qobject_cast<designer::TICKETS *>(shell->ACHILDWINDOWS.first().data());
    ASSERT_NE(t, nullptr);
    for (const auto &[name, x] : {std::pair<QByteArray, int>{"ADDSECTION", 300}, {"ADDALPHAROW", 400}, {"ADDNUMERICSEAT", 500}}) {
        const QByteArray method = name; // clang before 16 cannot capture a structured binding
        designer::ScopedPopupRunner popups([&](QMenu &menu, designer::MenuKind) { return pvtest::findAction(menu, method); });
        QTest::mouseClick(t->canvasWidget(), Qt::RightButton, {}, t->view().widgetFromCanvas(QPoint(x, 150)));
    }
    EXPECT_TRUE(t->__ISTHEATER());
    t->FORMVIEW();
    shot(*t, "3-designer-preview");

    // Print: the theater dialog, the new block, a PDF.
    print::PrintingDevice pdf(dir.file("mezzanine.pdf"));
    gui::ScopedDialogRunner runner([](gui::Dialog &d) {
        auto *dlg = qobject_cast<printing::TTPRINTDLG *>(&d);
        if (!dlg)
            return;
        dlg->show();
        for (int r = 0; r < dlg->LISTVIEW1->topLevelItemCount(); ++r)
            dlg->LISTVIEW1->topLevelItem(r)->setSelected(dlg->LISTVIEW1->topLevelItem(r)->text(0) == "Mezzanine");
        shot(*dlg, "4-print-theater-tickets");
        dlg->PUSHBUTTON1->click();
    });
    const printing::PrintReport report = printing::printFromDesigner(*t, pdf);
    EXPECT_EQ(report.tickets, 30);
    ASSERT_EQ(report.files.size(), 1);
    EXPECT_EQ(pvtest::pdfPages(report.files[0]), 10);
    if (const QString folder = qEnvironmentVariable("PVPRO_STORY_SHOTS"); !folder.isEmpty())
        QFile::copy(report.files[0], QDir(folder).filePath("5-mezzanine.pdf"));
    QStringList words;
    for (const auto &w : pvtest::pdfWords(report.files[0]))
        words << w.text;
    QStringList expected;
    for (const char *row : {"A", "B", "C"})
        for (int seat = 1; seat <= 10; ++seat)
            expected << "Mezzanine" << row << QString::number(seat);
    EXPECT_EQ(words, expected);
    t->LCHANGE = false;
    shellfx::shutDown();
}

} // namespace theater_story_test
