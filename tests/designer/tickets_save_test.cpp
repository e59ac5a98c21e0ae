// Saving a layout from the designer: round trip of every kind of slot,
// replacing by name, view-only layouts and refused writes.
#include "tests/designer/tickets_host.h"
#include "tests/support/tempdata.h"

#include "drawing/fieldcontrols.h"
#include "layout/descriptor.h"
#include "layout/savelayoutdlg.h"
#include "layout/saveform.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "tables/layouts.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace tickets_save_test {

using namespace pv;
using layout::ObjectDescriptor;
using pv::designer::TICKETS;

namespace {

const QString kName = QStringLiteral("Every kind");

struct Record
{
    QStringList ob, ot;
    QString dstamp, tstamp, xtra;
};

// Finds the first record whose trimmed format code and trimmed name both match. When none matches,
// the Record comes back with empty lists, so callers assert a size of 42 before indexing. The
// table is closed on both paths.
Record readRecord(const QString &code, const QString &name)
{
    Record r;
    tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
    f.GOTOP();
    f.LOCATE([&] { return f.FOID().toString().trimmed() == code && f.LODE().toString().trimmed() == name; });
    if (!f.EOF_()) {
        // OB and OT count slots from 1, so ob[i] and ot[i] hold slot i+1; for example, ob[0] is
        // slot 1.
        for (int n = 1; n <= 42; ++n) {
            r.ob << f.OB(n).toString();
            r.ot << f.OT(n).toString();
        }
        r.dstamp = f.DSTAMP().toString();
        r.tstamp = f.TSTAMP().toString();
        r.xtra = f.XTRA().toString();
    }
    f.CLOSE();
    return r;
}

// Counts matching names across every format code, so the same name stored under T401 and T402
// counts twice.
int countNamed(const QString &name)
{
    tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
    int n = 0;
    for (f.GOTOP(); !f.EOF_(); f.SKIP())
        n += f.LODE().toString().trimmed() == name ? 1 : 0;
    f.CLOSE();
    return n;
}

// Each test gets a fresh data folder, a shown host and the sample layout. Every message box
// request is appended to boxes and answered by answer, which is Ok unless a test swaps in another
// reply.
struct Saving : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TestHost host;
    std::vector<gui::BoxRequest> boxes;
    std::function<gui::Reply(const gui::BoxRequest &)> answer = [](const gui::BoxRequest &) { return gui::Reply::Ok; };
    // The answerer calls answer through this, so a lambda assigned to answer later in a test
    // decides every box that follows.
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes.push_back(r);
        return answer(r);
    }};
    QStringList stored; // OB1..OB6 as written
    QStringList texts;  // OT1..OT6 as written

    // The data folder is entered first, so the host and the sample layout both use the temporary
    // folder's files.
    void SetUp() override
    {
        data.enter();
        host.show();
        writeSample();
    }

    void writeSample()
    {
        // One slot of every kind, and one of a kind nobody knows.
        QString odd = ObjectDescriptor::newNumber(QPoint(600, 60), layout::Rotation::None).text();
        // Overwriting character 79 of a number descriptor gives the sixth slot, which later tests
        // expect to be written back exactly as stored.
        odd[79] = u'X';
        // stored[i] and texts[i] go into slot i+1: number, seat, rotated text, rich text, picture,
        // then the odd one.
        stored = {
            ObjectDescriptor::newNumber(QPoint(100, 60), layout::Rotation::None).text(),
            ObjectDescriptor::newSeat(QPoint(200, 60), layout::SeatCode::Row, layout::Rotation::Left).text(),
            ObjectDescriptor::newText(QPoint(300, 60), layout::Rotation::Left).text(),
            ObjectDescriptor::newRichText(QPoint(400, 60)).text(),
            ObjectDescriptor::newPicture(QPoint(500, 60)).text(),
            odd,
        };
        // The seat gets no text, the text field gets CRLF line breaks, and the picture gets a bare
        // file name. The round trip expects the picture's path to point at the file found under
        // assets.
        texts = {QStringLiteral("old memo"), QString(), QStringLiteral("Line one\r\nLine two"),
                 QStringLiteral("{\\rtf1\\ansi Hello}"), QStringLiteral("sample.bmp"), QStringLiteral("odd text")};
        writeEveryKind();
    }

    // The layout of every kind, as stored in the working folder's layout file.
    void writeEveryKind()
    {
        layout::LayoutRecordValues v;
        for (int n = 0; n < 42; ++n) {
            // Slots past the sixth get 80 blanks and no text; the round trip checks that slot 7
            // stays blank.
            v.descriptors[n] = n < stored.size() ? stored[n] : QString(80, u' ');
            v.texts[n] = n < texts.size() ? texts[n] : QString();
        }
        v.stubSide = QStringLiteral("R");
        // The fixed stamps let tests tell whether the record was rewritten: its dstamp stays
        // "20200101" only while nothing has saved over it.
        v.dateStamp = QStringLiteral("20200101");
        v.timeStamp = QStringLiteral("10:00:00");
        // ASSERT_TRUE in a void helper only returns from the helper; the test is still marked
        // failed.
        ASSERT_TRUE(layout::writeLayoutRecord(QStringLiteral("T401"), kName, v).written);
    }

    // Makes the layout the host's only recent entry under code T401, then opens the designer. The
    // result is null when opening fails.
    TICKETS *open(const QString &name = kName)
    {
        host.recent = {{QStringLiteral("T401"), name}};
        return host.openTickets(QStringLiteral("T4011"));
    }

    // Saves with the name typed into the save dialog; false when cancelled.
    bool saveAs(TICKETS *t, const QStringList &typed)
    {
        int call = 0;
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            auto &s = static_cast<layout::SAVELAYOUT &>(d);
            if (call >= typed.size()) {
                s.PUSHBUTTON2->click();
                return;
            }
            s.SINGLELINEEDIT1->setText(typed.at(call++));
            s.PUSHBUTTON1->click();
        });
        return t->SAVE();
    }
};

TEST_F(Saving, RoundTripWritesKindsBackFromTheirControlsAndKeepsTheOthersAsStored)
{
    TICKETS *t = open();
    ASSERT_NE(t, nullptr);
    // The stub side comes from the "R" written in writeEveryKind.
    EXPECT_EQ(t->CSTUB, u"R");
    // Flipping the stub makes the record's XTRA field read "L" after the save.
    t->REVERSESTUB();
    // The padded name trims to kName, so this replaces the sample and raises one "Name already
    // exists." box, which the default Ok accepts.
    ASSERT_TRUE(saveAs(t, {QStringLiteral("  Every kind  ")}));
    EXPECT_FALSE(t->LCHANGE);
    EXPECT_EQ(host.last5Calls, std::vector<bool>{true});

    const Record r = readRecord(QStringLiteral("T401"), kName);
    ASSERT_EQ(r.ob.size(), 42);
    // The number field is written back from its control: blank-padded.
    EXPECT_EQ(r.ob[0].mid(51, 20), u"  100   60   50   50");
    EXPECT_EQ(r.ob[0].left(51), stored[0].left(51));
    EXPECT_EQ(r.ob[0].mid(71), stored[0].mid(71));
    EXPECT_EQ(r.ot[0], u"old memo") << "a number field leaves its memo alone";
    // Text fields and pictures are written back from their controls too; the
    // text keeps its lines, the picture the path where its file was found.
    for (int i : {2, 4}) {
        EXPECT_EQ(r.ob[i].left(51), stored[i].left(51)) << i;
        EXPECT_EQ(r.ob[i].mid(71), stored[i].mid(71)) << i;
        // The trimmed five-wide field at column 51 must equal the stored number. For example, a
        // stored "  300" expects "300", and a field that parses to zero expects "0".
        EXPECT_EQ(r.ob[i].mid(51, 5).trimmed(), stored[i].mid(51, 5).toInt() ? QString::number(stored[i].mid(51, 5).toInt()) : QString("0")) << i;
    }
    EXPECT_EQ(r.ot[2], texts[2]);
    // Canonical paths make relative and absolute forms of the same file compare equal.
    EXPECT_EQ(QFileInfo(r.ot[4]).canonicalFilePath(), QFileInfo(data.file("assets/sample.bmp")).canonicalFilePath());
    // So is the seat field, which has its control too.
    EXPECT_EQ(r.ob[1].mid(51, 20), u"  200   60   50   50");
    EXPECT_EQ(r.ob[1].left(51), stored[1].left(51));
    EXPECT_EQ(r.ob[1].mid(71), stored[1].mid(71));
    // The slot of unknown kind has no control, so its descriptor and text come back unchanged.
    for (int i : {5}) {
        EXPECT_EQ(r.ob[i], stored[i]) << i;
        EXPECT_EQ(r.ot[i], texts[i]) << i;
    }
    // The block is written back from its control: its box blank-padded, its
    // text the control's rich text.
    EXPECT_EQ(r.ob[3].left(51), stored[3].left(51));
    EXPECT_EQ(r.ob[3].mid(51, 20), u"  400   60   50   50");
    EXPECT_EQ(r.ob[3].mid(71), stored[3].mid(71));
    // Only the RTF prefix and the content are checked, because the text is the control's own rich
    // text rather than the stored string.
    EXPECT_TRUE(r.ot[3].startsWith(u"{\\rtf1"));
    EXPECT_TRUE(r.ot[3].contains(u"Hello"));
    EXPECT_EQ(r.ob[6].trimmed(), QString());
    EXPECT_EQ(r.xtra, u"L");
    EXPECT_EQ(r.dstamp.size(), 8);
    // A save renews the date stamp, so it must differ from the sample's.
    EXPECT_NE(r.dstamp, u"20200101");
    EXPECT_EQ(countNamed(kName), 1) << "names equal after trimming replace the record";
    const auto overwrite = std::count_if(boxes.begin(), boxes.end(),
                                         [](const gui::BoxRequest &b) { return b.caption == u"Name already exists."; });
    EXPECT_EQ(overwrite, 1);

    // Loaded again, the layout is the same.
    t->LCHANGE = false;
    t->close();
    TICKETS *again = open();
    ASSERT_NE(again, nullptr);
    // Slots count from 1 here, so slot(1) matches ob[0].
    EXPECT_EQ(again->ALAYOUT.slot(1).descriptor.text(), r.ob[0]);
    EXPECT_EQ(again->ALAYOUT.slot(3).text, texts[2]);
}

TEST_F(Saving, AnotherFormatOrCaseMakesASecondRecord)
{
    TICKETS *t = open();
    ASSERT_NE(t, nullptr);
    // A name differing only in case is a new name, so the sample stays and a second record is
    // made.
    ASSERT_TRUE(saveAs(t, {QStringLiteral("every KIND")}));
    EXPECT_EQ(t->CLAYOUT, u"every KIND");
    EXPECT_TRUE(t->windowTitle().endsWith(u"  -  every KIND"));
    EXPECT_EQ(countNamed(kName), 1);
    EXPECT_EQ(countNamed(QStringLiteral("every KIND")), 1);

    layout::LayoutRecordValues v;
    for (auto &d : v.descriptors)
        d = QString(80, u' ');
    // The same name under another format code is a separate record, which raises the count across
    // codes to 2.
    ASSERT_TRUE(layout::writeLayoutRecord(QStringLiteral("T402"), kName, v).written);
    EXPECT_EQ(countNamed(kName), 2);
}

TEST_F(Saving, ViewOnlyLayoutIsNotOverwritten)
{
    // This second table handle locks the sample before the designer opens it. Answering the lock
    // box with Cancel opens the layout view-only.
    tables::LAYOUTS other;
    other.GOTOP();
    other.LOCATE([&] { return other.LODE().toString().trimmed() == kName; });
    ASSERT_FALSE(other.EOF_());
    ASSERT_TRUE(other.RLOCK());

    answer = [](const gui::BoxRequest &r) {
        return r.caption == u"Network lock unattainable" ? gui::Reply::Cancel : gui::Reply::Ok;
    };
    TICKETS *t = open();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->LVIEWONLY);
    EXPECT_EQ(boxes.at(0).text, u"Press Cancel to view/print but not edit");
    EXPECT_TRUE(t->ALAYOUT.slot(1).control.data() != nullptr) << "the layout is loaded all the same";

    // LCHANGE is set so the save has changes to write.
    t->LCHANGE = true;
    boxes.clear();
    // Saving over the locked layout is refused with a message. The record keeps its stamp and the
    // changes stay marked.
    EXPECT_FALSE(saveAs(t, {kName}));
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [](const gui::BoxRequest &b) { return b.caption == u"Layout is open for viewing only."; }));
    EXPECT_EQ(readRecord(QStringLiteral("T401"), kName).dstamp, u"20200101");
    EXPECT_TRUE(t->LCHANGE);

    // After the first name is refused, the dialog comes back and takes "My copy", which is saved
    // as a new record and ends view-only mode.
    EXPECT_TRUE(saveAs(t, {kName, QStringLiteral("My copy")}));
    EXPECT_EQ(countNamed(QStringLiteral("My copy")), 1);
    EXPECT_FALSE(t->LVIEWONLY);
    // The lock stays held until here, through both saves.
    other.CLOSE();
}

// Here the lock is taken after opening, so the designer is editable. The write fails when the lock
// box is cancelled during the save.
TEST_F(Saving, RefusedWriteIsReportedAndKeepsTheChanges)
{
    TICKETS *t = open();
    ASSERT_NE(t, nullptr);
    t->LCHANGE = true;
    tables::LAYOUTS other;
    other.GOTOP();
    other.LOCATE([&] { return other.LODE().toString().trimmed() == kName; });
    ASSERT_TRUE(other.RLOCK());
    answer = [](const gui::BoxRequest &r) {
        return r.caption == u"Network lock unattainable" ? gui::Reply::Cancel : gui::Reply::Ok;
    };
    EXPECT_FALSE(saveAs(t, {kName}));
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [](const gui::BoxRequest &b) { return b.caption == u"Layout not saved."; }));
    EXPECT_TRUE(t->LCHANGE);
    EXPECT_EQ(readRecord(QStringLiteral("T401"), kName).dstamp, u"20200101");
    other.CLOSE();

    // Closing then asks again, and a cancelled save keeps the designer open.
    boxes.clear();
    // Yes answers the question raised on close. The dialog runner then ends the save dialog with
    // 0, which cancels the save, so close returns false.
    answer = [](const gui::BoxRequest &) { return gui::Reply::Yes; };
    gui::ScopedDialogRunner cancel([](gui::Dialog &d) { d.ENDDIALOG(0); });
    EXPECT_FALSE(t->close());
}

// Another copy of the program, as a second process, saves a layout while
// this one has it open: memo as the text of the given slot.
void saveFromAnotherProcess(const QString &memo, const QString &name = kName, int slot = 1)
{
    // The child writes a blank layout whose only text is memo, in the 1-based slot. _exit skips
    // the exit handlers and static destructors the child shares with this process. The parent
    // waits for the child and requires a clean exit with code 0.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        layout::LayoutRecordValues v;
        for (int n = 0; n < 42; ++n)
            v.descriptors[n] = QString(80, u' ');
        // slot counts from 1, so slot 1 is texts[0].
        v.texts[slot - 1] = memo;
        v.dateStamp = QStringLiteral("20200101"); // the same stamps as before: the content tells
        v.timeStamp = QStringLiteral("10:00:00");
        ::_exit(layout::writeLayoutRecord(QStringLiteral("T401"), name, v).written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Saving, ASaveByAnotherCopyIsNotOverwrittenAndSaveAsIsOffered)
{
    struct Case
    {
        gui::Reply reply; // to "save under another name?"
        bool saved;
    };
    // No leaves the other copy's save in place and the save fails. Yes brings the dialog back,
    // where the second typed name, "Mine", is saved.
    for (const Case c : {Case{gui::Reply::No, false}, Case{gui::Reply::Yes, true}}) {
        SCOPED_TRACE(c.saved ? "save as" : "declined");
        TICKETS *t = open();
        ASSERT_NE(t, nullptr);
        ASSERT_FALSE(t->LVIEWONLY);
        // The stamps always match, so each case needs a different memo. That way the second case's
        // write differs from the record the first case left.
        const QString theirs = c.saved ? QStringLiteral("theirs, later") : QStringLiteral("theirs");
        saveFromAnotherProcess(theirs);
        t->LCHANGE = true;
        boxes.clear();
        answer = [&](const gui::BoxRequest &r) {
            return r.caption == u"Layout changed elsewhere" ? c.reply : gui::Reply::Ok;
        };
        // Only one "Layout changed elsewhere" box may appear, and the other copy's memo must still
        // be in slot 1.
        EXPECT_EQ(saveAs(t, {kName, QStringLiteral("Mine")}), c.saved);
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [](const gui::BoxRequest &b) { return b.caption == u"Layout changed elsewhere"; }),
                  1);
        EXPECT_EQ(readRecord(QStringLiteral("T401"), kName).ot.value(0), theirs);
        EXPECT_EQ(countNamed(QStringLiteral("Mine")), c.saved ? 1 : 0);
        EXPECT_EQ(t->LCHANGE, !c.saved);
        // Once saved as "Mine", the designer follows that record. Two saves in a row under it
        // raise no "changed elsewhere" box.
        if (c.saved) {
            // Its own later saves are not taken for someone else's.
            boxes.clear();
            t->LCHANGE = true;
            EXPECT_TRUE(saveAs(t, {QStringLiteral("Mine")}));
            EXPECT_TRUE(saveAs(t, {QStringLiteral("Mine")}));
            EXPECT_TRUE(std::none_of(boxes.begin(), boxes.end(),
                                     [](const gui::BoxRequest &b) { return b.caption == u"Layout changed elsewhere"; }));
        }
        t->LCHANGE = false;
        t->close();
    }
}

TEST_F(Saving, ANewNameAnotherCopySavedMeanwhileIsAskedAboutNotDuplicated)
{
    struct Case
    {
        gui::Reply reply; // to "Existing layout will be overwritten."
        bool saved;
    };
    for (const Case c : {Case{gui::Reply::Cancel, false}, Case{gui::Reply::Ok, true}}) {
        SCOPED_TRACE(c.saved ? "overwrite" : "declined");
        // Each case uses its own name, so the record made in the first case cannot affect the
        // second.
        const QString name = c.saved ? QStringLiteral("Fresh 2") : QStringLiteral("Fresh 1");
        TICKETS *t = open();
        ASSERT_NE(t, nullptr);
        t->LCHANGE = true;
        boxes.clear();
        answer = [&](const gui::BoxRequest &r) { return r.caption == u"Name already exists." ? c.reply : gui::Reply::Ok; };
        int call = 0;
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            auto &s = static_cast<layout::SAVELAYOUT &>(d);
            // Only the first run of the dialog types the name. A second run means Cancel on the
            // overwrite question sent the user back, and it presses PUSHBUTTON2.
            if (call++ > 0) {
                s.PUSHBUTTON2->click();
                return;
            }
            s.SINGLELINEEDIT1->setText(name);
            s.PUSHBUTTON1->click(); // the name is new as the dialog looks
            // Another copy of the program saves the same name before this one writes.
            saveFromAnotherProcess(QStringLiteral("theirs"), name, 3);
        });
        EXPECT_EQ(t->SAVE(), c.saved);
        EXPECT_EQ(countNamed(name), 1) << "one record per name";
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [](const gui::BoxRequest &b) { return b.caption == u"Name already exists."; }),
                  1);
        // The slot 3 text shows whose save won: the designer's own text after Ok, and the other
        // copy's memo after Cancel.
        EXPECT_EQ(readRecord(QStringLiteral("T401"), name).ot.value(2), c.saved ? texts[2] : QStringLiteral("theirs"));
        EXPECT_EQ(call, c.saved ? 1 : 2) << "Cancel goes back to the save dialog";
        t->LCHANGE = false;
        t->close();
    }
}

// The refusal to overwrite a save made since the layout was opened says
// truly where that save came from.
TEST_F(Saving, TheRefusalNamesWhoSavedTheLayoutMeanwhile)
{
    struct Case
    {
        const char *who;
        std::function<void()> save;
        const char *named;
    };
    // other is declared outside the cases, so the loop can close the second window after each
    // case.
    TICKETS *other = nullptr;
    const Case cases[] = {
        {"another copy", [] { saveFromAnotherProcess(QStringLiteral("theirs")); }, "Another copy of the program saved"},
        {"another window",
         [&] {
             // A second designer window opens the same layout and saves it under its own name.
             // This gives the first window a save made by another window of this program.
             other = open();
             ASSERT_NE(other, nullptr);
             other->LCHANGE = true;
             ASSERT_TRUE(saveAs(other, {kName}));
         },
         "Another window of this program saved"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        TICKETS *t = open();
        ASSERT_NE(t, nullptr);
        c.save();
        t->LCHANGE = true;
        boxes.clear();
        answer = [](const gui::BoxRequest &r) {
            return r.caption == u"Layout changed elsewhere" ? gui::Reply::No : gui::Reply::Ok;
        };
        EXPECT_FALSE(saveAs(t, {kName}));
        const auto refusal = std::find_if(boxes.begin(), boxes.end(), [](const gui::BoxRequest &b) {
            return b.caption == u"Layout changed elsewhere";
        });
        ASSERT_NE(refusal, boxes.end());
        // The refusal starts with the saver's description and the quoted layout name, then offers
        // to save under another name. No declines, so nothing is saved.
        EXPECT_TRUE(refusal->text.startsWith(QStringLiteral("%1 \"%2\" after you opened it").arg(QLatin1String(c.named), kName)))
            << refusal->text.toStdString();
        EXPECT_TRUE(refusal->text.contains(u"Save your layout under another name?"));
        t->LCHANGE = false;
        t->close();
        if (other) {
            other->close();
            other = nullptr;
        }
    }
}

// A layout renamed or deleted (in another designer's layout selection)
// while a designer holds it: its work is saved as a new layout, under the
// name the user gives, and nothing else is written over.
TEST_F(Saving, ALayoutRenamedOrDeletedSinceItWasOpenedIsSavedAsANewOne)
{
    struct Case
    {
        const char *what;
        std::function<void()> change;
        QString left; // the old record's name afterwards; empty when gone
    };
    const Case cases[] = {
        {"renamed",
         [] {
             // Renaming leaves the record, with its original stamp, under "Renamed".
             ASSERT_EQ(layout::renameLayoutRecord(QStringLiteral("T401"), kName, QStringLiteral("Renamed")).result,
                       layout::RenameResult::Renamed);
         },
         QStringLiteral("Renamed")},
        {"deleted",
         [] {
             // The record is deleted under its lock and committed, then the file is packed so the
             // record is gone rather than only marked.
             tables::LAYOUTS f;
             f.GOTOP();
             f.LOCATE([&] { return f.LODE().toString().trimmed() == kName; });
             ASSERT_FALSE(f.EOF_());
             ASSERT_TRUE(f.RLOCK());
             ASSERT_TRUE(f.DELETE() && f.COMMIT());
             f.UNLOCK();
             f.PACK();
             f.CLOSE();
         },
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The renamed case removes kName, so the sample is written again before the deleted case.
        if (countNamed(kName) == 0)
            writeSample();
        TICKETS *t = open();
        ASSERT_NE(t, nullptr);
        c.change();
        t->LCHANGE = true;
        boxes.clear();
        QString proposed;
        const QString mineName = QStringLiteral("Mine, ") + QLatin1String(c.what);
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            auto &s = static_cast<layout::SAVELAYOUT &>(d);
            // The dialog's initial name is captured to check that it offers none.
            proposed = s.SINGLELINEEDIT1->text();
            s.SINGLELINEEDIT1->setText(mineName);
            s.PUSHBUTTON1->click();
        });
        ASSERT_TRUE(t->SAVE());
        EXPECT_EQ(proposed, QString()) << "asked for a name, as for a new layout";
        // The streamed message is evaluated only on failure, so front() is never called on an
        // empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        EXPECT_FALSE(t->LCHANGE);
        EXPECT_EQ(t->CLAYOUT, mineName);
        const Record mine = readRecord(QStringLiteral("T401"), mineName);
        ASSERT_EQ(mine.ob.size(), 42);
        EXPECT_EQ(mine.ob[0].mid(51, 20), u"  100   60   50   50") << "the designer's work";
        EXPECT_EQ(countNamed(kName), 0) << "the old name is not brought back";
        if (!c.left.isEmpty())
            EXPECT_EQ(readRecord(QStringLiteral("T401"), c.left).dstamp, u"20200101") << "left as it was";
        t->close();
    }
}

TEST_F(Saving, ALayoutFileThatWillNotOpenIsExplainedOnceAndNothingOpens)
{
    struct Case
    {
        const char *name;
        const char *file;
        std::function<void(QByteArray &)> damage;
        const char *explanation;
    };
    const Case cases[] = {
        {"truncated", "layout.dbf", [](QByteArray &b) { b.chop(b.size() / 2); }, "shorter than its record count"},
        {"memo file cut", "layout.dbt", [](QByteArray &b) { b.truncate(100); }, "is damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file names are relative and so refer to the fixture's data folder entered in SetUp.
        QFile f(c.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray sound = f.readAll();
        f.close();
        QByteArray bytes = sound;
        c.damage(bytes);
        // Each damaged file is written over in full, and the sound bytes are put back at the end
        // of the case so the next case starts from an undamaged folder.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        boxes.clear();
        EXPECT_EQ(open(), nullptr);
        // Exactly one box explains the failure, and open returns null.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(QLatin1String(c.explanation))) << boxes[0].text.toStdString();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sound);
        f.close();
    }
}

// A memo file cut short opens the layout with the texts it lost empty, says
// which layout that is, and asks before a save under its name makes the
// loss final; another name leaves the damaged record as it is.
TEST_F(Saving, ALayoutWhoseMemoFileIsCutShortSaysSoAndAsksBeforeSavingOverIt)
{
    struct Case
    {
        const char *name;
        const char *cutAt; // the memo text where the memo file is cut
        int keepOf;        // bytes of that text left
        int lostSlot;
        const char *damage;  // what the memo file has
        const char *missing; // which texts are missing
    };
    const Case cases[] = {
        {"inside a memo", "odd text", 3, 6, "it ends inside a memo",
         "The text of one object is missing: an object of a kind this program does not know."},
        {"before a memo", "old memo", 0, 3, "a memo starts at or past its end",
         "The texts of 4 objects are missing: a text field, a rotatable text field, the file name of a picture and "
         "an object of a kind this program does not know."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case enters its own folder, so its damage never reaches the fixture's layout files.
        pvtest::TempDataFolder own{true};
        own.enter();
        writeEveryKind();
        QFile dbt(QStringLiteral("layout.dbt"));
        ASSERT_TRUE(dbt.open(QIODevice::ReadWrite));
        // The last occurrence of the memo text in the file sets where the cut falls. It must lie
        // past the first 512 bytes, so the cut stays out of the file's first 512 bytes.
        const qsizetype at = dbt.readAll().lastIndexOf(c.cutAt);
        ASSERT_GT(at, 512);
        // For example, "odd text" with keepOf 3 leaves "odd" and loses slot 6. "old memo" with 0
        // cuts just before it and loses slots 3 to 6, while the lost number memo and the seat's
        // empty text go uncounted.
        ASSERT_TRUE(dbt.resize(at + c.keepOf));
        dbt.close();

        boxes.clear();
        TICKETS *t = open();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->ALAYOUT.slot(c.lostSlot).text, QString());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Layout damaged");
        EXPECT_TRUE(boxes[0].text.contains(u"\"Every kind\"")) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("layout.dbt is damaged: %1.").arg(c.damage)))
            << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QLatin1String(c.missing))) << boxes[0].text.toStdString();

        struct Step
        {
            const char *name;
            QString typed;
            gui::Reply answer; // to the question before saving over the damaged layout
            bool asked, saved;
        };
        const QString rescued = QStringLiteral("Every kind rescued");
        // The steps run on one open designer in order: a declined overwrite, a save under a new
        // name, then an agreed overwrite.
        const Step steps[] = {
            {"own name, declined", kName, gui::Reply::No, true, false},
            {"another name", rescued, gui::Reply::No, false, true},
            {"own name, agreed", kName, gui::Reply::Yes, true, true},
        };
        for (const Step &s : steps) {
            SCOPED_TRACE(s.name);
            boxes.clear();
            answer = [&](const gui::BoxRequest &r) {
                // Every Yes/No question gets the step's answer and every other box gets Ok, so
                // replacing the layout by name is always accepted.
                return r.buttons == gui::Buttons::YesNo ? s.answer : gui::Reply::Ok;
            };
            t->LCHANGE = true;
            EXPECT_EQ(saveAs(t, {s.typed}), s.saved);
            const auto asked = std::find_if(boxes.begin(), boxes.end(), [](const gui::BoxRequest &b) {
                return b.caption == u"Layout damaged" && b.buttons == gui::Buttons::YesNo;
            });
            EXPECT_EQ(asked != boxes.end(), s.asked);
            if (asked != boxes.end()) {
                EXPECT_EQ(asked->defaultReply, gui::Reply::No) << "Enter keeps what is left";
                EXPECT_TRUE(asked->text.contains(QLatin1String(c.missing))) << asked->text.toStdString();
            }
            // The record keeps its original stamp unless the damage question was asked and the
            // save went ahead.
            EXPECT_EQ(readRecord(QStringLiteral("T401"), kName).dstamp == u"20200101", !(s.asked && s.saved))
                << "the damaged record is written only when the user agreed";
        }
        EXPECT_EQ(countNamed(rescued), 1);
        t->LCHANGE = false;
        t->close();
        // Events still queued by the close are handled before the case's folder is destroyed at
        // the end of the iteration.
        QCoreApplication::processEvents();
    }
}

TEST_F(Saving, MemosPastTheLimitAreDamageLeftEmptyWithAMessage)
{
    struct Case
    {
        const char *what;
        int slot;
        const char *caption;
        bool askedOnSave; // before a save under the layout's own name
    };
    const Case cases[] = {
        {"a rotatable text field's", 3, "Layout damaged", true},
        // A number field's memo holds nothing the layout uses.
        {"a number field's", 1, "Memo file damaged", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pvtest::TempDataFolder own{true};
        own.enter();
        writeEveryKind();
        // Written by another program, which knows no such limit.
        {
            // The record is written through the raw table, bypassing the layouts table, to store a
            // memo ten characters past kMemoLimit.
            dbf::DBSERVER f(dbf::FILESPEC(QStringLiteral("layout.dbf")));
            f.GOTOP();
            f.LOCATE([&] { return f.FIELDGET(QStringLiteral("LODE")).toString().trimmed() == kName; });
            ASSERT_FALSE(f.EOF_());
            ASSERT_TRUE(f.FIELDPUT(QStringLiteral("OT%1").arg(c.slot),
                                   QString(int(tables::LAYOUTS::kMemoLimit) + 10, u'x'))
                            .isValid());
            ASSERT_TRUE(f.COMMIT());
            f.CLOSE();
        }
        boxes.clear();
        TICKETS *t = open();
        ASSERT_NE(t, nullptr);
        // The oversized memo reads back empty while slot 5's memo is intact, and exactly one box
        // names layout.dbt.
        EXPECT_EQ(t->ALAYOUT.slot(c.slot).text, QString());
        EXPECT_EQ(t->ALAYOUT.slot(5).text, u"sample.bmp") << "the other memos read as they are";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QLatin1String(c.caption));
        EXPECT_TRUE(boxes[0].text.contains(u"layout.dbt")) << boxes[0].text.toStdString();

        // Replacing the layout agreed, the damage question declined.
        boxes.clear();
        answer = [](const gui::BoxRequest &r) {
            return r.buttons == gui::Buttons::YesNo ? gui::Reply::No : gui::Reply::Ok;
        };
        t->LCHANGE = true;
        // The rotatable text field's loss is asked about and declined, so that save fails. The
        // number field's memo is not asked about, and its save succeeds.
        EXPECT_EQ(saveAs(t, {kName}), !c.askedOnSave);
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [](const gui::BoxRequest &b) { return b.caption == u"Layout damaged"; }),
                  c.askedOnSave ? 1 : 0);
        // Answer is reset to Ok so the close and the next case see the default replies.
        answer = [](const gui::BoxRequest &) { return gui::Reply::Ok; };
        t->LCHANGE = false;
        t->close();
        QCoreApplication::processEvents();
    }
}

} // namespace

} // namespace tickets_save_test
