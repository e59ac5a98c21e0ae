// The delivered sample raffle ticket opened as the recent list opens it and
// printed through the designer's Print command into one PDF file.
#include "tests/designer/tickets_host.h"
#include "tests/printing/print_fixture.h"
#include "tests/support/tempdata.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/raffleprintdlg.h"

#include <QPrinter>
#include <QSet>

#include <gtest/gtest.h>

namespace tickets_print_test {

using namespace pv;

TEST(DesignerPrint, TheSampleTicketPrintsItsTextsNumbersAndOnePictureToOnePdf)
{
    pvtest::TempDataFolder data{true};
    data.enter();
    pvtest::TestHost host;
    host.show();
    gui::ScopedAnswerer answerer{[](const gui::BoxRequest &) { return gui::Reply::Ok; }};
    host.recent = {{QStringLiteral("T401"), QStringLiteral("Sample raffle ticket")}};
    designer::TICKETS *t = host.openTickets(QStringLiteral("T4011"));
    ASSERT_NE(t, nullptr);

    // Setup chose a PDF file for this run.
    const QString pdf = data.file("raffle.pdf");
    QPrinter &printer = print::runDevice().printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    gui::ScopedDialogRunner runner([](gui::Dialog &d) {
        auto &dlg = dynamic_cast<printing::TKPRINTDLG &>(d);
        dlg.SINGLELINEEDIT1->setText(QStringLiteral("8"));
        dlg.PUSHBUTTON1->click();
    });
    t->PRINTIT();

    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(pvtest::pdfPages(pdf), 2);
    const QString text = pvtest::runTool("pdftotext", {pdf, "-"});
    EXPECT_EQ(text.count(QLatin1String("Need not be present to win")), 8);
    EXPECT_EQ(text.count(QLatin1String("Address")), 8);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("No\\. 0*%1\\b").arg(n))), 2) << n;
    // Every ticket shows the picture, embedded once for the whole job: one
    // image object, used eight times.
    const QStringList images = pvtest::runTool("pdfimages", {"-list", pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QSet<QString> objects;
    for (const QString &row : images)
        objects.insert(row.simplified().section(u' ', 10, 10)); // the "object" column
    EXPECT_EQ(images.size(), 8);
    EXPECT_EQ(objects.size(), 1) << images.join(u'\n').toStdString();
    printer.setOutputFileName(QString());
    t->LCHANGE = false;
    t->close();
}

} // namespace tickets_print_test
