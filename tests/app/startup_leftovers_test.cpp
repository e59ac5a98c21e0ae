// What a replace or a restore cut short leaves in the data folder goes at the
// next start, once no journal needs it; the user's own files and the files
// of a table someone has open stay.
#include "app/startup_merge.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/msgbox.h"
#include "seating/setupfiles.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/pipe.h"
#include "tests/support/tempdata.h"
#include "tests/support/unlisted.h"

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <gtest/gtest.h>

namespace startup_leftovers_test {

using namespace mergefx;

namespace {

void touch(const QString &path, const QByteArray &content = "left over")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

struct Leftover
{
    const char *name;
    bool goes;
};

const Leftover kLeftovers[] = {
    {"layout.dbf.~Ab12Cd", true},   // a pack or a new table cut short
    {"layout.dbt.~x9Y8z7", true},
    {"SEATING.DBF.~Qw3Er4", true},
    {"formats.dbf.prv", true},      // the old copies a restore keeps
    {"layout.dbt.prv", true},
    {"seating.dbf.new", true},      // a restore's staged copy
    {"LAYOUT.DBF.new", true},
    {"layout.dbt.pbk", true},       // an undo's put-back copies
    {"Formats.dbf.pbk", true},
    {"sysset.dbf.~Ab12Cd", true},   // the printer settings
    {"SEATLIST.DBF.~Qw3Er4", true}, // the seat list made anew
    {"seatsave.dbf.~Qw3Er4", true}, // the theater setup's copies
    {"seathold.dbf.~x9Y8z7", true},
    {"nustru.dbt.~Ab12Cd", true},   // the start-up merge's scratch
    {"temp.dbf.~Ab12Cd", true},
    {"nustru.dbf", true},           // merge scratch whose erasure failed
    {"nustru.dbt", true},
    {"lname.ntx", true},
    {"temp.dbf", true},
    {"nustru2.dbf", false},
    {"lname.ntx.bak", false},
    {"last5.ntx.tmp", true},        // an index cut short
    {"tseat.ntx.tmp", true},
    {"layout.dbf.backup", false},   // the user's own
    {"notes.txt.prv", false},
    {"picture.bmp.~Ab12Cd", false},
    {"customers.dbf.new", false},
    {"notes.dbt.prv", false},
    {"customers.dbf.pbk", false},
    {"layout.dbf.pbk.old", false},
    {"Budget.DBF.new", false},
    {"budget.dbf.~Ab12Cd", false},
    {"mylayout.dbf.new", false},
    {"layout.dbf.~Ab12", false},    // not one of ours: too short
    {"layout.dbf.tmp", false},
    {"layout.dbf.new.old", false},
    {"customers.ntx.tmp", false},
};

// The scratch tables a theater setup builds beside the seating table.
const char *const kSetupScratch[] = {"seatsave.pvscratch.dbf", "seathold.pvscratch.dbf", "seating.pvscratch.dbf"};

} // namespace

TEST(StartupLeftovers, ScratchOfAnInterruptedReplaceOrRestoreGoesAtTheNextStart)
{
    pvtest::TempDataFolder data;
    writeUser(data.path());
    for (const Leftover &l : kLeftovers)
        touch(at(data.path(), l.name));
    const Snapshot layouts = layoutsIn(data.path());
    EXPECT_TRUE(pv::app::runStartupMerge(data.path()));
    for (const Leftover &l : kLeftovers)
        EXPECT_EQ(QFile::exists(at(data.path(), l.name)), !l.goes) << l.name;
    EXPECT_EQ(layoutsIn(data.path()), layouts);
}

// A folder that can be entered but not listed (FUSE exFAT mounted with
// dmask=0444) hides what a run cut short left there: the start tries the
// names the program gives its copies, and takes nothing else. While anything
// stands under the journal's name, everything stays.
TEST(StartupLeftovers, CopiesLeftInAFolderThatCannotBeListedGoByTheirNames)
{
    const Leftover left[] = {
        {"layout.dbf.pbk", true}, {"layout.dbt.pbk", true},  {"formats.dbf.pbk", true},
        {"seating.dbf.pbk", true}, {"layout.dbt.new", true}, {"seating.dbf.prv", true},
        {"last5.ntx.tmp", true},  {"customers.dbf.pbk", false}, {"notes.txt.pbk", false},
        {"layout.dbf.pbk.old", false},
    };
    for (const bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "a journal stands" : "no journal");
        pvtest::TempDataFolder data;
        writeUser(data.path());
        for (const Leftover &l : left)
            touch(at(data.path(), l.name));
        if (journal)
            touch(at(data.path(), pv::dbf::kJournal), "damaged");
        const Snapshot layouts = layoutsIn(data.path());
        pvtest::UnlistedFolder unlisted(data.path());
        if (!unlisted.ok())
            GTEST_SKIP() << "no folder here that this test cannot list";

        const QByteArray said = unlisted.run([&] {
            QStringList texts;
            pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
                texts << r.text;
                return pv::gui::Reply::Ok;
            });
            pv::app::runStartupMerge(data.path());
            return texts.join('\n').toUtf8();
        });

        EXPECT_EQ(said.contains("damaged"), journal) << said.toStdString();
        for (const Leftover &l : left)
            EXPECT_EQ(QFile::exists(at(data.path(), l.name)), journal || !l.goes) << l.name;
        EXPECT_EQ(layoutsIn(data.path()), layouts);
    }
}

// A theater setup killed at any of its replacements leaves a scratch table;
// the next start removes it, unless a setup holds the seating table then.
TEST(StartupLeftovers, TheScratchOfATheaterSetupKilledMidwayGoesAtTheNextStart)
{
    struct Case
    {
        const char *killedAt; // the setup's step
        const char *left;     // the scratch table it leaves
    };
    const Case cases[] = {
        {"replace seatsave.dbf", "seatsave.pvscratch.dbf"},
        {"replace seathold.dbf", "seathold.pvscratch.dbf"},
        {"replace seating.dbf", "seating.pvscratch.dbf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.killedAt);
        pvtest::TempDataFolder data;
        writeUser(data.path());
        // The user's own tables that merely look like the setup's.
        touch(at(data.path(), "mine.pvscratch.dbf"));
        touch(at(data.path(), "customers.dbf.new"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pv::seating::SeatingSetupFiles files(data.path(), [&](const QString &step) {
                if (step == QLatin1String(c.killedAt))
                    ::_exit(0);
                return true;
            });
            files.writeCopy(pv::seating::kOpeningCopy);
            files.writeCopy(pv::seating::kSavedCopy);
            files.rollBackTo(pv::seating::kSavedCopy);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(QFile::exists(at(data.path(), c.left)));
        const Snapshot seating = seatingIn(data.path());

        {
            // Another copy's theater setup, which holds the seating table,
            // may still need it.
            DBSERVER running(FILESPEC(at(data.path(), "seating.dbf")), false, false);
            ASSERT_TRUE(running.STATUS().isEmpty()) << running.STATUS().toStdString();
            EXPECT_TRUE(pv::app::runStartupMerge(data.path()));
            EXPECT_TRUE(QFile::exists(at(data.path(), c.left)));
        }
        EXPECT_TRUE(pv::app::runStartupMerge(data.path()));
        for (const char *scratch : kSetupScratch)
            EXPECT_FALSE(QFile::exists(at(data.path(), scratch))) << scratch;
        for (const char *mine : {"mine.pvscratch.dbf", "customers.dbf.new"})
            EXPECT_TRUE(QFile::exists(at(data.path(), mine))) << mine;
        EXPECT_EQ(seatingIn(data.path()), seating);
    }
}

TEST(StartupLeftovers, ScratchStaysWhileAJournalNeedsItOrItsTableIsOpen)
{
    pvtest::TempDataFolder data;
    writeUser(data.path());
    // A restore cut short after its journal: the staged seating table waits
    // to be renamed in, the old one's copy to be erased.
    writeSeating(data.path(), "staged", deliveredSeating());
    const Snapshot restored = seatingIn(data.path(), "staged.dbf");
    ASSERT_TRUE(QFile::rename(at(data.path(), "staged.dbf"), at(data.path(), "seating.dbf.new")));
    ASSERT_TRUE(QFile::copy(at(data.path(), "seating.dbf"), at(data.path(), "seating.dbf.prv")));
    const pv::dbf::FileFolder folder(data.path());
    ASSERT_TRUE(pv::dbf::writeJournal(folder,
                                      {{pv::dbf::JournalOp::Rename, "seating.dbf.new", "seating.dbf"},
                                       {pv::dbf::JournalOp::Erase, "seating.dbf.prv"}},
                                      pv::dbf::JournalKind::Restore));
    touch(at(data.path(), "layout.dbf.~Ab12Cd"));

    // A start that can neither finish nor undo the journal leaves everything
    // as it is, and says so.
    QStringList said;
    pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
        said << r.text;
        return pv::gui::Reply::Ok;
    });
    pv::app::MergeOptions failing;
    failing.beforeStep = [](const QString &step) { return !step.startsWith("rename"); };
    EXPECT_TRUE(pv::app::runStartupMerge(data.path(), failing));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("can be neither completed nor undone")) << said[0].toStdString();
    for (const char *name : {"seating.dbf.new", "seating.dbf.prv", "layout.dbf.~Ab12Cd", "merge.jnl"})
        EXPECT_TRUE(QFile::exists(at(data.path(), name))) << name;

    // The next one finishes it; the layouts' scratch waits while another
    // server has the layouts open, as its pack may still be running.
    {
        DBSERVER open(FILESPEC(at(data.path(), "layout.dbf")), true, false);
        ASSERT_TRUE(open.STATUS().isEmpty());
        EXPECT_TRUE(pv::app::runStartupMerge(data.path()));
        EXPECT_TRUE(QFile::exists(at(data.path(), "layout.dbf.~Ab12Cd")));
    }
    EXPECT_EQ(seatingIn(data.path()), restored);
    for (const char *name : {"seating.dbf.new", "seating.dbf.prv", "merge.jnl"})
        EXPECT_FALSE(QFile::exists(at(data.path(), name))) << name;
    EXPECT_TRUE(pv::app::runStartupMerge(data.path()));
    EXPECT_FALSE(QFile::exists(at(data.path(), "layout.dbf.~Ab12Cd")));
}

// Another copy makes the seat list anew while this one starts: the new file
// it is writing looks like what a run cut short leaves, and no table holds
// it, but the start has nothing of its own to do and tidies nothing while
// another copy is at work.
TEST(StartupLeftovers, ANewFileAnotherCopyIsWritingStaysAtAStart)
{
    pvtest::TempDataFolder data;
    writeUser(data.path());
    const QString seatList = at(data.path(), "SEATLIST.DBF");
    pvtest::Pipe writing, go, made;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pv::dbf::guardFolder(data.path());
        bool first = true;
        pv::dbf::setWriteHook([&] {
            if (std::exchange(first, false)) {
                writing.send("w");
                go.receiveOne();
            }
            return true;
        });
        made.send(DBSERVER::CREATE(FILESPEC(seatList), {{"SECTION", 'C', 25, 0}}) ? "1" : "0");
        ::_exit(0);
    }
    ASSERT_EQ(writing.receiveOne(), 'w');
    const QStringList newFile = QDir(data.path()).entryList({"SEATLIST.DBF.*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(newFile.size(), 1);

    pv::dbf::guardFolder(data.path());
    EXPECT_TRUE(pv::app::runStartupMerge(data.path()));
    pv::dbf::guardFolder(QString());
    EXPECT_TRUE(QFile::exists(at(data.path(), newFile[0])));

    go.send("g");
    EXPECT_EQ(made.receiveOne(), '1') << "the other copy made its seat list";
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    DBSERVER list(FILESPEC(seatList), true, true);
    EXPECT_TRUE(list.STATUS().isEmpty()) << list.STATUS().toStdString();
}

TEST(StartupLeftovers, TheNewFileOfAPackKilledMidwayGoesAtTheNextStart)
{
    pvtest::TempDataFolder data;
    writeUser(data.path());
    const Snapshot layouts = layoutsIn(data.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DBSERVER t(FILESPEC(at(data.path(), "layout.dbf")), false, false);
        t.GOTOP();
        t.DELETE();
        t.COMMIT();
        pv::dbf::setWriteHook([] {
            ::_exit(0);
            return true;
        });
        t.PACK();
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList temp = QDir(data.path()).entryList({"layout.dbf.*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(temp.size(), 1) << "the pack was cut short after making its new file";

    EXPECT_TRUE(pv::app::runStartupMerge(data.path()));
    EXPECT_FALSE(QFile::exists(at(data.path(), temp[0]))) << temp[0].toStdString();
    // The table as it stood before the pack, less the record deleted then.
    const Snapshot now = layoutsIn(data.path());
    EXPECT_EQ(now.size(), layouts.size() - 1);
    for (auto it = now.begin(); it != now.end(); ++it)
        EXPECT_EQ(layouts.value(it.key()), it.value()) << it.key().toStdString();
}

} // namespace startup_leftovers_test
