// Every dialog of the program opened once: nothing cut off, nothing
// overlapping. A new dialog gets a row here.
#include "tests/printing/print_fixture.h"
#include "tests/support/dialogcheck.h"
#include "tests/support/tempdata.h"

#include "app/helpabout.h"
#include "app/helpwindow.h"
#include "app/printsetdlg.h"
#include "app/startup_merge.h"
#include "drawing/fontdialog.h"
#include "drawing/prompts.h"
#include "fields/editdesc.h"
#include "layout/savelayoutdlg.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/printadjustdlg.h"
#include "printing/numberlistdlg.h"
#include "printing/pageselectdlg.h"
#include "printing/printchecks.h"
#include "printing/printprogressdlg.h"
#include "printing/auprintdlg.h"
#include "printing/raffleprintdlg.h"
#include "printing/theaterprintdlg.h"
#include "seating/theatersetupdlg.h"
#include "printing/listprintdlg.h"
#include "tools/backup.h"
#include "tools/imagemanager.h"
#include "tools/quickhelp.h"
#include "tools/randselect.h"
#include "seating/seatlist.h"
#include "tables/datafolder.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace every_dialog_test {

using namespace pv;

namespace {

// name labels the trace and the picture file. make builds a fresh widget on each call, so every
// test loop owns and destroys its own instances.
struct DialogRow
{
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Members are initialised in declaration order, so data exists before device uses data.file for
// its PDF path.
struct EveryDialog : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    printing::DesignerPrintData designer;
    printing::DesignerPrintData random;
    printing::DesignerPrintData noNumbers;
    const printing::NumberMap pageMap = printing::NUMMAP(40, QStringLiteral("001"), false, 4);
    print::PrintingDevice device{data.file(QStringLiteral("out.pdf"))};
    void SetUp() override
    {
        // random and noNumbers are copied only after dataFolder is set, so all three share the
        // folder and differ in just one flag each.
        data.enter();
        ASSERT_TRUE(pvtest::loadDesignerData(QStringLiteral("T401"), designer));
        designer.dataFolder = data.path();
        random = designer;
        random.hasRandomField = true;
        noNumbers = designer;
        noNumbers.hasNumberField = false;
    }
    std::vector<DialogRow> everyDialog();
};

// The rows capture this, so they may only be used while the fixture lives.
std::vector<DialogRow> EveryDialog::everyDialog()
{
    return {
        {"about", [] { return std::make_unique<app::HELPABOUT>(nullptr); }},
        {"about the edition", [] { return std::make_unique<app::HELPABOUTKVL>(nullptr); }},
        {"help",
         [] {
             auto help = std::make_unique<app::HELPWINDOW>(nullptr);
             // Without this, closing the window would delete a widget the unique_ptr also deletes.
             help->setAttribute(Qt::WA_DeleteOnClose, false); // owned here
             help->SHOWTOPIC(QStringLiteral("Contents"));
             return help;
         }},
        {"printer setup", [] { return std::make_unique<app::PRINTSETDLG>(nullptr); }},
        {"font", [] { return std::make_unique<drawing::NEWGETFONT>(nullptr); }},
        {"layout selection",
         [] {
             return std::make_unique<layout::SELECTLAYOUT>(nullptr, QStringLiteral("T401"), QString(),
                                                           QStringLiteral("T40"), QString());
         }},
        {"save layout",
         [] { return std::make_unique<layout::SAVELAYOUT>(nullptr, QString(), QString(), QStringLiteral("T401")); }},
        {"rename layout",
         [] { return std::make_unique<layout::RENAMELAYOUT>(nullptr, QStringLiteral("old"), QStringLiteral("T401")); }},
        {"print raffle tickets", [this] { return std::make_unique<printing::TKPRINTDLG>(nullptr, designer, device, 4); }},
        {"print with a random range",
         [this] { return std::make_unique<printing::TKPRINTDLG>(nullptr, random, device, 4); }},
        {"print one-up sheets", [this] { return std::make_unique<printing::TKPRINTDLG>(nullptr, designer, device, 1); }},
        {"print raffle tickets without numbers",
         [this] { return std::make_unique<printing::TKPRINTDLG>(nullptr, noNumbers, device, 4); }},
        {"print auction cards", [this] { return std::make_unique<printing::AUPRINTDLG>(nullptr, designer, device, 2); }},
        {"print auction cards without numbers",
         [this] { return std::make_unique<printing::AUPRINTDLG>(nullptr, noNumbers, device, 2); }},
        {"print theater tickets",
         [this] { return std::make_unique<printing::TTPRINTDLG>(nullptr, designer, device, 3, data.path()); }},
        {"theater setup", [this] { return std::make_unique<seating::DLGTHEATER>(nullptr, data.path()); }},
        {"saving note", [] { return std::make_unique<seating::SAVEMSG>(nullptr); }},
        {"ticket number list", [] { return std::make_unique<printing::NUMBERLIST>(nullptr); }},
        {"page selection",
         [this] {
             return std::make_unique<printing::PAGESELECT>(nullptr, QStringLiteral("001"), 40, pageMap,
                                                           printing::PageRange{});
         }},
        {"text field", [] { return std::make_unique<fields::EDITDESC1>(nullptr, QStringLiteral("Name")); }},
        {"print adjustments", [] { return std::make_unique<printing::PRINTADJUSTDLG>(nullptr); }},
        {"printing progress", [] { return std::make_unique<printing::PRINTABORTDLG>(nullptr); }},
        {"winner drawing", [] { return std::make_unique<tools::RANDSELECT>(nullptr); }},
        {"print drawn list", [this] { return std::make_unique<printing::RPRINTDLG>(nullptr, device); }},
        {"backup", [] { return std::make_unique<tools::DLGBACKUP>(nullptr, 1); }},
        {"restore", [] { return std::make_unique<tools::DLGBACKUP>(nullptr, 2); }},
        {"newer files", [] { return std::make_unique<tools::DLGNEWER>(nullptr); }},
        {"quick help",
         [] { return std::make_unique<tools::QUICKHELP>(nullptr, tables::quickHelpPath(QStringLiteral("QHBackup.rtf"))); }},
        {"graphics manager", [this] { return std::make_unique<tools::DLGIMAGES>(nullptr, QString(), data.path()); }},
        {"rename picture", [this] { return std::make_unique<tools::DLGRENAME>(nullptr, data.file("assets/logo.bmp")); }},
    };
}

TEST_F(EveryDialog, NothingIsCutOffOrOverlaps)
{
    // Each dialog is destroyed at the end of its iteration, before the next one is built.
    for (const DialogRow &row : everyDialog()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> dialog = row.make();
        pvtest::expectDialogLaidOut(*dialog);
        pvtest::expectCaptionsFollowTheirBoxes(*dialog);
        // For a look by eye: PVPRO_DIALOG_SHOTS=<folder> keeps a picture of each.
        if (const QString shots = qEnvironmentVariable("PVPRO_DIALOG_SHOTS"); !shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath(QString::fromLatin1(row.name) + QStringLiteral(".png")));
    }
}

// Qt's own text edits crash on a paste of a clipboard that holds nothing,
// as an X clipboard does before any program has copied, and its line edits
// paste nothing over their selection.
TEST_F(EveryDialog, APasteOfAnEmptyClipboardChangesNoBox)
{
    // Called only on widgets that pass the editable-box filter below, so the final cast is never
    // null.
    const auto textOf = [](QWidget *w) {
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return line->text();
        if (auto *rich = qobject_cast<QTextEdit *>(w))
            return rich->toPlainText();
        return qobject_cast<QPlainTextEdit *>(w)->toPlainText();
    };
    int pasted = 0;
    for (const DialogRow &row : everyDialog()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> dialog = row.make();
        // Shown so that the key clicks below reach a visible widget.
        dialog->show();
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            const auto *line = qobject_cast<QLineEdit *>(w);
            const auto *rich = qobject_cast<QTextEdit *>(w);
            const auto *plain = qobject_cast<QPlainTextEdit *>(w);
            // Skips every widget that is not an editable line, rich-text or plain-text box.
            if (!(line && !line->isReadOnly()) && !(rich && !rich->isReadOnly()) && !(plain && !plain->isReadOnly()))
                continue;
            SCOPED_TRACE(w->objectName().toStdString());
            const QString before = textOf(w);
            // Nothing pasted must not even replace a selection, as a name
            // box that selects itself on focus has one.
            for (const bool selected : {false, true}) {
                SCOPED_TRACE(selected ? "over a selection" : "at a caret");
                if (auto *l = qobject_cast<QLineEdit *>(w))
                    selected ? l->selectAll() : l->deselect();
                else if (auto *r = qobject_cast<QTextEdit *>(w))
                    selected ? r->selectAll() : r->moveCursor(QTextCursor::End);
                else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
                    selected ? p->selectAll() : p->moveCursor(QTextCursor::End);
                // A QMimeData with no formats. The clipboard takes ownership of it.
                QGuiApplication::clipboard()->setMimeData(new QMimeData);
                // A spin box takes the keys for the line edit inside it.
                QWidget *target = qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ? w->parentWidget() : w;
                QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
                // The box text must be unchanged after the paste, both with a caret and over a
                // selection.
                EXPECT_EQ(textOf(w), before);
                ++pasted;
            }
        }
    }
    // Guards against the loop finding no editable box, which would let the test pass with no check
    // made.
    EXPECT_GT(pasted, 0);
}

TEST(EveryMessageBox, NothingIsCutOffTheTitleIncluded)
{
    // Each box is laid out as it would be shown, and then answered.
    std::vector<std::string> seen;
    // Each box is built and checked as it would appear. An Ok-only box is answered Ok and any
    // other box Cancel, so no prompt goes on to act.
    gui::ScopedAnswerer answer([&](const gui::BoxRequest &request) {
        seen.push_back(request.caption.toStdString());
        SCOPED_TRACE(request.caption.toStdString());
        std::unique_ptr<QDialog> box = gui::makeBox(request);
        pvtest::expectDialogLaidOut(*box);
        return request.buttons == gui::Buttons::Ok ? gui::Reply::Ok : gui::Reply::Cancel;
    });
    // The save prompts as the program asks them.
    drawing::SAVER();
    drawing::SAVEIT();
    drawing::SAVER(nullptr, QStringLiteral("Changes have been made and not saved"));
    // The question about older data files, which may be closed unanswered.
    EXPECT_EQ(app::SETFILES(), 0);
    // Boxes of other commands, from a short title over a long text to a long
    // title over a short one.
    const gui::BoxRequest boxes[] = {
        {nullptr, QStringLiteral("No background image currently selected."), QStringLiteral("Add a background image?"),
         gui::Buttons::YesNo, gui::Icon::Question},
        {nullptr, QStringLiteral("Background can not be selected."), QStringLiteral("No image objects available."),
         gui::Buttons::Ok, gui::Icon::Warning},
        {nullptr, QStringLiteral("WARNING!!"),
         QStringLiteral("Are you sure? This action will permanently delete all layouts you may have entered and Saved"),
         gui::Buttons::YesNo, gui::Icon::Question},
        {nullptr, QStringLiteral("Network lock unattainable"), QStringLiteral("Layout can not be saved at this time."),
         gui::Buttons::RetryCancel, gui::Icon::Question},
        {nullptr, QStringLiteral("Name needed"), QStringLiteral("Please type a name for the layout."), gui::Buttons::Ok,
         gui::Icon::Information},
        {nullptr, QStringLiteral("Delete selected card."), QStringLiteral("The selected card will be permanently deleted."),
         gui::Buttons::OkCancel, gui::Icon::Question},
        {nullptr, seating::tooManySeatsCaption(), seating::tooManySeatsText(5000), gui::Buttons::Ok, gui::Icon::Warning},
    };
    // Each request in the array is expected to show exactly one box.
    for (const gui::BoxRequest &box : boxes)
        gui::SHOWBOX(box);
    // Four boxes for the prompts plus one for each request listed, so a prompt that showed no box,
    // or more than one, changes the count.
    EXPECT_EQ(seen.size(), 4 + std::size(boxes));
}

} // namespace

} // namespace every_dialog_test
