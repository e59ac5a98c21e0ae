// The layout selection, save and rename dialogs on real layout files.
#include "tests/support/dbfread.h"
#include "tests/support/restorecutshort.h"
#include "tests/support/tempdata.h"

#include "layout/descriptor.h"
#include "layout/savelayoutdlg.h"
#include "layout/saveform.h"
#include "layout/selectlayoutdlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "tables/layouts.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dialogs_layout_test {

using namespace pv;

namespace {

// Each test runs in a temporary data folder entered in SetUp, and the tests count on it holding a
// T401 layout named Sample raffle ticket. Every message box shown is appended to boxes and
// answered with reply. The answerer reads reply each time a box comes up, so a test may change it
// between clicks. The answerer is declared after boxes and reply, which its lambda uses.
struct Dialogs : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    std::vector<gui::BoxRequest> boxes;
    gui::Reply reply = gui::Reply::Ok;
    gui::ScopedAnswerer answerer{[this](const gui::BoxRequest &r) {
        boxes.push_back(r);
        return reply;
    }};
    void SetUp() override { data.enter(); }

    // Walks every record and counts those whose trimmed code and name match exactly, letter case
    // included. The table is closed before returning, so a count leaves no copy of the file open,
    // which matters where a test checks behaviour with the file held or free.
    static int countLayouts(const QString &code, const QString &name)
    {
        tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
        int n = 0;
        for (f.GOTOP(); !f.EOF_(); f.SKIP())
            n += f.FOID().toString().trimmed() == code && f.LODE().toString().trimmed() == name ? 1 : 0;
        f.CLOSE();
        return n;
    }
    static void addLayout(const QString &code, const QString &name)
    {
        // Every descriptor is filled with 80 blanks, and the stub side, date and time are fixed,
        // so the record written depends only on code and name. A failing ASSERT_TRUE here ends
        // only this helper, not the calling test.
        layout::LayoutRecordValues v;
        for (auto &d : v.descriptors)
            d = QString(80, u' ');
        v.stubSide = QStringLiteral("L");
        v.dateStamp = QStringLiteral("20300101");
        v.timeStamp = QStringLiteral("12:00:00");
        ASSERT_TRUE(layout::writeLayoutRecord(code, name, v).written);
    }
};

TEST_F(Dialogs, NamesAreLimitedToTheFieldWidth)
{
    // Forty-one characters are typed into fields that hold 40, so both dialogs must drop the last
    // one.
    const QString typed(41, u'x');
    layout::SAVELAYOUT save(nullptr, QString(), QString(), QStringLiteral("T401"));
    QTest::keyClicks(save.SINGLELINEEDIT1, typed);
    EXPECT_EQ(save.SINGLELINEEDIT1->text().size(), 40);
    layout::RENAMELAYOUT rename(nullptr, QStringLiteral("old"), QStringLiteral("T401"));
    // The rename field starts out holding the old name, so it is cleared before typing.
    rename.SINGLELINEEDIT1->clear();
    QTest::keyClicks(rename.SINGLELINEEDIT1, typed);
    EXPECT_EQ(rename.SINGLELINEEDIT1->text().size(), 40);
}

TEST_F(Dialogs, SaveRefusesBlanksAndAsksBeforeOverwriting)
{
    int ended = -1;
    // While SHOW has the dialog up, the runner drives it three times: first a blank name, then the
    // existing name with blanks around it, then the same name in other letters.
    gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
        auto &s = static_cast<layout::SAVELAYOUT &>(d);
        s.SINGLELINEEDIT1->setText(QStringLiteral("   "));
        s.PUSHBUTTON1->click();
        // A blank name gets one note. The focus then goes back to the name, and the dialog stays
        // open with result 0.
        ASSERT_EQ(boxes.size(), 1u) << "a blank name gets a short note";
        EXPECT_EQ(boxes[0].caption, u"Name needed");
        EXPECT_EQ(s.focusWidget(), s.SINGLELINEEDIT1) << "the name takes the focus again";
        EXPECT_EQ(s.RESULT(), 0);
        boxes.clear();
        // The surrounding blanks are trimmed, so this matches the sample layout and draws the
        // overwrite question.
        s.SINGLELINEEDIT1->setText(QStringLiteral("  Sample raffle ticket  "));
        reply = gui::Reply::Cancel;
        s.PUSHBUTTON1->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Name already exists.");
        EXPECT_EQ(boxes[0].text, u"Existing layout will be overwritten.");
        EXPECT_EQ(s.RESULT(), 0) << "Cancel keeps the dialog open";
        // Letter case counts for saving: no question.
        s.SINGLELINEEDIT1->setText(QStringLiteral("sample RAFFLE ticket"));
        s.PUSHBUTTON1->click();
        ended = s.RESULT();
    });
    layout::SAVELAYOUT save(nullptr, QStringLiteral("Save this Ticket layout"), QString(), QStringLiteral("T401"));
    EXPECT_EQ(save.windowTitle(), u"Save this Ticket layout");
    // SHOW returns only after the runner's third click has closed the dialog, so ended holds its
    // result.
    save.SHOW();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(save.CLAY, u"sample RAFFLE ticket");
    // boxes was cleared after the first note, and the accepted save adds no box, so only the
    // overwrite question remains.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Dialogs, RenameRefusesEmptyAndExistingNamesInAnyCase)
{
    addLayout(QStringLiteral("T402"), QStringLiteral("Elsewhere"));
    // A blank name and the existing name in any letter case are refused. A name used only under
    // format T402 is accepted, so the check covers only this dialog's format.
    struct Case { const char16_t *typed; bool accepted; };
    const Case cases[] = {
        {u"   ", false},
        {u"SAMPLE raffle TICKET", false},
        {u"Sample raffle ticket", false},
        {u"Elsewhere", true}, // exists only for another format
        {u"Brand new", true},
    };
    for (const Case &c : cases) {
        boxes.clear();
        // A fresh dialog for each case; it is declared before the runner whose lambda captures it.
        layout::RENAMELAYOUT r(nullptr, QStringLiteral("Sample raffle ticket"), QStringLiteral("T401"));
        gui::ScopedDialogRunner runner([&](gui::Dialog &) {
            r.SINGLELINEEDIT1->setText(QString::fromUtf16(c.typed));
            r.PUSHBUTTON1->click();
        });
        EXPECT_EQ(r.SHOW(), c.accepted ? 1 : 0) << QString::fromUtf16(c.typed).toStdString();
        if (!c.accepted) {
            ASSERT_EQ(boxes.size(), 1u);
            // Blank names and taken names get different texts.
            EXPECT_EQ(boxes[0].text, QString::fromUtf16(c.typed).trimmed().isEmpty()
                                         ? u"Please type a name for the layout."
                                         : u"Please enter a different name.");
        }
    }
}

TEST_F(Dialogs, SelectionListsTheFamilyAndRenamesTheSelectedLayout)
{
    // Adds a second T401 layout, so the list shows two.
    addLayout(QStringLiteral("T401"), QStringLiteral("Another"));
    layout::SELECTLAYOUT sel(nullptr, QStringLiteral("T401"), QStringLiteral("Select a ticket"), QStringLiteral("T40"),
                             QStringLiteral("Sample raffle ticket"));
    EXPECT_EQ(sel.windowTitle(), u"Select a ticket");
    ASSERT_EQ(sel.LISTBOX1->count(), 2);
    EXPECT_EQ(sel.LISTBOX1->currentItem()->text().trimmed(), u"Sample raffle ticket");
    gui::ScopedDialogRunner runner([](gui::Dialog &d) {
        auto &r = static_cast<layout::RENAMELAYOUT &>(d);
        r.SINGLELINEEDIT1->setText(QStringLiteral("Renamed"));
        r.PUSHBUTTON1->click();
    });
    // The rename button opens RENAMELAYOUT, which the runner fills in and accepts. The selection
    // then sets LRNMDEL and shows the new name as current, and the file holds the new name in
    // place of the old one.
    sel.PUSHBUTTON2->click();
    EXPECT_TRUE(sel.LRNMDEL);
    EXPECT_EQ(sel.LISTBOX1->currentItem()->text().trimmed(), u"Renamed");
    EXPECT_EQ(countLayouts(QStringLiteral("T401"), QStringLiteral("Renamed")), 1);
    EXPECT_EQ(countLayouts(QStringLiteral("T401"), QStringLiteral("Sample raffle ticket")), 0);

    // Accepting the selection returns 1 with the format and name of the current layout.
    sel.PUSHBUTTON1->click();
    EXPECT_EQ(sel.RESULT(), 1);
    EXPECT_EQ(sel.FID, u"T401");
    EXPECT_EQ(sel.LDE.trimmed(), u"Renamed");
}

// Another copy of the program acts on the layout file after the rename
// dialog checked the new name and before the rename is written.
TEST_F(Dialogs, RenameActsOnTheFileAsItIsWhenWritten)
{
    const QString code = QStringLiteral("T401"), old = QStringLiteral("Sample raffle ticket");
    struct Case
    {
        const char *what;
        // Takes the holder by reference, so the locking case can keep a table open, with its
        // record lock, after the lambda returns.
        std::function<void(std::unique_ptr<tables::LAYOUTS> &)> meanwhile;
        QString box;       // the text of the box shown after the dialog
        bool renamed;      // the layout has the new name at the end
        int dialogs;       // how often the rename dialog is shown
    };
    // In the first case the name is taken in other letters before the write, so a note is shown
    // and the dialog comes back with the typed name, then is cancelled. In the second, the layout
    // itself was renamed away, so nothing is renamed and the dialog is not shown again. In the
    // third, the record is locked: the note's Retry comes after the lock is let go, and the rename
    // goes through.
    const Case cases[] = {
        {"the name is taken in other letters",
         [&](auto &) { addLayout(code, QStringLiteral("BRAND NEW")); },
         QStringLiteral("Please enter a different name."), false, 2},
        {"the layout is renamed",
         [&](auto &) { ASSERT_EQ(layout::renameLayoutRecord(code, old, QStringLiteral("Elsewhere")).result,
                                 layout::RenameResult::Renamed); },
         QStringLiteral("Another user renamed or deleted this layout meanwhile."), false, 1},
        {"the layout's record is locked until Retry",
         [&](auto &holder) {
             holder = std::make_unique<tables::LAYOUTS>();
             holder->GOTOP();
             // Positions on the sample layout's record, so RLOCK locks that record.
             holder->LOCATE([&] { return holder->LODE().toString().trimmed() == old; });
             ASSERT_TRUE(holder->RLOCK());
         },
         QStringLiteral("Record can not be renamed at this time."), true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so a rename or lock from one case cannot reach the next.
        pvtest::TempDataFolder fresh(true);
        fresh.enter();
        boxes.clear();
        std::unique_ptr<tables::LAYOUTS> holder;
        gui::ScopedAnswerer answer([&](const gui::BoxRequest &r) {
            boxes.push_back(r);
            // The holder is empty in the first two cases, where resetting does nothing.
            holder.reset(); // the other copy lets go of its lock
            return gui::Reply::Retry;
        });
        layout::SELECTLAYOUT sel(nullptr, code, QString(), QStringLiteral("T40"), old);
        ASSERT_EQ(sel.LISTBOX1->currentItem()->text().trimmed(), old);
        int shown = 0;
        gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
            auto &r = static_cast<layout::RENAMELAYOUT &>(d);
            // A second showing is expected only in the taken-name case; cancelling it ends the
            // rename.
            if (++shown > 1) {
                EXPECT_EQ(r.SINGLELINEEDIT1->text(), u"Brand new") << "the name typed is offered again";
                r.PUSHBUTTON2->click();
                return;
            }
            r.SINGLELINEEDIT1->setText(QStringLiteral("Brand new"));
            r.PUSHBUTTON1->click();
            // The conflict is made only after the dialog has accepted the name, so it falls
            // between the check and the write.
            ASSERT_EQ(r.RESULT(), 1) << "the dialog found the name free";
            c.meanwhile(holder);
        });
        sel.PUSHBUTTON2->click();
        EXPECT_EQ(shown, c.dialogs);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(sel.LRNMDEL, c.renamed);
        EXPECT_EQ(countLayouts(code, QStringLiteral("Brand new")), c.renamed ? 1 : 0);
        // In the second case the layout now carries another name, so the old name is checked only
        // in the first.
        if (!c.renamed && c.dialogs == 2)
            EXPECT_EQ(countLayouts(code, old), 1) << "the layout keeps its old name";
        // Lets go of any table still held before the case's folder is removed.
        holder.reset();
    }
}

// Another copy renames the layout while the delete question is up.
TEST_F(Dialogs, DeletingALayoutRenamedMeanwhileSaysSoAndDeletesNothing)
{
    const QString code = QStringLiteral("T401"), old = QStringLiteral("Sample raffle ticket");
    layout::SELECTLAYOUT sel(nullptr, code, QString(), QStringLiteral("T40"), old);
    ASSERT_EQ(sel.LISTBOX1->currentItem()->text().trimmed(), old);
    // The first box is the delete question; while it is up, another copy renames the layout. Every
    // box is answered Ok.
    gui::ScopedAnswerer answer([&](const gui::BoxRequest &r) {
        boxes.push_back(r);
        if (boxes.size() == 1)
            EXPECT_EQ(layout::renameLayoutRecord(code, old, QStringLiteral("Elsewhere")).result,
                      layout::RenameResult::Renamed);
        return gui::Reply::Ok;
    });
    sel.PUSHBUTTON3->click();
    // The second box is the note that the layout was not found; LRNMDEL stays false and the
    // renamed record survives.
    ASSERT_EQ(boxes.size(), 2u) << "the delete says why nothing was deleted";
    EXPECT_EQ(boxes[1].caption, u"Layout not found");
    EXPECT_FALSE(sel.LRNMDEL);
    EXPECT_EQ(countLayouts(code, QStringLiteral("Elsewhere")), 1);
}

TEST_F(Dialogs, DeletePacksOnlyWhenNobodyElseHoldsTheFile)
{
    // Adds a second layout to delete while the file is held; before is the raw record count.
    addLayout(QStringLiteral("T401"), QStringLiteral("Second"));
    const int before = [] {
        tables::LAYOUTS f;
        const int n = f.RECCOUNT();
        f.CLOSE();
        return n;
    }();
    {
        // A designer keeps the file open meanwhile: the record is only hidden.
        tables::LAYOUTS held;
        layout::SELECTLAYOUT sel(nullptr, QStringLiteral("T401"), QString(), QStringLiteral("T40"),
                                 QStringLiteral("Second"));
        ASSERT_EQ(sel.LISTBOX1->currentItem()->text().trimmed(), u"Second");
        // The delete question is answered Ok by the fixture's default reply.
        sel.PUSHBUTTON3->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Delete selected card.");
        EXPECT_TRUE(sel.LRNMDEL);
        EXPECT_EQ(sel.LISTBOX1->count(), 1);
        EXPECT_EQ(countLayouts(QStringLiteral("T401"), QStringLiteral("Second")), 0);
        // The record is only hidden: countLayouts no longer finds it, yet the record count is
        // unchanged.
        EXPECT_EQ(held.RECCOUNT(), before);
        held.CLOSE();
    }
    // No name is given, so the remaining layout is current and is the one deleted.
    layout::SELECTLAYOUT sel(nullptr, QStringLiteral("T401"), QString(), QStringLiteral("T40"), QString());
    sel.PUSHBUTTON3->click();
    EXPECT_EQ(sel.LISTBOX1->count(), 0);
    // With the list empty, the accept and delete buttons are disabled.
    EXPECT_FALSE(sel.PUSHBUTTON1->isEnabled());
    EXPECT_FALSE(sel.PUSHBUTTON3->isEnabled());
    tables::LAYOUTS f;
    // Alone with the file, the pack removes both deleted records, the one hidden above and this
    // one, hence before - 2.
    EXPECT_EQ(f.RECCOUNT(), before - 2) << "alone with the file, the delete packs it";
    f.CLOSE();

    // PUSHBUTTON5 ends the dialog with result 1, format T401 and an empty name.
    sel.PUSHBUTTON5->click();
    EXPECT_EQ(sel.RESULT(), 1);
    EXPECT_EQ(sel.FID, u"T401");
    EXPECT_TRUE(sel.LDE.isEmpty());
}

TEST_F(Dialogs, NewestLayoutOfTheFamilyIsPreselected)
{
    // A T402 layout added here is preselected, along with its format, although the dialog was
    // opened for T401.
    addLayout(QStringLiteral("T402"), QStringLiteral("Upright newest"));
    layout::SELECTLAYOUT sel(nullptr, QStringLiteral("T401"), QString(), QStringLiteral("T40"), QString());
    // Opening the selection leaves dt.ntx in the data folder.
    EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("dt.ntx"))));
    EXPECT_EQ(sel.FID, u"T402") << "the newest layout's format, not the designer's own";
    ASSERT_NE(sel.LISTBOX1->currentItem(), nullptr);
    EXPECT_EQ(sel.LISTBOX1->currentItem()->text().trimmed(), u"Upright newest");

    // Another format of the list shows its own layouts.
    for (int i = 0; i < sel.LISTBOX2->count(); ++i)
        if (sel.LISTBOX2->item(i)->data(Qt::UserRole).toString().trimmed() == u"T401")
            sel.LISTBOX2->setCurrentRow(i);
    // Picking T401 in LISTBOX2, found by the code in its UserRole data, sets CFOR and refills
    // LISTBOX1 with that format's one layout.
    EXPECT_EQ(sel.CFOR, u"T401");
    ASSERT_EQ(sel.LISTBOX1->count(), 1);
    EXPECT_EQ(sel.LISTBOX1->item(0)->text().trimmed(), u"Sample raffle ticket");
}

TEST_F(Dialogs, CancelledDeleteKeepsTheLayout)
{
    // Every box, the delete question included, is answered Cancel.
    reply = gui::Reply::Cancel;
    layout::SELECTLAYOUT sel(nullptr, QStringLiteral("T401"), QString(), QStringLiteral("T40"), QString());
    sel.PUSHBUTTON3->click();
    EXPECT_FALSE(sel.LRNMDEL);
    EXPECT_EQ(countLayouts(QStringLiteral("T401"), QStringLiteral("Sample raffle ticket")), 1);
    // Closing with PUSHBUTTON4 gives result 0.
    sel.PUSHBUTTON4->click();
    EXPECT_EQ(sel.RESULT(), 0);
}


// A layout list that could not be read is not offered as if it held no
// layouts: the selection says why, once, and ends.
TEST_F(Dialogs, SelectionSaysOnceWhyTheLayoutFileWillNotOpenAndEnds)
{
    // Cutting layout.dbf to half its size leaves fewer records in the file than its header counts.
    QFile f(data.file(QStringLiteral("layout.dbf")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
    f.close();
    layout::SELECTLAYOUT sel(nullptr, QStringLiteral("T401"), QString(), QStringLiteral("T40"), QString());
    bool offered = false;
    // The runner would switch format and close, but it is never called, because SHOW ends before
    // the dialog is offered.
    gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
        offered = true;
        auto &s = static_cast<layout::SELECTLAYOUT &>(d);
        s.LISTBOX2->setCurrentRow(1); // another format: the file is tried again
        s.PUSHBUTTON5->click();
    });
    // SHOW returns 0 after exactly one box, whose text names the short file.
    EXPECT_EQ(sel.SHOW(), 0);
    EXPECT_FALSE(offered);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(u"shorter than its record count")) << boxes[0].text.toStdString();
}

TEST_F(Dialogs, NamesTheLayoutFileCannotHoldAreRefusedNamingTheCharacters)
{
    struct Case
    {
        QString typed;
        QString listed; // empty: the name is taken
    };
    // Each refused name lists its offending characters: each in quotes, a NUL as U+0000, and a
    // repeated character only once. The last name is accepted by both dialogs with no box.
    const Case cases[] = {
        {QString::fromUtf8("Театр"), QString::fromUtf8("\"Т\", \"е\", \"а\", \"т\", \"р\".")},
        {QStringLiteral("Gala") + QChar(0) + QStringLiteral("night"), QStringLiteral("U+0000")},
        {QString::fromUtf8("Party 🎉 🎉"), QString::fromUtf8("\"🎉\".")},
        {QString::fromUtf8("Café € Müller"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each name is tried in the save dialog and then in the rename dialog.
        for (const bool saving : {true, false}) {
            boxes.clear();
            // Owned through the common Dialog base; the button is found by object name because the
            // two dialog types differ.
            std::unique_ptr<gui::Dialog> dialog;
            QLineEdit *edit = nullptr;
            if (saving) {
                auto *s = new layout::SAVELAYOUT(nullptr, QString(), QString(), QStringLiteral("T401"));
                edit = s->SINGLELINEEDIT1;
                dialog.reset(s);
            } else {
                auto *r = new layout::RENAMELAYOUT(nullptr, QStringLiteral("Sample raffle ticket"), QStringLiteral("T401"));
                edit = r->SINGLELINEEDIT1;
                dialog.reset(r);
            }
            gui::ScopedDialogRunner runner([&](gui::Dialog &d) {
                edit->setText(c.typed);
                d.findChild<QPushButton *>(QStringLiteral("PUSHBUTTON1"))->click();
            });
            // Accepted names give 1 and refused ones 0.
            EXPECT_EQ(dialog->SHOW(), c.listed.isEmpty() ? 1 : 0) << (saving ? "save" : "rename");
            if (c.listed.isEmpty()) {
                EXPECT_TRUE(boxes.empty());
                continue;
            }
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, u"Name cannot be stored");
            EXPECT_TRUE(boxes[0].text.contains(c.listed)) << boxes[0].text.toStdString();
        }
    }
    // No record was stored with question marks in place of the refused characters.
    EXPECT_EQ(countLayouts(QStringLiteral("T401"), QStringLiteral("?????")), 0);
}

} // namespace

} // namespace dialogs_layout_test

namespace dialogs_layout_test {

// A layout is deleted while another copy's restore cut short waits in the
// folder. Found before the delete writes, the restore is finished first
// and the delete is made in the restored set. Finished by the other copy
// once the delete has begun to write, the pack refuses to put the old file
// over the restored one and the delete is made again in the restored set.
// Either way that set stays whole, the layouts only it has included. A
// journal that turns up once the delete has begun to write (its copy had
// lost the folder) is undone instead: the table is no longer as the
// restore found it, and the delete holds.
TEST_F(Dialogs, ALayoutDeletedAsARestoreIsFinishedIsDeletedInTheRestoredSet)
{
    // BeforeWrites plants the cut-short restore while the delete question is up.
    // FinishedAtFirstWrite plants it at the delete's first file call and has the other copy finish
    // it there. LeftAtFirstWrite plants it at that call and leaves it.
    enum class Moment { BeforeWrites, FinishedAtFirstWrite, LeftAtFirstWrite };
    struct Case
    {
        const char *what;
        Moment moment;
        bool restored;
        const char *told; // by this copy; nothing when the other finished it
    };
    const Case cases[] = {
        {"found before the delete writes", Moment::BeforeWrites, true,
         "A restore of the data files was cut short. It has now been completed."},
        {"finished as the delete writes", Moment::FinishedAtFirstWrite, true, nullptr},
        {"turned up as the delete writes", Moment::LeftAtFirstWrite, false,
         "A restore of the data files was cut short and could not be completed, so it has been undone: the data "
         "files are as they were before it.\n\nOther copies of Pellandrovick saved to the data files after it was "
         "begun (layout.dbf has changed since), so it was not carried out over what they saved."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pvtest::TempDataFolder folder{true};
        folder.enter();
        boxes.clear();
        // The folder is guarded for the case, and the scope guard clears the guard and both hooks
        // however the case ends, a failed ASSERT included.
        dbf::guardFolder(folder.path());
        QStringList told;
        const auto unguard = qScopeGuard([] {
            dbf::guardFolder(QString());
            dbf::setFaultHook({});
            dbf::setNoticeHook({});
        });
        // Notices from the data layer are collected here to compare with told.
        dbf::setNoticeHook([&](const QString &t) { told << t; });
        const QString code = QStringLiteral("T401"), name = QStringLiteral("Sample raffle ticket");
        // The backup is the current layout files plus one record that only the backup has, which
        // shows afterwards whether a restore was carried out.
        QTemporaryDir backup;
        for (const char *file : {"layout.dbf", "layout.dbt"})
            ASSERT_TRUE(QFile::copy(folder.file(file), QDir(backup.path()).filePath(file)));
        {
            dbf::DBSERVER t(dbf::FILESPEC(QDir(backup.path()).filePath("layout.dbf")), false, false);
            ASSERT_TRUE(t.APPEND());
            t.FIELDPUT("FOID", code);
            t.FIELDPUT("LODE", QStringLiteral("Only in the backup"));
            t.FIELDPUT("OT1", QString(700, u'r'));
            ASSERT_TRUE(t.CLOSE());
        }
        layout::SELECTLAYOUT sel(nullptr, code, QString(), QStringLiteral("T40"), name);
        ASSERT_EQ(sel.LISTBOX1->currentItem()->text().trimmed(), name);
        // Armed by the delete question: planted there, or at the first
        // write after it.
        bool armed = false, planted = false;
        // The first box, the delete question, arms the plant; in BeforeWrites the restore is
        // planted right there, before any write.
        gui::ScopedAnswerer answer([&](const gui::BoxRequest &r) {
            boxes.push_back(r);
            armed = boxes.size() == 1;
            if (armed && c.moment == Moment::BeforeWrites) {
                armed = false;
                pvtest::restoreLayoutsCutShort(folder.path(), backup.path());
                planted = true;
            }
            return gui::Reply::Ok;
        });
        // std::exchange makes this fire only on the first file call after arming. For
        // FinishedAtFirstWrite, the other copy's recovery finishes the journal inside that call.
        // No write is made to fail.
        dbf::setFaultHook([&](dbf::FileCall) {
            if (std::exchange(armed, false)) {
                pvtest::restoreLayoutsCutShort(folder.path(), backup.path());
                if (c.moment == Moment::FinishedAtFirstWrite)
                    EXPECT_EQ(dbf::recoverJournal(dbf::FileFolder(folder.path())).how, dbf::Recovery::Finished);
                planted = true;
            }
            return dbf::WriteFault::None;
        });
        sel.PUSHBUTTON3->click();
        // Unhooked from here on, so the checks' own file calls cannot plant anything.
        dbf::setFaultHook({});
        ASSERT_TRUE(planted);
        // Only the delete question is shown in every case; on failure the last box is printed.
        EXPECT_EQ(boxes.size(), 1u) << boxes.back().caption.toStdString() << ": " << boxes.back().text.toStdString();
        EXPECT_EQ(told, c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList{});
        // No journal is left behind, the deleted layout is gone, and the backup's own record is
        // present only where the restore held.
        EXPECT_FALSE(QFile::exists(folder.file("merge.jnl")));
        EXPECT_EQ(countLayouts(code, name), 0);
        EXPECT_EQ(countLayouts(code, QStringLiteral("Only in the backup")), c.restored ? 1 : 0);
        {
            // The final table must pass checkWhole with no message.
            dbf::DBSERVER t(dbf::FILESPEC(folder.file("layout.dbf")), true, true);
            t.setMemoLimit(tables::LAYOUTS::kMemoLimit);
            EXPECT_EQ(t.checkWhole(), QString());
        }
        // An independent reader, dbfread, must agree: the backup-only record is there exactly when
        // the restore held, and the deleted layout is absent.
        const QStringList independent = pvtest::readWithDbfread(folder.file("layout.dbf"), {"FOID", "LODE"});
        EXPECT_EQ(independent.contains(code + "/Only in the backup"), c.restored) << independent.join('\n').toStdString();
        EXPECT_FALSE(independent.contains(code + '/' + name)) << independent.join('\n').toStdString();
    }
}

} // namespace dialogs_layout_test
