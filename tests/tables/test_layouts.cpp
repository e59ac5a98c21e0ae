// Opening the layout file: default and read-only opens, binding by name,
// a missing file, and where a given file name sends the open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <random>

#include "platform/dbf/dbserver.h"
#include "platform/gui/msgbox.h"
#include "tables/layouts.h"
#include "tests/support/pipe.h"
#include "tests/support/tempdata.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/folderlock.h"

#include <QScopeGuard>

#include <sys/stat.h>
#include <sys/wait.h>
#include <functional>
#include <unistd.h>

namespace test_layouts {

using namespace pv::tables;
using pv::gui::BoxRequest;
using pv::gui::Reply;

namespace {

// Records every box and answers OK, so no test can block on one.
struct Boxes
{
    // Every request in the order it came, so a test can check caption, text and owner.
    std::vector<BoxRequest> asked;
    pv::gui::ScopedAnswerer answerer{[this](const BoxRequest &r) {
        asked.push_back(r);
        return Reply::Ok;
    }};
};

} // namespace

TEST(Layouts, OpensDeliveredFileSharedReadWriteOnFirstRecord)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    Boxes boxes;

    // An empty QVariant for the name, so the default file is opened.
    const QVariant noName;
    struct Case { const char *what; QVariant shared, readOnly; };
    // Flags that are not booleans are treated as absent, so every case expects the same shared
    // read-write open.
    const Case cases[] = {
        {"no arguments", {}, {}},
        {"shared TRUE, read-only FALSE", true, false},
        {"flags of another type are ignored", 1, QStringLiteral("yes")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LAYOUTS layouts(noName, c.shared, c.readOnly, 42);
        ASSERT_TRUE(layouts.STATUS().isEmpty()) << qPrintable(layouts.STATUS());
        EXPECT_TRUE(layouts.isShared());
        EXPECT_FALSE(layouts.isReadOnly());
        EXPECT_EQ(layouts.boundCount(), 92);
        EXPECT_EQ(layouts.RECNO(), 1);
        EXPECT_EQ(layouts.CNAME(), "LAYOUT.DBF");
        EXPECT_EQ(layouts.CDBFPATH(), "");
        EXPECT_EQ(layouts.XDRIVER().toString(), "DBFNTX");
        EXPECT_EQ(layouts.hyperLabel().caption, "Layouts");
        EXPECT_FALSE(layouts.LODE().toString().trimmed().isEmpty());
        // LODE is 40 wide and comes back with its trailing blanks.
        EXPECT_EQ(layouts.LODE().toString().size(), 40); // padded to its width
        // Closed in each round so that the next case opens the table afresh.
        layouts.CLOSE();
    }
    EXPECT_TRUE(boxes.asked.empty());
}

TEST(Layouts, SharedReadOnlyRefusesWrites)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    Boxes boxes;
    QString before;
    {
        LAYOUTS layouts(QVariant(), true, true);
        ASSERT_TRUE(layouts.STATUS().isEmpty());
        EXPECT_TRUE(layouts.isShared());
        EXPECT_TRUE(layouts.LREADONLYMODE());
        EXPECT_TRUE(layouts.isReadOnly());
        before = layouts.LODE().toString();
        // A refused write gives an invalid QVariant instead of the stored value.
        EXPECT_FALSE(layouts.LODE(QStringLiteral("Changed")).isValid());
        EXPECT_FALSE(layouts.OB(3, QString(80, QLatin1Char('X'))).isValid());
        layouts.CLOSE();
    }
    // A fresh default open shows LODE as it was, so neither refused write reached the file.
    LAYOUTS again;
    EXPECT_EQ(again.LODE().toString(), before);
}

TEST(Layouts, WritesGoThroughTheAccessors)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    Boxes boxes;
    {
        LAYOUTS layouts;
        ASSERT_TRUE(layouts.STATUS().isEmpty());
        EXPECT_EQ(layouts.LODE(QStringLiteral("Renamed")).toString().trimmed(), "Renamed");
        // The slot number picks the OT field, here OT42, whose text is kept in the memo file.
        layouts.OT(42, QStringLiteral("a long slot text that the memo file keeps"));
        layouts.DSTAMP(QStringLiteral("20260307"));
        layouts.CLOSE();
    }
    // Reopened, so the values are read back from disk and not from the first object.
    LAYOUTS layouts;
    EXPECT_EQ(layouts.LODE().toString().trimmed(), "Renamed");
    EXPECT_EQ(layouts.OT42().toString(), "a long slot text that the memo file keeps");
    EXPECT_EQ(layouts.DSTAMP().toString(), "20260307");
    // Slots run from 1 to 42; 0 and 43 give an invalid value.
    EXPECT_FALSE(layouts.OB(0).isValid());
    EXPECT_FALSE(layouts.OB(43).isValid());
    EXPECT_TRUE(boxes.asked.empty());
}

TEST(Layouts, ColumnsInAnyOrderBindByName)
{
    pvtest::TempDataFolder data;
    data.enter();
    std::vector<pv::dbf::FieldDef> shuffled = LAYOUTS::fieldDefs();
    // A fixed seed keeps the column order the same on every run.
    std::mt19937 rng(7);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    ASSERT_TRUE(pv::dbf::DBSERVER::CREATE(pv::dbf::FILESPEC(data.file("layout.dbf")), shuffled));
    // Built to the 80-character width of an OB field: 42 + 9 + 10 + 10 + 9.
    const QString ob5 = QStringLiteral("10-1370000Arial").leftJustified(42) + "000000000" + "0004000050"
                        + "0005000050" + "CLA00000N";
    {
        pv::dbf::DBSERVER raw(pv::dbf::FILESPEC(data.file("layout.dbf")), false, false);
        ASSERT_TRUE(raw.STATUS().isEmpty());
        // Makes sure the shuffle moved LODE out of the first column, so binding by position would
        // fail this test.
        ASSERT_NE(raw.FIELDPOS("LODE"), 1);
        raw.APPEND();
        raw.FIELDPUT("LODE", "Shuffled");
        raw.FIELDPUT("FOID", "T401");
        raw.FIELDPUT("OB5", ob5);
        raw.FIELDPUT("OT7", "seven");
        raw.FIELDPUT("MSIZ", 1.5);
        raw.CLOSE();
    }
    Boxes boxes;
    LAYOUTS layouts;
    ASSERT_TRUE(layouts.STATUS().isEmpty());
    EXPECT_EQ(layouts.boundCount(), 92);
    EXPECT_EQ(layouts.LODE().toString().trimmed(), "Shuffled");
    EXPECT_EQ(layouts.FOID().toString(), "T401");
    EXPECT_EQ(layouts.OB5().toString(), ob5);
    EXPECT_EQ(layouts.OB(5).toString(), ob5);
    EXPECT_EQ(layouts.OT7().toString(), "seven");
    EXPECT_DOUBLE_EQ(layouts.MSIZ().toDouble(), 1.5);
    // An unwritten character field reads as 80 blanks.
    EXPECT_EQ(layouts.OB4().toString(), QString(80, QLatin1Char(' ')));
    EXPECT_TRUE(boxes.asked.empty());
}

TEST(Layouts, MissingFileWarnsThenFailsToOpen)
{
    pvtest::TempDataFolder data;
    data.enter();
    Boxes boxes;
    LAYOUTS layouts;
    // Exactly one box, with no owner window.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].owner, nullptr);
    EXPECT_EQ(boxes.asked[0].caption, "Invalid network path");
    EXPECT_EQ(boxes.asked[0].text, "No data files could be found, local data files will be used.");
    EXPECT_FALSE(layouts.STATUS().isEmpty());
    EXPECT_EQ(layouts.boundCount(), 0);
    EXPECT_FALSE(layouts.LODE().isValid());
    EXPECT_FALSE(layouts.LODE(QStringLiteral("x")).isValid());
    // The failed open creates the file under neither case of its name.
    EXPECT_FALSE(QFile::exists(data.file("LAYOUT.DBF")));
    EXPECT_FALSE(QFile::exists(data.file("layout.dbf")));

    // Every creation asks again.
    LAYOUTS second(QVariant(), true, true);
    EXPECT_EQ(boxes.asked.size(), 2u);
}

// Another copy has the folder alone and the layout file set aside, as its
// start-up merge does for a moment: the open waits for it, saying so, and
// opens the table once it is back; when the other copy keeps on past the
// wait, it says that another copy is at work, never that no data files
// could be found.
TEST(Layouts, ATableSetAsideByAnotherCopysMergeIsWaitedForNotTakenForMissing)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    // The temporary folder is guarded for this test; the scope guard clears that setting however
    // the test ends.
    pv::dbf::guardFolder(data.path());
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    // In the first round the other copy puts the files back while the open waits; in the second it
    // keeps them aside past the wait.
    for (const bool back : {true, false}) {
        pvtest::Pipe held, go;
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            pv::dbf::guardFolder(data.path());
            pv::dbf::FolderHold hold;
            // Takes the hold without waiting, then moves both layout files to the .olf and .olt
            // names. The parent learns from held whether all three steps worked.
            const bool aside = hold.take(data.path(), 0) && QFile::rename("layout.dbf", "layout.olf")
                               && QFile::rename("layout.dbt", "layout.olt");
            held.send(aside ? "1" : "0");
            // Waits for the parent's go before putting the files back, so the open finds them set
            // aside.
            go.receiveOne();
            QFile::rename("layout.olf", "layout.dbf");
            QFile::rename("layout.olt", "layout.dbt");
            ::_exit(0);
        }
        // Sends go and reaps the child at the end of each round, also when an ASSERT leaves early,
        // so no child is left blocked on the pipe.
        const auto release = qScopeGuard([&] {
            go.send("g");
            ::waitpid(other, nullptr, 0);
        });
        // The round stops if the child could not set the files aside; the release guard still lets
        // the child go.
        ASSERT_EQ(held.receiveOne(), '1');
        QStringList waited;
        // Records each wait notice. In the first round the first non-empty notice releases the
        // child, so the files come back during the wait.
        const pv::dbf::WaitHook shown = pv::dbf::setWaitHook([&](const QString &what) {
            waited << what;
            if (back && !what.isEmpty())
                go.send("g");
        });
        // In the second round go is sent only by the release guard, so the 300 ms wait ends with
        // the child still holding the folder.
        pv::dbf::io::setActionWaitMs(back ? 0 : 300);
        Boxes boxes;
        {
            LAYOUTS layouts;
            // The open succeeds only in the round where the files came back during the wait.
            EXPECT_EQ(layouts.STATUS().isEmpty(), back) << layouts.STATUS().toStdString();
        }
        // Put back before any check, so a failing check leaves later tests with the normal wait
        // length and hook.
        pv::dbf::io::setActionWaitMs(0);
        pv::dbf::setWaitHook(shown);
        EXPECT_FALSE(waited.isEmpty()) << "the open did not wait for the other copy";
        if (back) {
            EXPECT_TRUE(boxes.asked.empty()) << boxes.asked.front().text.toStdString();
        } else {
            // In the second round the first box must say that another copy is at work, not that
            // files are missing.
            ASSERT_FALSE(boxes.asked.empty());
            EXPECT_EQ(boxes.asked[0].caption, "Data files in use");
            EXPECT_EQ(boxes.asked[0].text, "The data files are being restored, updated or backed up by another copy "
                                           "of Pellandrovick; try again when it has finished.");
        }
    }
}

// The same with the lock file removed meanwhile, so that nothing waits: the
// table staged under a restore's or a merge's name, which only one at work
// leaves, still says that another copy is at work, never that no data files
// could be found.
TEST(Layouts, ATableSetAsideWhileTheLockFileIsGoneSaysAnotherCopyIsUpdating)
{
    // One set-aside name: the table staged as layout.dbf.new.
    for (const char *aside : {"layout.dbf.new"}) {
        SCOPED_TRACE(aside);
        pvtest::TempDataFolder data(true);
        data.enter();
        pv::dbf::guardFolder(data.path());
        const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
        pvtest::Pipe held, go;
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            pv::dbf::guardFolder(data.path());
            pv::dbf::FolderHold hold;
            // Sets the table aside and removes the lock file while holding the folder, so the open
            // finds no lock to wait on and only the staged name to go by.
            const bool ok = hold.take(data.path(), 0) && QFile::rename("layout.dbf", QString::fromLatin1(aside))
                            && QFile::remove(pv::dbf::kFolderLockFile);
            held.send(ok ? "1" : "0");
            // Stays alive until the parent has run its open.
            go.receiveOne();
            ::_exit(0);
        }
        const auto release = qScopeGuard([&] {
            go.send("g");
            ::waitpid(other, nullptr, 0);
        });
        ASSERT_EQ(held.receiveOne(), '1');
        Boxes boxes;
        {
            LAYOUTS layouts;
            EXPECT_FALSE(layouts.STATUS().isEmpty());
        }
        // Any box counts, but the first must be the one about another copy at work.
        ASSERT_FALSE(boxes.asked.empty());
        EXPECT_EQ(boxes.asked[0].caption, "Data files in use");
        EXPECT_EQ(boxes.asked[0].text,
                  "Another copy of Pellandrovick is updating the data files; try again when it has finished.");
        for (const BoxRequest &r : boxes.asked)
            EXPECT_NE(r.caption, "Invalid network path") << r.text.toStdString();
    }
}

// The layout file or its memo gone (moved away by the user, or lost) beside
// the copies every merge keeps: with no other copy at work, as the folder's
// lock tells, every open says which file is missing and how the copies can
// take its place, and renames nothing. Another copy holding the folder is
// still told as at work (see above).
TEST(Layouts, AMissingLayoutFileBesideAMergesCopiesSaysWhatIsMissingAndHowToUseThem)
{
    struct Case
    {
        const char *removed, *missing, *what, *left;
    };
    // When both files are gone the table is reported, and layout.dbt is named as the file to move
    // out if it is still there.
    const Case cases[] = {
        {"layout.dbf", "layout.dbf", "the file that holds your layouts", "layout.dbt"},
        {"layout.dbt", "layout.dbt", "the memo file that holds the texts of your layouts", "layout.dbf"},
        {"both", "layout.dbf", "the file that holds your layouts", "layout.dbt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.removed);
        pvtest::TempDataFolder data(true);
        data.enter();
        pv::dbf::guardFolder(data.path());
        const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
        // The copies are made before anything is removed, as a merge leaves them.
        ASSERT_TRUE(QFile::copy("layout.dbf", "layout.olf"));
        ASSERT_TRUE(QFile::copy("layout.dbt", "layout.olt"));
        for (const char *name : {"layout.dbf", "layout.dbt"})
            if (QByteArray(c.removed) == name || QByteArray(c.removed) == "both")
                ASSERT_TRUE(QFile::remove(QString::fromLatin1(name)));
        { const pv::dbf::FolderShare opened(data.file("layout.olf")); } // makes the lock file
        const auto listing = [&] {
            // Hidden and system files are listed too, so a rename of any file, the lock file
            // included, changes the listing.
            return QDir(data.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).join(u' ').toStdString();
        };
        const std::string before = listing();
        Boxes boxes;
        {
            LAYOUTS layouts;
            EXPECT_FALSE(layouts.STATUS().isEmpty());
        }
        ASSERT_EQ(boxes.asked.size(), 1u) << (boxes.asked.empty() ? "" : boxes.asked.back().text.toStdString());
        EXPECT_EQ(boxes.asked[0].owner, nullptr);
        EXPECT_EQ(boxes.asked[0].caption, "Data files");
        EXPECT_EQ(boxes.asked[0].text.toStdString(),
                  (QStringLiteral("%1, %2, is missing from the data folder, so your layouts cannot be opened or "
                                  "saved.\n\nlayout.olf and layout.olt hold your layouts as they were before the "
                                  "last merge of delivered updates; layouts saved since then are not in them. If you "
                                  "moved %1 away, put it back. To use the layouts as they were instead: close "
                                  "Pellandrovick, move %3 out of the data folder if it is still there, then rename "
                                  "layout.olf to layout.dbf and layout.olt to layout.dbt. Pellandrovick renames none "
                                  "of these files itself.")
                       .arg(QString::fromLatin1(c.missing), QString::fromLatin1(c.what), QString::fromLatin1(c.left)))
                      .toStdString());
        EXPECT_EQ(listing(), before) << "something was renamed";

        // Followed, the advice opens the layouts as they were.
        QFile::remove("layout.dbf");
        QFile::remove("layout.dbt");
        ASSERT_TRUE(QFile::rename("layout.olf", "layout.dbf"));
        ASSERT_TRUE(QFile::rename("layout.olt", "layout.dbt"));
        boxes.asked.clear();
        LAYOUTS restored;
        EXPECT_TRUE(restored.STATUS().isEmpty()) << restored.STATUS().toStdString();
        EXPECT_TRUE(boxes.asked.empty());
    }
    // A memo that is there but no plain file is named for what it is.
    {
        pvtest::TempDataFolder data(true);
        data.enter();
        ASSERT_TRUE(QFile::copy("layout.dbf", "layout.olf"));
        ASSERT_TRUE(QFile::copy("layout.dbt", "layout.olt"));
        ASSERT_TRUE(QFile::remove("layout.dbt"));
        // A FIFO in the memo's place, so the memo exists but is no plain file.
        ASSERT_EQ(::mkfifo("layout.dbt", 0644), 0);
        Boxes boxes;
        {
            LAYOUTS layouts;
            EXPECT_FALSE(layouts.STATUS().isEmpty());
        }
        ASSERT_FALSE(boxes.asked.empty());
        EXPECT_EQ(boxes.asked[0].caption, "Data files");
        EXPECT_TRUE(boxes.asked[0].text.startsWith("layout.dbt is a named pipe, not a plain file"))
            << boxes.asked[0].text.toStdString();
    }
    // Without the copies, a missing table is told as before, and a missing
    // memo is left to the open to report.
    pvtest::TempDataFolder data(true);
    data.enter();
    // Only layout.olf is made, so without layout.olt there is no full pair of copies to point to.
    ASSERT_TRUE(QFile::copy("layout.dbf", "layout.olf"));
    ASSERT_TRUE(QFile::remove("layout.dbt"));
    Boxes boxes;
    {
        LAYOUTS layouts;
        EXPECT_FALSE(layouts.STATUS().isEmpty());
    }
    // The missing memo shows no box; only the failed STATUS reports it.
    EXPECT_TRUE(boxes.asked.empty()) << boxes.asked.front().text.toStdString();
    ASSERT_TRUE(QFile::remove("layout.dbf"));
    {
        LAYOUTS layouts;
        EXPECT_FALSE(layouts.STATUS().isEmpty());
    }
    // The count includes the first open, which showed no box.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].caption, "Invalid network path");
}

// A layout file that is there but no plain file (a pipe, a link whose file
// is gone) is named for what it is, never taken for missing data files.
TEST(Layouts, ALayoutFileThatIsNoPlainFileIsNamedNotTakenForMissing)
{
    struct Case
    {
        const char *name;
        // Puts the odd file at the given path and says whether that worked.
        std::function<bool(const QByteArray &)> plant;
        const char *told;
    };
    const Case cases[] = {
        {"a named pipe", [](const QByteArray &at) { return ::mkfifo(at.constData(), 0644) == 0; },
         "layout.dbf is a named pipe, not a plain file: Pellandrovick opens only plain files and leaves this one as "
         "it is."},
        {"a link to nothing", [](const QByteArray &at) { return ::symlink("/nonexistent/layout.dbf", at.constData()) == 0; },
         "layout.dbf is a symbolic link: Pellandrovick opens only the file itself. Replace the link with the file it "
         "points to."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::TempDataFolder data(true);
        data.enter();
        // Encoded before the removal, since the planted file takes the same path.
        const QByteArray table = QFile::encodeName(data.file("layout.dbf"));
        ASSERT_TRUE(QFile::remove(data.file("layout.dbf")));
        ASSERT_TRUE(c.plant(table));
        Boxes boxes;
        {
            LAYOUTS layouts;
            EXPECT_FALSE(layouts.STATUS().isEmpty());
        }
        ASSERT_FALSE(boxes.asked.empty());
        EXPECT_EQ(boxes.asked[0].caption, "Data files");
        EXPECT_EQ(boxes.asked[0].text, c.told);
        for (const BoxRequest &r : boxes.asked)
            EXPECT_NE(r.caption, "Invalid network path") << r.text.toStdString();
    }
}

TEST(Layouts, GivenFileNameSetsFolderAndName)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    Boxes boxes;
    struct Case { const char *given; QString path; QString name; };
    const Case cases[] = {
        {"D:\\DATA\\OLD.DBF", "D:\\DATA\\", "OLD.DBF"},
        {"\\\\server\\share\\x.dbf", "\\\\server\\share\\", "x.dbf"},
        {"\\nowhere\\sub\\", "\\nowhere\\sub\\", "LAYOUT.DBF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        LAYOUTS layouts(QString::fromLatin1(c.given));
        EXPECT_EQ(layouts.CDBFPATH(), c.path);
        EXPECT_EQ(layouts.CNAME(), c.name);
        // None of these folders exists, so each open fails and binds nothing.
        EXPECT_FALSE(layouts.STATUS().isEmpty()); // none of these exists
        EXPECT_EQ(layouts.boundCount(), 0);
    }

    // A bare name is completed with the current folder and opens there.
    LAYOUTS bare(QStringLiteral("layout.dbf"));
    EXPECT_TRUE(bare.STATUS().isEmpty()) << qPrintable(bare.STATUS());
    EXPECT_EQ(bare.CNAME(), "layout.dbf");
    // The folder becomes a backslash, CurDir() and a backslash.
    EXPECT_EQ(bare.CDBFPATH(), QStringLiteral("\\") + pv::dbf::CurDir() + QStringLiteral("\\"));
    EXPECT_EQ(bare.boundCount(), 92);
    EXPECT_TRUE(boxes.asked.empty());
}

TEST(Layouts, NetPathIsEmptyAndPointsAtTheDataFolder)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    Boxes boxes;
    // Both the NETPATH value and _GETNETPATH are empty, and neither shows a box.
    EXPECT_TRUE(NETPATH.isEmpty());
    EXPECT_EQ(_GETNETPATH(), "");
    EXPECT_TRUE(boxes.asked.empty());
}

TEST(Layouts, ADescribedColumnMissingFromTheFileStaysUnbound)
{
    pvtest::TempDataFolder data;
    data.enter();
    std::vector<pv::dbf::FieldDef> fields = LAYOUTS::fieldDefs();
    // Two described fields are left out of the created file.
    std::erase_if(fields, [](const pv::dbf::FieldDef &f) { return f.name == "MSIZ" || f.name == "OB42"; });
    ASSERT_TRUE(pv::dbf::DBSERVER::CREATE(pv::dbf::FILESPEC(data.file("layout.dbf")), fields));
    {
        pv::dbf::DBSERVER raw(pv::dbf::FILESPEC(data.file("layout.dbf")), false, false);
        raw.APPEND();
        raw.FIELDPUT("LODE", "Short");
        raw.CLOSE();
    }
    Boxes boxes;
    LAYOUTS layouts;
    ASSERT_TRUE(layouts.STATUS().isEmpty());
    // 92 described fields less the two that are absent.
    EXPECT_EQ(layouts.boundCount(), 90);
    EXPECT_FALSE(layouts.MSIZ().isValid());
    // Writing to an unbound field gives an invalid value.
    EXPECT_FALSE(layouts.OB42(QString(80, QLatin1Char('X'))).isValid());
    EXPECT_EQ(layouts.LODE().toString().trimmed(), "Short");
    // TSTAMP is still in the file, so its write succeeds.
    EXPECT_TRUE(layouts.TSTAMP(QStringLiteral("21:05:03")).isValid());
}

} // namespace test_layouts
