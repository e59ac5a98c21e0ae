// The theater setup run by the test instead of a user: what each way of
// closing leaves in "seating.dbf", the grid's cell checks as the user types,
// and adding, deleting and saving blocks.
#include "seating/theatersetupdlg.h"

#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/seating/blocks.h"
#include "tests/support/dbfread.h"
#include "tests/support/filelimit.h"
#include "tests/support/tempdata.h"

namespace theatersetup_test {

using namespace pv::seating;
using pv::gui::Reply;

namespace {

// Sorted section names of every record in file. Gives the single entry "cannot open" when the file
// is missing or already held, such as "seating.dbf" while a dialog has it open.
QStringList sectionsIn(const QString &folder, const QString &file = QStringLiteral("seating.dbf"))
{
    OpenArgs at;
    at.file = QDir(folder).filePath(file);
    SEATING t(at);
    QStringList out;
    if (!t.STATUS().isEmpty())
        return {"cannot open"};
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        out << t.SECTION().trimmed();
    out.sort();
    return out;
}

// A field of one record as the file holds it.
QString storedField(const QString &folder, int record, int column)
{
    OpenArgs at;
    at.file = QDir(folder).filePath(QStringLiteral("seating.dbf"));
    SEATING t(at);
    // "cannot read" covers both a failed open and a record number GOTO cannot reach.
    if (!t.STATUS().isEmpty() || !t.GOTO(record))
        return QStringLiteral("cannot read");
    // seatingColumnField maps a grid column to the table field shown in it.
    return t.FIELDGET(seatingColumnField(column)).toString().trimmed();
}

struct Question
{
    QString caption;
    QString text;
};

// Each test runs the real theater setup dialog against the Grand seating made in SetUp. Every
// message box is recorded instead of shown.
struct TheaterSetup : ::testing::Test
{
    pvtest::TempDataFolder data;
    QList<Question> asked;
    QList<Reply> replies; // answers to the Yes/No and OK/Cancel boxes, in order
    int notes = 0;        // "Saving" notes shown
    // OK-only boxes are answered Ok. Any other box takes the next answer queued in replies, or No
    // when the queue is empty.
    pv::gui::ScopedAnswerer answerer{[this](const pv::gui::BoxRequest &r) {
        asked << Question{r.caption, r.text};
        if (r.buttons == pv::gui::Buttons::Ok)
            return Reply::Ok;
        return replies.isEmpty() ? Reply::No : replies.takeFirst();
    }};

    void SetUp() override
    {
        // Writes "seating.dbf" with Grand's Balcony and Stalls blocks. Tests that loop over cases
        // call SetUp again to start each case from this state.
        seatingtest::makeGrandSeating(data.path());
    }

    // Runs the dialog with script in place of the user; returns whether the
    // dialog closed.
    bool run(const std::function<void(DLGTHEATER &)> &script)
    {
        bool closed = false;
        // SHOW hands each dialog to this runner. A SAVEMSG is a "Saving" note, counted and
        // checked. Any other dialog is the theater setup, which is shown and driven by script.
        // closed is set through the finished signal.
        pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
            if (qobject_cast<SAVEMSG *>(&d)) {
                ++notes;
                EXPECT_EQ(static_cast<SAVEMSG &>(d).FIXEDTEXT1->text(), "Saving all changes.");
                return;
            }
            auto &dlg = static_cast<DLGTHEATER &>(d);
            QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
            dlg.show();
            script(dlg);
        });
        DLGTHEATER dlg(nullptr, data.path());
        dlg.SHOW();
        return closed;
    }

    // A new block named section, typed into the grid.
    static void addSection(DLGTHEATER &dlg, const QString &section)
    {
        // Add Block; the new row becomes current, and its section is then written through the grid
        // model.
        dlg.PUSHBUTTON1->click();
        const QModelIndex cell = dlg.grid()->gridModel()->index(dlg.grid()->currentIndex().row(), ColSection);
        ASSERT_TRUE(dlg.grid()->gridModel()->setData(cell, section, Qt::EditRole));
    }

    QStringList captions() const
    {
        QStringList out;
        for (const Question &q : asked)
            out << q.caption + ": " + q.text;
        return out;
    }
};

// Letters beyond ASCII come as an input method commits them.
void typeInto(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        // Characters below 0x80 are typed as key clicks; any other is delivered as a committed
        // QInputMethodEvent.
        if (c.unicode() < 0x80) {
            QTest::keyClicks(editor, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(editor, &commit);
        }
    }
}

const QStringList kOpening{"Balcony", "Stalls"};
const QStringList kWithBox{"Balcony", "Box", "Stalls"};
const QStringList kWithBoxAndPit{"Balcony", "Box", "Pit", "Stalls"};

} // namespace

TEST_F(TheaterSetup, ClosingTableDecidesWhatSeatingKeeps)
{
    const QString abandon = "Changes have been made: Abandon changes made this session?";
    const QString saveReturning = "Changes have been made and not saved: Save changes before Returning?";
    const QString saveClosing = "Changes have been made and not saved: Save changes before Closing?";
    enum class Trigger { Cancel, Return, CloseBox };
    struct Case
    {
        const char *what;
        bool change;      // a block "Box" added
        bool saveThenPit; // "Box" saved, then "Pit" added and not saved
        Trigger trigger;
        QList<Reply> replies;
        QStringList questions;
        QStringList kept;
        int notes;
    };
    // Cancel answered Yes always ends at the opening blocks, even after a save. Return or the
    // close box answered No drops only what came after the last save, so "Box" stays when it was
    // saved. The notes count one per save that changed something.
    const Case cases[] = {
        {"cancel unchanged", false, false, Trigger::Cancel, {}, {}, kOpening, 0},
        {"cancel changed, yes", true, false, Trigger::Cancel, {Reply::Yes}, {abandon}, kOpening, 0},
        {"cancel after a save, yes", false, true, Trigger::Cancel, {Reply::Yes}, {abandon}, kOpening, 1},
        {"return unchanged", false, false, Trigger::Return, {}, {}, kOpening, 0},
        {"return changed, yes saves", true, false, Trigger::Return, {Reply::Yes}, {saveReturning}, kWithBox, 1},
        {"return changed, no rolls back", true, false, Trigger::Return, {Reply::No}, {saveReturning}, kOpening, 0},
        {"return after save, no drops only the rest", false, true, Trigger::Return, {Reply::No}, {saveReturning},
         kWithBox, 1},
        {"close box unchanged", false, false, Trigger::CloseBox, {}, {}, kOpening, 0},
        {"close box changed, yes saves", true, false, Trigger::CloseBox, {Reply::Yes}, {saveClosing}, kWithBox, 1},
        {"close box changed, no rolls back", true, false, Trigger::CloseBox, {Reply::No}, {saveClosing}, kOpening, 0},
        {"close box after save, no", false, true, Trigger::CloseBox, {Reply::No}, {saveClosing}, kWithBox, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the Grand seating with no questions or notes counted.
        SetUp();
        asked.clear();
        notes = 0;
        const bool closed = run([&](DLGTHEATER &dlg) {
            if (c.change)
                addSection(dlg, "Box");
            // "Box" is added and saved, then "Pit" is added and left unsaved.
            if (c.saveThenPit) {
                addSection(dlg, "Box");
                dlg.PUSHBUTTON4->click();
                addSection(dlg, "Pit");
                if (c.trigger == Trigger::Cancel) // only the save since opening is left
                    dlg.PUSHBUTTON4->click();
            }
            // The dialog holds the table alone; its grid shows what it holds.
            ASSERT_EQ(dlg.grid()->gridModel()->rowCount(), 2 + int(c.change) + 2 * int(c.saveThenPit));
            replies = c.replies;
            switch (c.trigger) {
            case Trigger::Cancel: dlg.PUSHBUTTON5->click(); break;
            case Trigger::Return: dlg.PUSHBUTTON6->click(); break;
            // reject() stands for the window's close box.
            case Trigger::CloseBox: dlg.reject(); break;
            }
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(captions(), c.questions);
        EXPECT_EQ(sectionsIn(data.path()), c.kept);
        // Cancel with saveThenPit saves twice, once after "Box" and once after "Pit", so it shows
        // one note more than its case says.
        EXPECT_EQ(notes, c.notes + (c.saveThenPit && c.trigger == Trigger::Cancel ? 1 : 0));
    }
}

TEST_F(TheaterSetup, CancelAnsweredNoStaysOpenWithTheChanges)
{
    const bool closed = run([&](DLGTHEATER &dlg) {
        addSection(dlg, "Box");
        replies = {Reply::No};
        dlg.PUSHBUTTON5->click();
        // No to "Abandon changes" keeps the dialog open, still marked changed, with the third row.
        EXPECT_TRUE(dlg.LCHANGE);
        EXPECT_EQ(dlg.grid()->gridModel()->rowCount(), 3);
        replies = {Reply::Yes};
        dlg.PUSHBUTTON5->click();
    });
    EXPECT_TRUE(closed);
    // The second Cancel, answered Yes, closes and restores the opening blocks.
    EXPECT_EQ(sectionsIn(data.path()), kOpening);
}

// Escape on the real Yes/No question at Return is no answer: the question,
// the dialog and its new block all stay until Yes or No is pressed.
TEST_F(TheaterSetup, EscapeOnTheReturnQuestionKeepsTheNewBlock)
{
    bool questionUp = false;
    bool dialogUp = false;
    bool changed = false;
    int rows = 0;
    const bool closed = run([&](DLGTHEATER &dlg) {
        addSection(dlg, "Box");
        // The default Answerer lets the real QMessageBox appear for this question only, while the
        // fixture's answerer stays for the rest of the test.
        const pv::gui::ScopedAnswerer realBoxes{pv::gui::Answerer()};
        // The click below blocks inside the question's event loop, so this zero-delay timer runs
        // while the box is up.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Save changes before Returning?");
            QTest::keyClick(box, Qt::Key_Escape);
            QCoreApplication::processEvents();
            // The state is read after Escape has been processed, so a box closed by Escape shows
            // here as not visible.
            questionUp = box->isVisible();
            dialogUp = dlg.isVisible();
            changed = dlg.LCHANGE;
            rows = dlg.grid()->gridModel()->rowCount();
            if (questionUp)
                box->button(QMessageBox::Yes)->click();
        });
        dlg.PUSHBUTTON6->click();
    });
    EXPECT_TRUE(questionUp) << "Escape answered the question";
    EXPECT_TRUE(dialogUp);
    EXPECT_TRUE(changed);
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(closed) << "Yes returns";
    // Yes saved the new block into the seating table.
    EXPECT_EQ(sectionsIn(data.path()).join(", ").toStdString(), "Balcony, Box, Stalls");
}

TEST_F(TheaterSetup, OpeningKeepsBothCopiesAndSaveWithoutChangeShowsNoNote)
{
    run([&](DLGTHEATER &dlg) {
        // On opening, both copies, "seatsave.dbf" and "seathold.dbf", hold the opening blocks.
        EXPECT_EQ(sectionsIn(data.path(), "seatsave.dbf"), kOpening);
        EXPECT_EQ(sectionsIn(data.path(), "seathold.dbf"), kOpening);
        EXPECT_TRUE(QFileInfo::exists(data.file("tseat.ntx")));
        // Save with nothing changed shows no "Saving" note.
        dlg.PUSHBUTTON4->click();
        EXPECT_EQ(notes, 0);
        addSection(dlg, "Box");
        dlg.PUSHBUTTON4->click();
        EXPECT_EQ(notes, 1);
        EXPECT_FALSE(dlg.LCHANGE);
        EXPECT_TRUE(dlg.LSAVED());
        // A save updates "seathold.dbf" and clears LCHANGE, while "seatsave.dbf" keeps the opening
        // state for Cancel.
        EXPECT_EQ(sectionsIn(data.path(), "seathold.dbf"), kWithBox);
        EXPECT_EQ(sectionsIn(data.path(), "seatsave.dbf"), kOpening);
        dlg.PUSHBUTTON6->click();
    });
    EXPECT_TRUE(asked.isEmpty()) << captions().join("; ").toStdString();
}

TEST_F(TheaterSetup, ReturnWithoutTheSavedCopySaysChangesCannotBeBackedOut)
{
    run([&](DLGTHEATER &dlg) {
        // With "seathold.dbf" removed, No at Return has no copy to roll back to.
        QFile::remove(data.file("seathold.dbf"));
        addSection(dlg, "Box");
        replies = {Reply::No};
        dlg.PUSHBUTTON6->click();
    });
    // The first question is Return's save question, the second the warning.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].caption, "Warning");
    EXPECT_EQ(asked[1].text, "Changes could not be backed out.");
    EXPECT_EQ(sectionsIn(data.path()), kWithBox) << "the edits stay";
}

TEST_F(TheaterSetup, AddBlockJoinsTheLastTheaterOrStartsANewOne)
{
    run([&](DLGTHEATER &dlg) {
        SeatingGridModel *m = dlg.grid()->gridModel();
        // Row 0's theater is renamed, and the new block takes "Zenith" as its theater.
        m->setData(m->index(0, ColTheater), "Zenith", Qt::EditRole);
        dlg.PUSHBUTTON1->click();
        const int row = dlg.grid()->currentIndex().row();
        EXPECT_EQ(dlg.grid()->currentIndex().column(), int(ColTheater));
        EXPECT_EQ(m->index(row, ColTheater).data().toString(), "Zenith");
        EXPECT_EQ(m->index(row, ColFirstRow).data().toString(), "A");
        EXPECT_EQ(m->index(row, ColLastRow).data().toString(), "A");
        EXPECT_EQ(m->index(row, ColOddEvenAll).data().toString(), "B");
        EXPECT_EQ(m->index(row, ColFirstSeat).data().toInt(), 0);
        EXPECT_EQ(m->index(row, ColUseRowI).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        EXPECT_TRUE(dlg.LCHANGE);
        // With LCHANGE cleared, Return closes without a question.
        dlg.LCHANGE = false;
        dlg.PUSHBUTTON6->click();
    });
    // An empty table starts a new theater.
    ASSERT_TRUE(SEATING::CREATETABLE(pv::dbf::FILESPEC(data.file("seating.dbf")), true));
    run([&](DLGTHEATER &dlg) {
        EXPECT_EQ(dlg.grid()->gridModel()->rowCount(), 0);
        dlg.PUSHBUTTON1->click();
        // In an empty table there is no theater to join, so the new block's theater is "New
        // Theater".
        EXPECT_EQ(dlg.grid()->gridModel()->index(0, ColTheater).data().toString(), "New Theater");
        replies = {Reply::Yes};
        dlg.PUSHBUTTON6->click();
    });
}

TEST_F(TheaterSetup, AddBlockOnAFullDiskSaysWhyAndAddsNothing)
{
    run([&](DLGTHEATER &dlg) {
        {
            // The file may not grow past its present size, so writing the new record fails with
            // EFBIG. The limit is lifted when this block ends.
            const pvtest::FileSizeLimit full(QFileInfo(data.file("seating.dbf")).size());
            dlg.PUSHBUTTON1->click();
        }
        EXPECT_EQ(dlg.grid()->gridModel()->rowCount(), 2);
        // The failed add leaves the grid at 2 rows and does not count as a change.
        EXPECT_FALSE(dlg.LCHANGE);
        dlg.PUSHBUTTON6->click();
    });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Add Block");
    // The warning carries the system's text for EFBIG, so the user sees why.
    EXPECT_TRUE(asked[0].text.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << asked[0].text.toStdString();
    EXPECT_EQ(sectionsIn(data.path()), kOpening);
}

TEST_F(TheaterSetup, DeleteBlockAsksAndPacksTheTable)
{
    run([&](DLGTHEATER &dlg) {
        SeatingGridModel *m = dlg.grid()->gridModel();
        dlg.grid()->setCurrentIndex(m->index(0, ColSection));
        const QString first = m->index(0, ColSection).data().toString();
        // Cancel on the delete question leaves both rows and no change.
        replies = {Reply::Cancel};
        dlg.PUSHBUTTON2->click();
        EXPECT_FALSE(dlg.LCHANGE);
        EXPECT_EQ(m->rowCount(), 2);
        replies = {Reply::Ok};
        dlg.PUSHBUTTON2->click();
        EXPECT_TRUE(dlg.LCHANGE);
        EXPECT_EQ(m->rowCount(), 1);
        EXPECT_NE(m->index(0, ColSection).data().toString(), first);
        EXPECT_EQ(dlg.files().table().RECCOUNT(), 1) << "packed at once";
        replies = {Reply::Yes};
        dlg.PUSHBUTTON6->click();
    });
    EXPECT_EQ(asked.first().caption, "Delete selected item?");
    EXPECT_EQ(sectionsIn(data.path()).size(), 1);
}

// The question is a real box; while it is up the grid is painted again (as
// a window manager or another window would make it), and only then is the
// box answered. The block deleted is the one selected when Delete was
// pressed, whichever row was painted last.
TEST_F(TheaterSetup, DeleteBlockDeletesTheSelectedBlockWhateverIsPaintedWhileItAsks)
{
    // Run once with each of the two rows selected.
    for (const int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        SetUp();
        asked.clear();
        QString chosen;
        QString boxText;
        run([&](DLGTHEATER &dlg) {
            SeatingGridModel *m = dlg.grid()->gridModel();
            ASSERT_EQ(m->rowCount(), 2);
            dlg.grid()->setCurrentIndex(m->index(selected, ColSection));
            chosen = m->index(selected, ColSection).data().toString();
            {
                const pv::gui::ScopedAnswerer realBoxes{pv::gui::Answerer()};
                // The Delete click blocks inside the real box's loop, so a 10 ms timer looks for
                // the box. It acts once, at the first time the box is visible.
                QTimer answer;
                QObject::connect(&answer, &QTimer::timeout, [&] {
                    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    if (!box || !box->isVisible())
                        return;
                    answer.stop();
                    boxText = box->windowTitle() + ": " + box->text();
                    // Every row is painted, the last one last.
                    dlg.grid()->viewport()->repaint();
                    dlg.grid()->scrollToBottom();
                    dlg.grid()->viewport()->repaint();
                    box->button(QMessageBox::Ok)->click();
                });
                answer.start(10);
                dlg.PUSHBUTTON2->click();
            }
            EXPECT_TRUE(dlg.LCHANGE);
            ASSERT_EQ(m->rowCount(), 1);
            EXPECT_NE(m->index(0, ColSection).data().toString(), chosen);
            replies = {Reply::Yes};
            dlg.PUSHBUTTON6->click(); // saved
        });
        EXPECT_EQ(boxText, "Delete selected item?: Are you sure you want to delete this line item?");
        // The block left is the one not selected, both in "seating.dbf" and in "seathold.dbf",
        // written when Return's Yes saved.
        QStringList left = kOpening;
        left.removeOne(chosen);
        EXPECT_EQ(sectionsIn(data.path()), left);
        EXPECT_EQ(sectionsIn(data.path(), "seathold.dbf"), left);
    }
}

TEST_F(TheaterSetup, TypedCellsAreCheckedWhenTheEditEnds)
{
    struct Case
    {
        int column;
        const char *typed;
        int endKey;
        const char *warning; // caption, empty for none
        const char *stored;
    };
    // The rows hold A..C, seats 1..10, "B", without the letter I.
    const Case cases[] = {
        {ColFirstRow, "i", 13, "Invalid Row value", "A"},
        {ColFirstRow, "5", 13, "Warning", "5"},
        {ColLastRow, "e", 13, "", "E"},
        {ColLastRow, "ab", 13, "Invalid Row value", "C"},
        {ColLastRow, "", 13, "Invalid Row value", "C"},
        {ColOddEvenAll, "o", 13, "", "O"},
        {ColOddEvenAll, "x", 13, "Invalid value", "B"},
        {ColFirstRow, "i", 27, "", "A"},
        // What a field cannot hold is refused, never bent to fit.
        {ColFirstSeat, "42", 13, "", "42"},
        {ColFirstSeat, "abc", 13, "Invalid value", "1"},
        {ColLastSeat, "9999999", 13, "Invalid value", "10"},
        {ColLastSeat, "", 13, "Invalid value", "10"},
        {ColSection, "Театр", 13, "Invalid value", "Stalls"},
        {ColSection, "Parterre", 13, "", "Parterre"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.column));
        SetUp();
        asked.clear();
        run([&](DLGTHEATER &dlg) {
            SeatingGridModel *m = dlg.grid()->gridModel();
            const QModelIndex cell = m->index(0, c.column);
            dlg.grid()->setCurrentIndex(cell);
            dlg.grid()->edit(cell);
            QWidget *editor = dlg.grid()->cellDelegate()->openEditor();
            ASSERT_NE(editor, nullptr);
            // Ctrl+A then Backspace empties the editor before the text is typed.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Backspace);
            typeInto(editor, QString::fromUtf8(c.typed));
            // The edit is ended as the given key would end it. The editor is then closed, whatever
            // the outcome.
            dlg.grid()->__ENDEDITFIELD(c.endKey);
            EXPECT_EQ(dlg.grid()->cellDelegate()->openEditor(), nullptr);
            EXPECT_EQ(m->index(0, c.column).data().toString(), c.stored);
            // LCHANGE is cleared so Return asks nothing, leaving the cell's warning, if any, as
            // the only question.
            dlg.LCHANGE = false;
            dlg.PUSHBUTTON6->click();
        });
        // The first question's caption, or empty when no box was shown.
        EXPECT_EQ(asked.isEmpty() ? QString() : asked.first().caption, c.warning);
    }
}

TEST_F(TheaterSetup, ACellThatCannotBeWrittenSaysWhyAndKeepsTheStoredValue)
{
    struct Case
    {
        int column;
        const char *typed; // empty: the check box is ticked
    };
    const Case cases[] = {
        {ColTheater, "Odeon"}, {ColSection, "Parterre"}, {ColFirstRow, "b"},
        {ColFirstSeat, "5"},   {ColOddEvenAll, "e"},     {ColUseRowI, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.column));
        SetUp();
        asked.clear();
        replies = {Reply::Yes}; // Return saves
        // The dialog holds the table for itself: what each record holds is read first.
        const QStringList before{storedField(data.path(), 1, c.column), storedField(data.path(), 2, c.column)};
        int record = 0;
        run([&](DLGTHEATER &dlg) {
            SeatingGridModel *m = dlg.grid()->gridModel();
            const QModelIndex cell = m->index(0, c.column);
            // recordOf gives the table record behind grid row 0, 1 or 2, depending on the grid's
            // order.
            record = m->recordOf(0);
            const QVariant shown = cell.data(Qt::DisplayRole);
            {
                // A limit of 0 makes every write to the table fail while this block lasts.
                const pvtest::FileSizeLimit full(0);
                if (c.column == ColUseRowI) {
                    EXPECT_FALSE(m->setData(cell, Qt::Checked, Qt::CheckStateRole));
                } else {
                    dlg.grid()->setCurrentIndex(cell);
                    dlg.grid()->edit(cell);
                    auto *editor = qobject_cast<QLineEdit *>(dlg.grid()->cellDelegate()->openEditor());
                    ASSERT_NE(editor, nullptr);
                    editor->selectAll();
                    QTest::keyClicks(editor, c.typed);
                    dlg.grid()->__ENDEDITFIELD(13);
                }
            }
            EXPECT_EQ(cell.data(Qt::DisplayRole), shown);
            EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            EXPECT_FALSE(dlg.LCHANGE);
            // With room again the table takes the next value.
            EXPECT_TRUE(m->setData(m->index(0, ColLastSeat), "12", Qt::EditRole));
            EXPECT_TRUE(dlg.LCHANGE);
            dlg.PUSHBUTTON6->click();
        });
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked[0].caption, "Warning");
        EXPECT_TRUE(asked[0].text.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << asked[0].text.toStdString();
        // Nothing typed during the failure reaches the file later, at a move or the close.
        ASSERT_TRUE(record == 1 || record == 2);
        // before holds records 1 and 2 in order, so record - 1 picks the value this record had
        // before the dialog.
        EXPECT_EQ(storedField(data.path(), record, c.column), before[record - 1]);
        EXPECT_EQ(storedField(data.path(), record, ColLastSeat), "12");
    }
}

TEST_F(TheaterSetup, ACopyOrRollBackThatCannotBeWrittenSaysWhy)
{
    struct Case
    {
        // Pointer to the button to press: Save, Return answered No, or Cancel answered Yes, each
        // under a zero file limit.
        QPushButton *DLGTHEATER::*button;
        Reply reply;
        const char *warning;
    };
    const Case cases[] = {
        {&DLGTHEATER::PUSHBUTTON4, Reply::Yes, "The changes are saved, but their copy \"seathold.dbf\" could not be written"},
        {&DLGTHEATER::PUSHBUTTON6, Reply::No, "Changes could not be backed out. The seating table was left as it was."},
        {&DLGTHEATER::PUSHBUTTON5, Reply::Yes, "Old data could not be restored. The seating table was left as it was."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.warning);
        SetUp();
        asked.clear();
        replies = {c.reply};
        run([&](DLGTHEATER &dlg) {
            SeatingGridModel *m = dlg.grid()->gridModel();
            ASSERT_TRUE(m->setData(m->index(0, ColSection), "Box", Qt::EditRole));
            {
                const pvtest::FileSizeLimit full(0);
                (dlg.*c.button)->click();
            }
            // When the failure leaves the dialog open, Return closes it, and its question takes
            // the default answer No.
            if (dlg.isVisible())
                dlg.PUSHBUTTON6->click();
        });
        const QString reason = QString::fromLocal8Bit(strerror(EFBIG));
        QStringList warned;
        for (const Question &q : asked)
            if (q.caption == "Warning")
                warned << q.text;
        // Exactly one warning is shown, with the case's text first and the EFBIG reason after.
        ASSERT_EQ(warned.size(), 1) << captions().join(" | ").toStdString();
        EXPECT_TRUE(warned[0].startsWith(c.warning)) << warned[0].toStdString();
        EXPECT_TRUE(warned[0].contains(reason)) << warned[0].toStdString();
    }
}

// Theater/section of every block the file holds, sorted.
QStringList blocksIn(const QString &folder)
{
    OpenArgs at;
    at.file = QDir(folder).filePath(QStringLiteral("seating.dbf"));
    SEATING t(at);
    if (!t.STATUS().isEmpty())
        return {"cannot open"};
    QStringList stored;
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        stored << t.THEATER().trimmed() + "/" + t.SECTION().trimmed();
    stored.sort();
    return stored;
}

const QStringList kOpeningBlocks{"Grand/Balcony", "Grand/Stalls"};

// A block added or deleted in full, or not at all; only what reached the
// table counts as a change, so Return asks to save only then.
TEST_F(TheaterSetup, AnAddOrDeleteThatCannotBeWrittenChangesNothingAndIsNoChange)
{
    // The writes of an undisturbed Add Block and Delete Block.
    int addWrites = 0, deleteWrites = 0;
    // Ok answers the delete question. The hook counts writes and always lets them through, so
    // every write is counted.
    replies = {Reply::Ok};
    run([&](DLGTHEATER &dlg) {
        // The counter pointer is switched between the two clicks, so each button's writes are
        // counted apart.
        int *counter = &addWrites;
        pv::dbf::setWriteHook([&] { return ++*counter > 0; });
        dlg.PUSHBUTTON1->click();
        counter = &deleteWrites;
        dlg.PUSHBUTTON2->click();
        pv::dbf::setWriteHook({});
        dlg.LCHANGE = false;
        dlg.PUSHBUTTON6->click();
    });
    ASSERT_GT(addWrites, 0);
    ASSERT_GE(deleteWrites, 3) << "the deletion mark's log entry, the mark, then the pack";

    struct Case
    {
        std::string what;
        QPushButton *DLGTHEATER::*button;
        int writesAllowed;
        const char *warning; // caption of the one warning, or none
        bool changed;
        QStringList stored;
    };
    std::vector<Case> cases;
    // One case per write count: with n allowed, write n + 1 fails. For example, n = 0 refuses Add
    // Block's first write.
    for (int n = 0; n < addWrites; ++n)
        cases.push_back({"add, disk full from write " + std::to_string(n), &DLGTHEATER::PUSHBUTTON1, n, "Add Block",
                         false, kOpeningBlocks});
    cases.push_back({"delete, no deletion mark written", &DLGTHEATER::PUSHBUTTON2, 0, "Delete Block", false,
                     kOpeningBlocks});
    cases.push_back({"delete, only the mark's log entry written", &DLGTHEATER::PUSHBUTTON2, 1, "Delete Block", false,
                     kOpeningBlocks});
    // Marked deleted the block is gone, packed or not.
    cases.push_back({"delete, the pack not written", &DLGTHEATER::PUSHBUTTON2, 2, nullptr, true, {"Grand/Balcony"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        asked.clear();
        replies = {Reply::Ok, Reply::Yes}; // the delete question's, then Return's: save
        bool changed = false;
        run([&](DLGTHEATER &dlg) {
            SeatingGridModel *m = dlg.grid()->gridModel();
            dlg.grid()->setCurrentIndex(m->index(m->rowOf(1), ColSection)); // Stalls
            int writes = 0;
            // Writes past writesAllowed are refused. The warning then names ENOSPC, so a refused
            // write reads as a full disk.
            pv::dbf::setWriteHook([&] { return ++writes <= c.writesAllowed; });
            (dlg.*c.button)->click();
            pv::dbf::setWriteHook({});
            changed = dlg.LCHANGE;
            EXPECT_EQ(m->rowCount(), c.stored.size());
            dlg.PUSHBUTTON6->click();
        });
        EXPECT_EQ(changed, c.changed);
        QStringList warned;
        for (const Question &q : asked)
            if (q.caption == "Add Block" || q.caption == "Delete Block")
                warned << q.caption + ": " + q.text;
        if (c.warning) {
            ASSERT_EQ(warned.size(), 1) << captions().join(" | ").toStdString();
            EXPECT_TRUE(warned[0].startsWith(c.warning)) << warned[0].toStdString();
            EXPECT_TRUE(warned[0].contains(QString::fromLocal8Bit(strerror(ENOSPC)))) << warned[0].toStdString();
        } else {
            EXPECT_TRUE(warned.isEmpty()) << warned.join(" | ").toStdString();
        }
        // Return asks to save only when something reached the table.
        EXPECT_EQ(captions().contains("Changes have been made and not saved: Save changes before Returning?"),
                  c.changed)
            << captions().join(" | ").toStdString();
        EXPECT_EQ(blocksIn(data.path()), c.stored);
    }
}

// Killed at any write, Add Block leaves the table as it was or with the
// whole new block, to the engine and to a reader that reads up to the
// end-of-file mark alike; never a blank block.
TEST_F(TheaterSetup, AddBlockKilledAtAnyWriteLeavesNoBlankBlock)
{
    // One undisturbed Add Block, counting its writes; Return is answered No.
    int writes = 0;
    run([&](DLGTHEATER &dlg) {
        pv::dbf::setWriteHook([&] { return ++writes > 0; });
        dlg.PUSHBUTTON1->click();
        pv::dbf::setWriteHook({});
        replies = {Reply::No};
        dlg.PUSHBUTTON6->click();
    });
    ASSERT_GT(writes, 0);
    // The new block has an empty section under "Grand", so it sorts first.
    const QStringList added{"Grand/", "Grand/Balcony", "Grand/Stalls"};
    bool sawOld = false, sawNew = false;
    // Each table as the engine read it, read again by dbfread in one run.
    pvtest::DbfreadSnapshots dbfread({"THEATER", "SECTION"});
    std::vector<QStringList> engineRead;
    for (int kill = 0; kill <= writes; ++kill) {
        SCOPED_TRACE("killed before write " + std::to_string(kill));
        SetUp();
        // One child process per kill point, from before the first write to after the last.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            run([&](DLGTHEATER &dlg) {
                int seen = 0;
                pv::dbf::setWriteHook([&] {
                    // At the kill-th write the child exits at once through _exit, leaving the
                    // files as a killed process would.
                    if (seen++ == kill)
                        ::_exit(0);
                    return true;
                });
                dlg.PUSHBUTTON1->click();
                ::_exit(3);
            });
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // With kill == writes the hook is never hit, Add Block finishes, and the child exits with
        // 3; every other kill exits with 0.
        EXPECT_EQ(WEXITSTATUS(status), kill == writes ? 3 : 0);

        const QStringList stored = blocksIn(data.path());
        EXPECT_TRUE(stored == kOpeningBlocks || stored == added) << stored.join(", ").toStdString();
        sawOld = sawOld || stored == kOpeningBlocks;
        sawNew = sawNew || stored == added;
        const QString table = data.file("seating.dbf");
        dbfread.keep(table);
        engineRead.push_back(stored);
        if (stored == added) {
            OpenArgs at;
            at.file = table;
            SEATING t(at);
            ASSERT_TRUE(t.GOTO(3));
            // A new block that survived holds its full defaults: rows A to A and "B".
            EXPECT_EQ(t.FIRSTROW().trimmed() + t.LASTROW().trimmed() + t.ODDEVENALL().trimmed(), "AAB");
        }
    }
    // Across the kill points, both the old table and the one with the new block were seen.
    EXPECT_TRUE(sawOld && sawNew);
    std::vector<QStringList> independent = dbfread.readAll();
    ASSERT_EQ(independent.size(), engineRead.size());
    for (size_t kill = 0; kill < independent.size(); ++kill) {
        independent[kill].sort();
        // dbfread's lines are sorted to compare with blocksIn's sorted list for the same kill
        // point.
        EXPECT_EQ(independent[kill], engineRead[kill]) << "killed before write " << kill;
    }
}

TEST_F(TheaterSetup, AButtonEndsAnInvalidEditBeforeItActs)
{
    run([&](DLGTHEATER &dlg) {
        SeatingGridModel *m = dlg.grid()->gridModel();
        const QModelIndex cell = m->index(0, ColFirstRow);
        dlg.grid()->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(dlg.grid()->cellDelegate()->openEditor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // "0" is refused as a row, so ending the edit shows "Invalid Row value".
        QTest::keyClicks(editor, "0");
        dlg.PUSHBUTTON4->click(); // Save: the cell is refused first, so nothing changed
        EXPECT_EQ(m->index(0, ColFirstRow).data().toString(), "A");
        EXPECT_EQ(notes, 0);
        dlg.PUSHBUTTON6->click();
    });
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first().caption, "Invalid Row value");
}

TEST_F(TheaterSetup, StatusBarTellsHowToMoveWhileOpen)
{
    QStringList shown;
    pv::gui::ScopedDialogRunner runner([&](pv::gui::Dialog &d) {
        // While the dialog is up, the last text shown is the navigation help.
        EXPECT_EQ(shown.value(0), "Use arrows, Tab, PgDn, and PgUp to navigate this screen");
        static_cast<DLGTHEATER &>(d).PUSHBUTTON6->click();
    });
    DLGTHEATER dlg(nullptr, data.path());
    // setStatusBar takes the function that shows a text and one giving the text put back at close,
    // which is "Ready" here.
    dlg.setStatusBar([&](const QString &t) { shown << t; }, [] { return QStringLiteral("Ready"); });
    dlg.SHOW();
    EXPECT_EQ(shown, (QStringList{"Use arrows, Tab, PgDn, and PgUp to navigate this screen", "Ready"}));
}

TEST_F(TheaterSetup, EditBlockOpensTheTheaterNameOfTheCurrentBlock)
{
    run([&](DLGTHEATER &dlg) {
        SeatingGridModel *m = dlg.grid()->gridModel();
        dlg.grid()->setCurrentIndex(m->index(1, ColLastSeat));
        // Edit Block moves to the theater column of the current row and opens its editor with the
        // stored name.
        dlg.PUSHBUTTON3->click();
        auto *editor = qobject_cast<QLineEdit *>(dlg.grid()->cellDelegate()->openEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(dlg.grid()->currentIndex(), m->index(1, ColTheater));
        EXPECT_EQ(editor->text(), "Grand");
        QTest::keyClicks(editor, " Hall");
        dlg.PUSHBUTTON6->click(); // the typed name is written before Return acts
    });
    ASSERT_EQ(asked.size(), 1);
    // " Hall" is written to the table before Return acts, so Return asks to save.
    EXPECT_EQ(asked[0].text, "Save changes before Returning?");
}

} // namespace theatersetup_test
