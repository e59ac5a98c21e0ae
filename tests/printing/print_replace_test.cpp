// "Replace file?" asked by the raffle and theater print dialogs while they
// are open: a No leaves the user in the dialog with every value kept, free to
// choose another file in Setup or to cancel; the file printed before keeps
// its bytes until a Yes.
#include "tests/printing/replace_fixture.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/numberlistdlg.h"
#include "printing/pageselectdlg.h"
#include "printing/printadjustdlg.h"
#include "printing/printcommand.h"
#include "printing/raffleprintdlg.h"
#include "printing/theaterprintdlg.h"
#include "seating/tables.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <gtest/gtest.h>

namespace print_replace_test {

using namespace pv::printing;
using pvtest::ReplaceCase;

namespace {

// Renders a bool as "1" or "0" so that check, radio and enabled states can sit in the same
// QStringList as the text values that `shown` collects.
QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// The adjustments dialog confirmed with these values, not saved for the format.
bool adjust(pv::gui::Dialog &d)
{
    // Returns false for any dialog that is not the adjustments dialog, so `nested` handlers can
    // fall through to the next dialog type they know.
    auto *adj = dynamic_cast<PRINTADJUST *>(&d);
    if (!adj)
        return false;
    adj->HORIZONTALSPINNER1->setValue(2);
    adj->VERTICALSPINNER1->setValue(-1);
    adj->VERTICALSPINNER2->setValue(3);
    adj->PUSHBUTTON1->click();
    return true;
}

using pvtest::chooseMode;

// A raffle job as the user sets it up, and a text its tickets print.
struct RaffleVariant
{
    const char *name;
    std::function<void(TKPRINTDLG &)> fill;
    QString printed;
};

// Every variant is run against every replace case in the raffle test, and `printed` is the text
// handed to `expectOutcome` for that variant's tickets.
const RaffleVariant kRaffleVariants[] = {
    {"booklets without prefix, a random range and adjustments",
     [](TKPRINTDLG &k) {
         k.RADIOBUTTON2->click();
         k.SINGLELINEEDIT1->setText(QStringLiteral("3"));
         k.SINGLELINEEDIT2->setText(QStringLiteral("0042"));
         k.CHECKBOX1->setChecked(false);
         k.SINGLELINEEDIT3->setText(QStringLiteral("50"));
         k.SINGLELINEEDIT4->setText(QStringLiteral("1"));
         k.PUSHBUTTON4->click();
     },
     QStringLiteral("0042")},
    // Ticket 5 is on the second of two sheets.
    {"pages chosen in the booklet recalculation",
     [](TKPRINTDLG &k) {
         chooseMode(k, 4);
         k.SINGLELINEEDIT1->setText(QStringLiteral("8"));
         k.SINGLELINEEDIT4->setText(QStringLiteral("8"));
     },
     QStringLiteral("No. 5")},
    {"numbers from a list",
     [](TKPRINTDLG &k) { chooseMode(k, 5); },
     QStringLiteral("No. 0077")},
};

// The raffle dialog's hands; the page selection chooses the sheet of ticket
// 5 the first time and keeps that choice every later time.
pvtest::DialogHands raffleHands(const RaffleVariant &v)
{
    pvtest::DialogHands h;
    // Capturing `v` by reference holds up because each variant passed in lives in the static array
    // `kRaffleVariants`, which outlives every run.
    h.fill = [&v](pv::gui::Dialog &d) { v.fill(dynamic_cast<TKPRINTDLG &>(d)); };
    h.shown = [](pv::gui::Dialog &d) {
        auto &k = dynamic_cast<TKPRINTDLG &>(d);
        // One list holds the visible widgets and the job parameters the dialog would print with,
        // so a value changed behind an unchanged widget is caught too.
        const PrintJobParams p = k.params();
        QStringList out{k.COMBOBOX1->currentText(), k.PUSHBUTTON1->text(), flag(k.RADIOBUTTON1->isChecked()),
                        flag(k.RADIOBUTTON2->isChecked()), flag(k.CHECKBOX1->isChecked()),
                        QString::number(p.NPMODE), flag(p.LROW), QString::number(p.NSADJ),
                        QString::number(p.NHADJ), QString::number(p.NVADJ)};
        // Each line edit adds its text and whether it is enabled, for example "50/1" for an
        // enabled field holding 50.
        for (QLineEdit *e : {k.SINGLELINEEDIT1, k.SINGLELINEEDIT2, k.SINGLELINEEDIT3, k.SINGLELINEEDIT4})
            out << e->text() + u'/' + flag(e->isEnabled());
        // Only the list alternative of `ATNUMS`, filled by the number-list mode, adds an entry;
        // any other alternative adds nothing.
        if (const auto *list = std::get_if<QStringList>(&p.ATNUMS))
            out << list->join(u',');
        return out;
    };
    h.print = [](pv::gui::Dialog &d) { dynamic_cast<TKPRINTDLG &>(d).PUSHBUTTON1->click(); };
    h.setup = [](pv::gui::Dialog &d) { dynamic_cast<TKPRINTDLG &>(d).PUSHBUTTON2->click(); };
    h.cancel = [](pv::gui::Dialog &d) { dynamic_cast<TKPRINTDLG &>(d).PUSHBUTTON3->click(); };
    // The flag lives in a `shared_ptr`, so every copy of this `std::function` shares it: the first
    // page selection ticks the box and enters ticket 5, and later ones only confirm what is
    // already there.
    h.nested = [chosen = std::make_shared<bool>(false)](pv::gui::Dialog &d) {
        if (adjust(d))
            return true;
        if (auto *list = dynamic_cast<NUMBERLIST *>(&d)) {
            // These values match the third variant, whose tickets must print "No. 0077".
            list->SINGLELINEEDIT[0]->setText(QStringLiteral("0077"));
            list->SINGLELINEEDIT[1]->setText(QStringLiteral("5"));
            list->PUSHBUTTON1->click();
            return true;
        }
        if (auto *pages = dynamic_cast<PAGESELECT *>(&d)) {
            if (!*chosen) {
                pages->CHECKBOX2->click();
                pages->SINGLELINEEDIT3->setText(QStringLiteral("5"));
                *chosen = true;
            }
            pages->PUSHBUTTON1->click();
            return true;
        }
        // No handler matched, so the caller learns that this nested dialog was not handled.
        return false;
    };
    return h;
}

class PrintReplace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.enter();
        // An ASSERT in `SetUp` ends the test before its body runs if the T401 layout cannot be
        // loaded.
        ASSERT_TRUE(pvtest::loadDesignerData(QStringLiteral("T401"), designer));
        designer.dataFolder = data.path();
    }
    pvtest::TempDataFolder data{true};
    DesignerPrintData designer;
};

} // namespace

TEST_F(PrintReplace, TheRaffleDialogAsksWhileOpenAndANoKeepsEveryValue)
{
    // The dialog offers its random range too.
    designer.hasRandomField = true;
    // Three variants times every replace case, each pair with a fresh `ReplaceRun`; the trace
    // names the failing pair.
    for (const RaffleVariant &v : kRaffleVariants) {
        for (const ReplaceCase &c : pvtest::replaceCases()) {
            SCOPED_TRACE(std::string(v.name) + ": " + c.name);
            pvtest::ReplaceRun run(c, data.file(QStringLiteral("raffle.pdf")), data.file(QStringLiteral("other.pdf")),
                                   raffleHands(v));
            // The answerer and the dialog runner stay installed only for this iteration, covering
            // the one `PRINTIT` call that drives the dialog through `run`'s hands.
            pv::gui::ScopedAnswerer answerer(run.answerer());
            pv::gui::ScopedDialogRunner runner(run.runner());
            pv::print::PrintingDevice device(data.file(QStringLiteral("raffle.pdf")));
            DesignerJobValues values;
            const PrintReport report = PRINTIT(designer, PrinterSettings{}, device, values);
            run.expectOutcome(v.printed);
            // A job is reported printed in every case except the one that ends by cancelling the
            // dialog.
            EXPECT_EQ(report.printed, c.then != pvtest::Then::Cancel);
            EXPECT_FALSE(report.fileKept);
            EXPECT_EQ(values.state.NLEFT, 0);
        }
    }
}

TEST_F(PrintReplace, TheTheaterDialogAsksWhileOpenAndANoKeepsEveryValue)
{
    // The designer is reset before T301 is loaded, because `SetUp` has already filled it with the
    // raffle layout T401.
    designer = {};
    ASSERT_TRUE(pvtest::loadDesignerData(QStringLiteral("T301"), designer));
    designer.dataFolder = data.path();
    designer.isTheater = true;
    {
        ASSERT_TRUE(pv::seating::SEATING::CREATETABLE(pv::dbf::FILESPEC(data.file("seating.dbf")), true));
        pv::seating::SEATING t;
        ASSERT_TRUE(t.STATUS().isEmpty());
        for (const char *section : {"Stalls", "Circle"}) {
            ASSERT_TRUE(t.APPEND());
            t.setTHEATER("Royal");
            t.setSECTION(section);
            t.setFIRSTROW("A");
            t.setLASTROW("A");
            t.setFIRSTSEAT(1);
            t.setLASTSEAT(2);
            t.setODDEVENALL("B");
            ASSERT_TRUE(t.COMMIT());
        }
    }
    pvtest::DialogHands h;
    h.fill = [](pv::gui::Dialog &d) {
        auto &t = dynamic_cast<TTPRINTDLG &>(d);
        // The entry is found by its data value 3 rather than by its position. `setCurrentIndex`
        // does not emit `activated`, which Qt sends only for user choices, so the signal is
        // emitted by hand to run the dialog's handling of that choice.
        const int seatsOnly = t.COMBOBOX2->findData(3);
        t.COMBOBOX2->setCurrentIndex(seatsOnly);
        emit t.COMBOBOX2->activated(seatsOnly);
        // Only the second block is selected, and the outcome check expects its section, Circle.
        t.LISTVIEW1->topLevelItem(1)->setSelected(true);
        t.PUSHBUTTON4->click();
    };
    h.shown = [](pv::gui::Dialog &d) {
        auto &t = dynamic_cast<TTPRINTDLG &>(d);
        const PrintJobParams p = t.params();
        QStringList out{t.COMBOBOX1->currentText(), t.COMBOBOX2->currentText(), QString::number(p.NPMODE),
                        QString::number(p.NSADJ), QString::number(p.NHADJ), QString::number(p.NVADJ)};
        for (int r = 0; r < t.LISTVIEW1->topLevelItemCount(); ++r)
            out << t.LISTVIEW1->topLevelItem(r)->text(0) + u'/' + flag(t.LISTVIEW1->topLevelItem(r)->isSelected());
        return out;
    };
    h.print = [](pv::gui::Dialog &d) { dynamic_cast<TTPRINTDLG &>(d).PUSHBUTTON1->click(); };
    h.setup = [](pv::gui::Dialog &d) { dynamic_cast<TTPRINTDLG &>(d).PUSHBUTTON2->click(); };
    h.cancel = [](pv::gui::Dialog &d) { dynamic_cast<TTPRINTDLG &>(d).PUSHBUTTON3->click(); };
    // Only the adjustments dialog can appear nested here; any other nested dialog is reported
    // unhandled.
    h.nested = adjust;
    for (const ReplaceCase &c : pvtest::replaceCases()) {
        SCOPED_TRACE(c.name);
        pvtest::ReplaceRun run(c, data.file(QStringLiteral("theater.pdf")), data.file(QStringLiteral("other.pdf")), h);
        pv::gui::ScopedAnswerer answerer(run.answerer());
        pv::gui::ScopedDialogRunner runner(run.runner());
        pv::print::PrintingDevice device(data.file(QStringLiteral("theater.pdf")));
        DesignerJobValues values;
        const PrintReport report = PRINTIT(designer, PrinterSettings{}, device, values);
        // The chosen block's section, and no seat of the other one.
        run.expectOutcome(QStringLiteral("Circle"));
        // A PDF is read back only when the case wrote to the other file or replaced the old one,
        // and it must hold no seat of the unselected Stalls section.
        if (c.writesOther() || c.replacesOld()) {
            const QString pdf = c.writesOther() ? data.file(QStringLiteral("other.pdf")) : data.file(QStringLiteral("theater.pdf"));
            EXPECT_FALSE(pvtest::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Stalls")));
        }
        EXPECT_EQ(report.printed, c.then != pvtest::Then::Cancel);
        // Two tickets are the two Circle seats, A1 and A2, and a cancel prints none.
        EXPECT_EQ(report.tickets, c.then == pvtest::Then::Cancel ? 0 : 2);
    }
}

} // namespace print_replace_test
