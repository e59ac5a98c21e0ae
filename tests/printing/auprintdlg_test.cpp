// The card print dialog run by the test instead of a user: what it proposes,
// the prefix, the overflow question, the booklet proposal and list mode.
#include "print_fixture.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/auprintdlg.h"
#include "printing/numberlistdlg.h"
#include "drawing/edithelpers.h"
#include "tests/support/tempdata.h"

#include <gtest/gtest.h>

namespace auprintdlg_test {

using namespace pv::printing;

namespace {

// Enters a temporary data folder and loads two designs by name. Printing goes into a PDF device.
// Every message box is answered with reply, and its caption is recorded in asked.
class CardPrintDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.enter();
        ASSERT_TRUE(pvtest::loadDesignerData("AU01", auction));
        ASSERT_TRUE(pvtest::loadDesignerData("AU44", bucket));
    }
    pvtest::TempDataFolder data{true};
    DesignerPrintData auction, bucket;
    pv::print::PrintingDevice device{data.file("cards.pdf")};
    QStringList asked;
    pv::gui::Reply reply = pv::gui::Reply::Ok;
    // A member, so it answers boxes for the whole test; tests change reply before the dialog
    // raises a box.
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        asked << r.caption;
        return reply;
    }};
};

// Runs the dialog with the steps given and returns its result.
int run(AUPRINTDLG &dlg, const std::function<void(AUPRINTDLG &)> &steps)
{
    // The runner hands the shown dialog to steps in place of a user; RESULT is read once SHOW
    // returns.
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) { steps(dynamic_cast<AUPRINTDLG &>(d)); });
    dlg.SHOW();
    return dlg.RESULT();
}

// Chooses a print mode as the user does.
void chooseMode(AUPRINTDLG &d, int index)
{
    d.COMBOBOX2->setCurrentIndex(index);
    // Setting the index alone does not send activated, which Qt sends only for a user's choice, so
    // it is sent here by hand.
    emit d.COMBOBOX2->activated(index);
}

} // namespace

TEST(CardPrefix, ChoicesAndTypedText)
{
    struct Case
    {
        const char *box;
        CardPrefix prefix;
    };
    const Case cases[] = {
        {"<none>", {true, ""}},
        {"No.", {false, "No. "}},
        {"# ", {false, "# "}},
        {"  Item ", {false, "Item "}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cardPrefix(QString::fromLatin1(c.box)), c.prefix) << c.box;
}

TEST(CardPrintChecks, QuantityTextAndOverflow)
{
    // A quantity is right-aligned in three characters; one that does not fit shows as ***.
    EXPECT_EQ(cardQuantityText(2), "  2");
    EXPECT_EQ(cardQuantityText(20), " 20");
    EXPECT_EQ(cardQuantityText(1000), "***");
    struct Case
    {
        const char *start;
        qint64 quantity;
        bool overflows;
    };
    // For "099", 99 + 902 = 1001 passes 1000, while 99 + 901 = 1000 does not; for "5", 5 + 999996
    // = 1000001 passes 1000000.
    const Case cases[] = {
        {"001", 999, false}, // 1 + 999 reaches the limit 1000 but does not pass it
        {"099", 902, true},
        {"099", 901, false},
        {"A12", 999999, false}, // no number: 0 against 1000000
        {"5", 999996, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cardOverflow(QString::fromLatin1(c.start), c.quantity), c.overflows) << c.start;
}

TEST_F(CardPrintDialog, OpensWithTheProposedJobAndCaptionOfItsKind)
{
    // The fourth argument seeds the quantity box, shown as "  2".
    AUPRINTDLG a(nullptr, auction, device, 2);
    EXPECT_EQ(a.windowTitle(), "Print auction cards");
    EXPECT_EQ(a.SINGLELINEEDIT1->text(), "  2");
    EXPECT_EQ(a.SINGLELINEEDIT2->text(), "001");
    EXPECT_EQ(a.COMBOBOX1->currentText(), "No.");
    EXPECT_EQ(a.COMBOBOX2->currentText(), "Standard print mode");
    EXPECT_TRUE(a.RADIOBUTTON1->isChecked());
    EXPECT_TRUE(a.SINGLELINEEDIT2->isEnabled());

    AUPRINTDLG b(nullptr, bucket, device, 4);
    EXPECT_EQ(b.windowTitle(), "Print bucket raffle cards");
    // RADIOBUTTON2 puts 20 in the quantity box and clears LROW; RADIOBUTTON1 brings back the
    // constructor's 4 and sets LROW.
    b.RADIOBUTTON2->click();
    EXPECT_EQ(b.SINGLELINEEDIT1->text(), " 20");
    EXPECT_FALSE(b.LROW);
    b.RADIOBUTTON1->click();
    EXPECT_EQ(b.SINGLELINEEDIT1->text(), "  4");
    EXPECT_TRUE(b.LROW);

    // A layout without a number field numbers nothing, but keeps both modes.
    DesignerPrintData plain = auction;
    plain.hasNumberField = false;
    AUPRINTDLG c(nullptr, plain, device, 2);
    // Without a number field the numbering controls are all disabled, yet COMBOBOX2 still offers
    // both print modes.
    for (QWidget *w : std::initializer_list<QWidget *>{c.RADIOBUTTON1, c.RADIOBUTTON2, c.COMBOBOX1, c.SINGLELINEEDIT2})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(c.COMBOBOX2->count(), 2);
}

TEST_F(CardPrintDialog, PrintReadsTheBoxesAndThePrefix)
{
    AUPRINTDLG dlg(nullptr, auction, device, 2);
    // The boxes are read as typed: quantity 12, and a start of "0100" that keeps its leading zero.
    EXPECT_EQ(run(dlg,
                  [](AUPRINTDLG &d) {
                      d.SINGLELINEEDIT1->setText("12");
                      d.SINGLELINEEDIT2->setText("0100");
                      d.COMBOBOX1->setCurrentText("# ");
                      d.PUSHBUTTON1->click();
                  }),
              1);
    EXPECT_EQ(dlg.NCARDS, 12);
    EXPECT_EQ(dlg.NSTART, "0100");
    EXPECT_FALSE(dlg.LNONO);
    EXPECT_EQ(dlg.CPFX, "# ");
    EXPECT_EQ(dlg.NPMODE, 1);
    // No message box is raised for this job.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(CardPrintDialog, OverflowCancelledKeepsTheDialogOpenForAChange)
{
    // Every box is answered with Cancel.
    reply = pv::gui::Reply::Cancel;
    AUPRINTDLG dlg(nullptr, auction, device, 2);
    int results = -1;
    results = run(dlg, [&](AUPRINTDLG &d) {
        d.COMBOBOX1->setCurrentIndex(0); // "<none>"
        d.SINGLELINEEDIT2->setText("099");
        d.SINGLELINEEDIT1->setText("902");
        // With "099" and 902 the overflow box appears; Cancel keeps PUSHBUTTON1 from closing the
        // dialog, so RESULT is still 0.
        d.PUSHBUTTON1->click();
        EXPECT_EQ(d.RESULT(), 0) << "the dialog stays open";
        EXPECT_EQ(asked, QStringList{"Warning! Overflow will occur"});
        // The second try, 99 + 901, raises no box, and the prefix chosen last, "No. ", is the one
        // stored.
        d.COMBOBOX1->setCurrentIndex(1); // "No." again
        d.SINGLELINEEDIT1->setText("901");
        d.PUSHBUTTON1->click();
    });
    EXPECT_EQ(results, 1);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(dlg.NCARDS, 901);
    EXPECT_FALSE(dlg.LNONO);
    EXPECT_EQ(dlg.CPFX, "No. ");
}

// The number list typed by the test: entries in the first boxes, then
// Continue (or the close box when none is given).
void typeList(pv::gui::Dialog &d, const std::optional<QStringList> &entries)
{
    auto &list = dynamic_cast<NUMBERLIST &>(d);
    if (!entries) {
        // ENDDIALOG(0) closes the list as its close box would, giving no entries.
        list.ENDDIALOG(0);
        return;
    }
    for (int i = 0; i < entries->size(); ++i)
        list.SINGLELINEEDIT[size_t(i)]->setText(entries->at(i));
    list.PUSHBUTTON1->click();
}

TEST_F(CardPrintDialog, ListModeTakesTheNumberList)
{
    AUPRINTDLG dlg(nullptr, auction, device, 2);
    // One runner serves both dialogs: it fills the number list when that opens and drives the card
    // dialog otherwise.
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        if (dynamic_cast<NUMBERLIST *>(&d)) {
            typeList(d, QStringList{"7", "0", "007", "", "12"});
            return;
        }
        // Choosing list mode opens the number list, which the branch above fills.
        chooseMode(dlg, 1);
        EXPECT_EQ(dlg.PUSHBUTTON1->text(), "Print using list");
        for (QWidget *w : std::initializer_list<QWidget *>{dlg.RADIOBUTTON1, dlg.RADIOBUTTON2, dlg.SINGLELINEEDIT1,
                                                           dlg.SINGLELINEEDIT2})
            EXPECT_FALSE(w->isEnabled());
        // Back to the standard mode: nothing is enabled again.
        chooseMode(dlg, 0);
        EXPECT_FALSE(dlg.SINGLELINEEDIT1->isEnabled());
        chooseMode(dlg, 1);
        dlg.PUSHBUTTON1->click();
    });
    dlg.SHOW();
    EXPECT_EQ(dlg.RESULT(), 1);
    EXPECT_EQ(dlg.NPMODE, 2);
    // The empty entry and the "0" entry are dropped, and "007" stays as typed; NCARDS counts the
    // three entries kept, and NSTART becomes "1".
    EXPECT_EQ(dlg.ATNUMS, (QStringList{"7", "007", "12"}));
    EXPECT_EQ(dlg.NCARDS, 3);
    EXPECT_EQ(dlg.NSTART, "1");
}

TEST_F(CardPrintDialog, AClosedOrEmptyNumberListGoesBackToTheStandardMode)
{
    // A closed list and a list holding only "0" both give no numbers, so the dialog falls back to
    // mode index 0, NPMODE 1, the standard button text and an enabled quantity box.
    for (const std::optional<QStringList> &entries : {std::optional<QStringList>(), std::optional(QStringList{"0"})}) {
        AUPRINTDLG dlg(nullptr, auction, device, 2);
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) { typeList(d, entries); });
        chooseMode(dlg, 1);
        EXPECT_EQ(dlg.COMBOBOX2->currentIndex(), 0);
        EXPECT_EQ(dlg.NPMODE, 1);
        EXPECT_EQ(dlg.PUSHBUTTON1->text(), "&Print");
        EXPECT_TRUE(dlg.SINGLELINEEDIT1->isEnabled());
    }
}

} // namespace auprintdlg_test
