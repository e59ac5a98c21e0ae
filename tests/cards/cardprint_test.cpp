// Cards printed end to end: the delivered auction and bucket-raffle samples
// through the card job into PDF files read back with pdfinfo and pdftotext,
// each number looked for in its printed boxes on its card of its sheet.
#include "cards/cardgeometry.h"
#include "cards/cardprint.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/numberlistdlg.h"
#include "printing/printadjustdlg.h"
#include "tests/printing/print_fixture.h"
#include "tests/printing/replace_fixture.h"
#include "tests/support/tempdata.h"

#include <QPushButton>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace cardprint_test {

using namespace pv::printing;
using namespace pv::cards;

namespace {

// Each test gets a temporary data folder. Designer data loads from it by format code, and jobs
// print into PDF files inside it. The fixture records the caption of every message box and answers
// each one with Ok.
class CardPrinting : public ::testing::Test
{
protected:
    void SetUp() override { data.enter(); }

    // A failed load is only recorded, so the data still comes back and the test carries on. The
    // data folder is pointed at the temporary folder so that the job reads and writes there.
    DesignerPrintData load(const QString &code)
    {
        DesignerPrintData d;
        EXPECT_TRUE(pvtest::loadDesignerData(code, d));
        d.dataFolder = data.path();
        return d;
    }

    struct Printed
    {
        PrintReport report;
        RaffleJob job;
        std::vector<pvtest::PdfWord> words;
        QString pdf;
    };

    // This runs the real card job into the PDF named here and reads the PDF's words back. It then
    // plans the same request again from the stock info and the settings adjusted for the device,
    // so the tests can know where each card was placed. NLEFT must reach 0, meaning no cards are
    // left unprinted.
    Printed print(const DesignerPrintData &d, const CardJobRequest &r, const QString &name)
    {
        Printed out;
        out.pdf = data.file(name);
        pv::print::PrintingDevice device(out.pdf);
        orientDevice(device, d.APRINTS);
        DesignerJobValues values;
        const PrinterSettings settings; // a printer's settings; the PDF target adjusts them
        out.report = printCardJob(r, d, settings, device, values);
        out.job = planCardJob(r, stockInfoOf(d.CFORMAT, d.APRINTS, false), settingsForDevice(settings, device));
        EXPECT_EQ(values.state.NLEFT, 0);
        out.words = pvtest::pdfWords(out.pdf);
        return out;
    }

    // This lays the planned job out on the stock sheet using the resolution the print run
    // reported. The tests read sheet counts and the position of each card from the result.
    SheetComposition composition(const DesignerPrintData &d, const Printed &p) const
    {
        const auto caps = p.report.caps;
        return SheetComposition(p.job, stockSheetOf(d.CFORMAT, d.APRINTS),
                                DeviceMetrics{caps.LOGPIXELSX, caps.LOGPIXELSY, caps.VERTRES}, SheetKind::Cards);
    }

    // Each card of each sheet shows its number once in every printed box,
    // and once more at its number field; all of it inside the card.
    void expectNumbersInBoxes(const DesignerPrintData &d, const Printed &p, int digits)
    {
        // Box origins are in canvas units. Every box is scaled by sx and sy onto the card's
        // rectangle in points before the words are matched against it.
        const SheetComposition comp = composition(d, p);
        const auto caps = p.report.caps;
        const int q = cardQuarterInch(d.canvas.width(), d.APRINTS.ticketWidth());
        const PrintedBoxes boxes = printedNumberBoxes(d.CFORMAT, d.canvas.width(), d.canvas.height(), q);
        for (int k = 1; k <= comp.sheetCount(); ++k) {
            for (const PlacedTicket &t : comp.sheet(k)) {
                const QString number = QStringLiteral("%1").arg(t.ticket.number, digits, 10, QLatin1Char('0'));
                SCOPED_TRACE(number.toStdString());
                const QRectF card = pvtest::rectInPoints(t.rect, caps.LOGPIXELSX, caps.LOGPIXELSY);
                const double sx = card.width() / d.canvas.width(), sy = card.height() / d.canvas.height();
                int onPage = 0;
                for (const auto &w : p.words) {
                    if (w.text != number)
                        continue;
                    EXPECT_EQ(w.page, k);
                    // One point of slack on each side absorbs rounding between device pixels and
                    // PDF points.
                    EXPECT_TRUE(card.adjusted(-1, -1, 1, 1).contains(w.box));
                    ++onPage;
                }
                // The number appears once in each box plus once at its own field. For AU01's 25
                // boxes that is 26, which gives the 5 × 26 count of prefixes in the first test.
                EXPECT_EQ(onPage, int(boxes.origins.size()) + 1);
                for (const QPoint &o : boxes.origins) {
                    const QRectF box(card.x() + o.x() * sx, card.y() + o.y() * sy, boxes.size.width() * sx,
                                     boxes.size.height() * sy);
                    int inBox = 0;
                    for (const auto &w : p.words)
                        inBox += w.page == k && w.text == number && box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box);
                    EXPECT_EQ(inBox, 1) << "box at " << o.x() << "," << o.y();
                }
            }
        }
    }

    // Ticket numbers per sheet in their placement order, with sheet 1 first.
    std::vector<std::vector<qint64>> numbersBySheet(const DesignerPrintData &d, const Printed &p) const
    {
        const SheetComposition comp = composition(d, p);
        std::vector<std::vector<qint64>> out;
        for (int k = 1; k <= comp.sheetCount(); ++k) {
            out.emplace_back();
            for (const auto &t : comp.sheet(k))
                out.back().push_back(t.ticket.number);
        }
        return out;
    }

    // Counts whole-word matches on every page.
    int count(const Printed &p, const QString &text) const
    {
        int n = 0;
        for (const auto &w : p.words)
            n += w.text == text;
        return n;
    }

    pvtest::TempDataFolder data{true};
    QStringList told;
    // Every message box is answered Ok and its caption kept, so a test can check that none was
    // shown, or exactly which ones were.
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        told << r.caption;
        return pv::gui::Reply::Ok;
    }};
};

} // namespace

// Two cards fit on each AU01 sheet, so five cards fill three pages, 1-2, 3-4 and 5. The pattern
// "001" pads each number to three digits. The page is 8.5 × 9.25 inches in points.
TEST_F(CardPrinting, AuctionCardsConsecutivelyOneFileOfTheStocksSheets)
{
    const DesignerPrintData d = load("AU01");
    CardJobRequest r;
    r.NCARDS = 5;
    r.NSTART = "001";
    r.CPFX = "No. ";
    const Printed p = print(d, r, "auction.pdf");

    EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
    EXPECT_EQ(p.report.files, QStringList{p.pdf});
    EXPECT_EQ(p.report.tickets, 5);
    ASSERT_EQ(pvtest::pdfPages(p.pdf), 3);
    const QSizeF size = pvtest::pdfPageSize(p.pdf);
    EXPECT_NEAR(size.width(), 8.5 * 72, 1);
    EXPECT_NEAR(size.height(), 9.25 * 72, 1);
    EXPECT_EQ(numbersBySheet(d, p), (std::vector<std::vector<qint64>>{{1, 2}, {3, 4}, {5}}));
    expectNumbersInBoxes(d, p, 3);
    EXPECT_EQ(count(p, "No."), 5 * 26);
}

// With LROW off, each position on the sheet runs its own sequence. Nine cards over five sheets put
// 1 to 5 in the first position and 6 to 9 in the second, so cutting the stacked sheets gives two
// booklets in order.
TEST_F(CardPrinting, AuctionCardsForBookletsStackEachPositionInSequence)
{
    const DesignerPrintData d = load("AU01");
    CardJobRequest r;
    r.NCARDS = 9;
    r.NSTART = "1";
    r.LROW = false;
    r.CPFX = "# ";
    const Printed p = print(d, r, "booklet.pdf");

    ASSERT_EQ(pvtest::pdfPages(p.pdf), 5);
    EXPECT_EQ(numbersBySheet(d, p), (std::vector<std::vector<qint64>>{{1, 6}, {2, 7}, {3, 8}, {4, 9}, {5}}));
    expectNumbersInBoxes(d, p, 1);
    EXPECT_EQ(count(p, "#"), 9 * 26);
    EXPECT_EQ(count(p, "No."), 0);
}

// In list mode, "7" and "007" are both the number 7 and share page 1. Each prints 26 times as it
// was typed. LNONO drops the prefix.
TEST_F(CardPrinting, ListedNumbersKeepTheDigitsTheyWereTypedWith)
{
    const DesignerPrintData d = load("AU01");
    CardJobRequest r;
    r.NPMODE = 2;
    r.ATNUMS = QStringList{"7", "007", "12"};
    r.LNONO = true;
    const Printed p = print(d, r, "list.pdf");

    ASSERT_EQ(pvtest::pdfPages(p.pdf), 2);
    EXPECT_EQ(p.job.printer, PrinterClass::List);
    EXPECT_EQ(numbersBySheet(d, p), (std::vector<std::vector<qint64>>{{7, 7}, {12}}));
    const auto onPage = [&](const QString &text, int page) {
        int n = 0;
        for (const auto &w : p.words)
            n += w.text == text && w.page == page;
        return n;
    };
    EXPECT_EQ(onPage("7", 1), 26);
    EXPECT_EQ(onPage("007", 1), 26);
    EXPECT_EQ(onPage("12", 2), 26);
    EXPECT_EQ(count(p, "No."), 0);
}

// Four bucket cards fit on a letter-size sheet, so eight cards take two pages. The number prints
// only once per card, even though AU44 has ten printed boxes. The stub text "Name" prints eleven
// times on each card.
TEST_F(CardPrinting, BucketCardsPrintTheirStubTextElevenTimesAndTheirNumberOnce)
{
    const DesignerPrintData d = load("AU44");
    ASSERT_EQ(d.APRINTS.number(pv::layout::kTicketsPerSheet), 4);
    CardJobRequest r;
    r.NCARDS = 8;
    r.NSTART = "001";
    r.CPFX = "No. ";
    const Printed p = print(d, r, "bucket.pdf");

    ASSERT_EQ(pvtest::pdfPages(p.pdf), 2);
    const QSizeF size = pvtest::pdfPageSize(p.pdf);
    EXPECT_NEAR(size.width(), 8.5 * 72, 1);
    EXPECT_NEAR(size.height(), 11 * 72, 1);
    const SheetComposition comp = composition(d, p);
    for (int k = 1; k <= 2; ++k) {
        for (const PlacedTicket &t : comp.sheet(k)) {
            const QString number = QStringLiteral("%1").arg(t.ticket.number, 3, 10, QLatin1Char('0'));
            const QRectF card = pvtest::rectInPoints(t.rect, p.report.caps.LOGPIXELSX, p.report.caps.LOGPIXELSY);
            int seen = 0;
            for (const auto &w : p.words) {
                if (w.text != number)
                    continue;
                EXPECT_EQ(w.page, k);
                EXPECT_TRUE(card.adjusted(-1, -1, 1, 1).contains(w.box)) << number.toStdString();
                ++seen;
            }
            EXPECT_EQ(seen, 1) << number.toStdString();
            // The stub text at its own place and on the ten stubs, rows
            // apart, all on this card.
            std::vector<double> rows;
            for (const auto &w : p.words)
                if (w.page == k && w.text == QLatin1String("Name") && card.adjusted(-1, -1, 1, 1).contains(w.box))
                    rows.push_back(w.box.top());
            ASSERT_EQ(rows.size(), 11u) << number.toStdString();
            std::sort(rows.begin(), rows.end());
            // A stub row is 87 of the card's 1100 canvas units, scaled to the card's height in
            // points.
            const double stub = (card.height() * 87.0 / 1100.0);
            // Checking starts at the third sorted row. The gap from the first row to the second
            // belongs to the field's own place and is not one stub row. Every later gap must be
            // one row.
            for (size_t i = 2; i < rows.size(); ++i)
                EXPECT_NEAR(rows[i] - rows[i - 1], stub, 1.0);
        }
    }
    EXPECT_EQ(count(p, "No."), 8);
    EXPECT_EQ(count(p, "Name"), 8 * 11);
    EXPECT_EQ(count(p, "Phone"), 8 * 11);
}

// Every pair of words on the same page is compared. Any overlap wider and taller than half a point
// is listed, and up to six are shown when the test fails.
TEST_F(CardPrinting, TheDeliveredSamplesPrintNoTextOverAnother)
{
    for (const char *code : {"AU01", "AU44"}) {
        SCOPED_TRACE(code);
        const DesignerPrintData d = load(code);
        CardJobRequest r;
        r.NCARDS = int(d.APRINTS.number(pv::layout::kTicketsPerSheet));
        r.NSTART = "001";
        r.CPFX = "No. ";
        const Printed p = print(d, r, QStringLiteral("%1.pdf").arg(code));
        ASSERT_FALSE(p.words.empty());
        QStringList overlaps;
        for (size_t i = 0; i < p.words.size(); ++i) {
            for (size_t j = i + 1; j < p.words.size(); ++j) {
                const auto &a = p.words[i];
                const auto &b = p.words[j];
                const QRectF both = a.box.intersected(b.box);
                if (a.page == b.page && both.width() > 0.5 && both.height() > 0.5)
                    overlaps << QStringLiteral("\"%1\" and \"%2\" at %3,%4")
                                    .arg(a.text, b.text)
                                    .arg(both.x())
                                    .arg(both.y());
            }
        }
        EXPECT_TRUE(overlaps.isEmpty()) << overlaps.mid(0, 6).join("; ").toStdString();
    }
}

// A device with an empty path has no printer. The job shows exactly one message box with that
// caption, makes no passes and still leaves NLEFT at 0.
TEST_F(CardPrinting, NoUsablePrinterIsToldAsForTicketsAndPrintsNothing)
{
    const DesignerPrintData d = load("AU01");
    CardJobRequest r;
    r.NCARDS = 4;
    r.NSTART = "1";
    pv::print::PrintingDevice device{QString()};
    DesignerJobValues values;
    const PrintReport report = printCardJob(r, d, PrinterSettings{}, device, values);
    EXPECT_TRUE(report.noPrinter);
    EXPECT_EQ(report.passes, 0);
    EXPECT_EQ(values.state.NLEFT, 0);
    EXPECT_EQ(told, QStringList{"No printer available"});
}

// Twelve cards per sheet is out of range for the stock. Each card then gets its own sheet, so
// three cards make three pages.
TEST_F(CardPrinting, AStockWithCardsPerSheetOutOfRangePrintsOnePerSheet)
{
    DesignerPrintData d = load("AU01");
    d.APRINTS.set(pv::layout::kTicketsPerSheet, 12);
    CardJobRequest r;
    r.NCARDS = 3;
    r.NSTART = "1";
    r.LROW = false; // the booklet stride divides by the positions printed
    r.CPFX = "No. ";
    const Printed p = print(d, r, "one.pdf");
    EXPECT_EQ(numbersBySheet(d, p), (std::vector<std::vector<qint64>>{{1}, {2}, {3}}));
    EXPECT_EQ(pvtest::pdfPages(p.pdf), 3);
}

// Column 74 of each number object's descriptor is set to 'R'. Every box and the number field then
// print XII in place of 12, and the prefix still prints once per copy.
TEST_F(CardPrinting, RomanNumberFieldPrintsRomanFiguresInEveryBox)
{
    DesignerPrintData d = load("AU01");
    for (auto &o : d.objects)
        if (o.descriptor.kind() == pv::layout::ObjectKind::Number)
            o.descriptor.setColumn(74, u'R');
    CardJobRequest r;
    r.NCARDS = 1;
    r.NSTART = "12";
    r.CPFX = "No. ";
    const Printed p = print(d, r, "roman.pdf");
    EXPECT_EQ(count(p, "XII"), 26);
    EXPECT_EQ(count(p, "12"), 0);
    EXPECT_EQ(count(p, "No."), 26);
}

// Every way the dialog is filled is run against every case from replaceCases. The dialog hands
// fill the controls, snapshot the visible state, and press print, setup or cancel. They also
// answer the nested adjust and number-list dialogs, and the expected outcome names the text the
// cards print.
TEST_F(CardPrinting, TheCardDialogAsksBeforeReplacingWhileOpenAndANoKeepsEveryValue)
{
    // A card job as the user sets it up, and a text its cards print.
    struct Variant
    {
        const char *name;
        std::function<void(AUPRINTDLG &)> fill;
        QString printed;
    };
    const Variant variants[] = {
        {"booklets with a typed prefix and adjustments",
         [](AUPRINTDLG &a) {
             a.RADIOBUTTON2->click();
             a.SINGLELINEEDIT1->setText("2");
             a.SINGLELINEEDIT2->setText("0042");
             a.COMBOBOX1->setCurrentText("Lot");
             a.PUSHBUTTON4->click();
         },
         "0042"},
        {"numbers from a list",
         [](AUPRINTDLG &a) {
             a.COMBOBOX2->setCurrentIndex(1);
             // setCurrentIndex alone does not emit activated in Qt. The signal is emitted by hand
             // so the dialog reacts as it would to a user's choice.
             emit a.COMBOBOX2->activated(1);
         },
         "0077"},
    };
    // A bool indexes this array to give "0" or "1" in the snapshot.
    const QString flags[] = {"0", "1"};
    DesignerPrintData d = load("AU01");
    for (const Variant &v : variants) {
        for (const pvtest::ReplaceCase &c : pvtest::replaceCases()) {
            SCOPED_TRACE(std::string(v.name) + ": " + c.name);
            pvtest::DialogHands h;
            h.fill = [&v](pv::gui::Dialog &dlg) { v.fill(dynamic_cast<AUPRINTDLG &>(dlg)); };
            // The snapshot holds the combo texts, button caption, radio states, mode, row order,
            // number list, the three adjustments, and each edit's text with whether it is enabled.
            // Comparing snapshots shows whether any value changed.
            h.shown = [&flags](pv::gui::Dialog &dlg) {
                auto &a = dynamic_cast<AUPRINTDLG &>(dlg);
                QStringList out{a.COMBOBOX1->currentText(), a.COMBOBOX2->currentText(), a.PUSHBUTTON1->text(),
                                flags[a.RADIOBUTTON1->isChecked()], flags[a.RADIOBUTTON2->isChecked()],
                                QString::number(a.NPMODE), flags[a.LROW], a.ATNUMS.join(','),
                                QString::number(a.NSADJ), QString::number(a.NHADJ), QString::number(a.NVADJ)};
                for (QLineEdit *e : {a.SINGLELINEEDIT1, a.SINGLELINEEDIT2})
                    out << e->text() + '/' + flags[e->isEnabled()];
                return out;
            };
            h.print = [](pv::gui::Dialog &dlg) { dynamic_cast<AUPRINTDLG &>(dlg).PUSHBUTTON1->click(); };
            h.setup = [](pv::gui::Dialog &dlg) { dynamic_cast<AUPRINTDLG &>(dlg).PUSHBUTTON2->click(); };
            h.cancel = [](pv::gui::Dialog &dlg) { dynamic_cast<AUPRINTDLG &>(dlg).PUSHBUTTON3->click(); };
            // Returning true marks a nested dialog as handled. The adjust dialog gets spinner
            // values 2 and 3 and is confirmed. The number list gets "0077" as its first entry,
            // which is the text the list variant expects to print.
            h.nested = [](pv::gui::Dialog &dlg) {
                if (auto *adj = dynamic_cast<PRINTADJUST *>(&dlg)) {
                    adj->HORIZONTALSPINNER1->setValue(2);
                    adj->VERTICALSPINNER2->setValue(3);
                    adj->PUSHBUTTON1->click();
                    return true;
                }
                if (auto *list = dynamic_cast<NUMBERLIST *>(&dlg)) {
                    list->SINGLELINEEDIT[0]->setText("0077");
                    list->PUSHBUTTON1->click();
                    return true;
                }
                return false;
            };
            pvtest::ReplaceRun run(c, data.file("cards.pdf"), data.file("other.pdf"), h);
            // The answerer and dialog runner come from this case's run. They are installed only
            // for this iteration's scope.
            pv::gui::ScopedAnswerer answerer(run.answerer());
            pv::gui::ScopedDialogRunner runner(run.runner());
            pv::print::PrintingDevice device(data.file("cards.pdf"));
            DesignerJobValues values;
            CardPrefix prefix;
            QString start;
            const PrintReport report = PRINTCARDS(d, PrinterSettings{}, device, values, prefix, start);
            run.expectOutcome(v.printed);
            // The report counts as printed unless the case ends in Cancel. In no case is the file
            // kept.
            EXPECT_EQ(report.printed, c.then != pvtest::Then::Cancel);
            EXPECT_FALSE(report.fileKept);
        }
    }
}

} // namespace cardprint_test
