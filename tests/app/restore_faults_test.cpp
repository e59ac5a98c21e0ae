// A failure or a crash at each file step of a restore, followed by a normal
// start: the data folder holds either every previous table or every restored
// one, each table with its own memo, and no scratch file.
#include "app/startup_merge.h"

#include <QScopeGuard>
#include "tools/backup.h"
#include "platform/dbf/folderlock.h"

#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace restore_faults_test {

using namespace mergefx;

namespace {

struct SimulatedCrash
{
};
enum class Fault { Fail, Crash, Kill };

struct Restore
{
    pvtest::TempDataFolder data;
    pvtest::TempDataFolder backup;
    Tables before, after;
    QStringList captions;
    pv::gui::ScopedAnswerer boxes{[this](const pv::gui::BoxRequest &r) {
        captions << r.caption;
        return pv::gui::Reply::Ok;
    }};
    pv::gui::ScopedDialogRunner dialogs{[](pv::gui::Dialog &d) { d.ENDDIALOG(1); }};
    pv::gui::ScopedFileAnswerer folders{[this](const pv::gui::FileDialogRequest &) { return backup.path(); }};

    Restore()
    {
        writeLayouts(data.path(), "layout", userLayouts());
        writeFormatsWithVersion(data.path(), userFormats());
        writeSeating(data.path(), "seating", userSeating());
        writeLayouts(backup.path(), "layout", deliveredLayouts());
        writeFormatsWithVersion(backup.path(), deliveredFormats());
        writeSeating(backup.path(), "seating", deliveredSeating());
        before = tablesIn(data.path());
        after = tablesIn(backup.path());
    }
    void run(const pv::dbf::FileStepHook &hook)
    {
        pv::tools::GETDATAFILES({nullptr, data.path(), false, hook});
    }
};

} // namespace

TEST(RestoreFaults, UndisturbedRestoreBringsBackEveryTable)
{
    Restore r;
    ASSERT_NE(r.before, r.after);
    QStringList steps;
    r.run([&](const QString &s) {
        steps << s;
        return true;
    });
    EXPECT_EQ(tablesIn(r.data.path()), r.after);
    EXPECT_EQ(r.captions.last(), QStringLiteral("Restore is complete"));
    EXPECT_FALSE(steps.isEmpty());
    for (const QString &f : filesIn(r.data.path()))
        EXPECT_TRUE(pv::tools::backupSet().contains(f)) << f.toStdString() << " left behind";
}

TEST(RestoreFaults, EveryStepCutShortLeavesWholeTables)
{
    QStringList steps;
    {
        Restore r;
        r.run([&](const QString &s) {
            steps << s;
            return true;
        });
    }
    ASSERT_GE(steps.size(), 8);
    for (Fault fault : {Fault::Fail, Fault::Crash, Fault::Kill}) {
        for (int k = 0; k < steps.size(); ++k) {
            const std::string where = std::string(fault == Fault::Fail ? "failure" : fault == Fault::Crash ? "crash" : "kill")
                                    + " at " + steps.at(k).toStdString();
            Restore r;
            int seen = 0;
            const pv::dbf::FileStepHook hook = [&](const QString &) {
                if (seen++ != k)
                    return true;
                if (fault == Fault::Kill)
                    ::_exit(0);
                if (fault == Fault::Crash)
                    throw SimulatedCrash{};
                return false;
            };
            if (fault == Fault::Kill) {
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    r.run(hook);
                    ::_exit(3);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), 0) << where;
            } else {
                try {
                    r.run(hook);
                    EXPECT_EQ(fault, Fault::Fail) << where;
                } catch (const SimulatedCrash &) {
                }
            }
            if (fault == Fault::Fail) {
                const Tables now = tablesIn(r.data.path());
                if (now != r.after)
                    EXPECT_EQ(r.captions.last(), QStringLiteral("WARNING!!!")) << where;
            }
            // The next start.
            EXPECT_TRUE(pv::app::runStartupMerge(r.data.path())) << where;
            const Tables now = tablesIn(r.data.path());
            EXPECT_TRUE(now == r.before || now == r.after) << where;
            for (const QString &f : filesIn(r.data.path()))
                EXPECT_TRUE(pv::tools::backupSet().contains(f)) << where << ": " << f.toStdString();
            EXPECT_FALSE(QFile::exists(at(r.data.path(), "merge.jnl"))) << where;
        }
    }
}

// A restore killed as it writes its journal (the write torn half way, as a
// power loss or a kill leaves it) has replaced nothing; the next start
// leaves the data folder as it was, with nothing of the restore in it, its
// half-written journal included.
TEST(RestoreFaults, AJournalCutShortAsItIsWrittenIsGoneAfterTheNextStart)
{
    Restore r;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool writing = false;
        pv::dbf::setFaultHook([&](pv::dbf::FileCall call) {
            return writing && call == pv::dbf::FileCall::Write ? pv::dbf::WriteFault::Torn : pv::dbf::WriteFault::None;
        });
        r.run([&](const QString &step) {
            writing = step == "write merge.jnl";
            return true;
        });
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the journal was not written";
    ASSERT_TRUE(QFile::exists(at(r.data.path(), "merge.jnl.new")));
    EXPECT_TRUE(pv::app::runStartupMerge(r.data.path()));
    EXPECT_EQ(tablesIn(r.data.path()), r.before);
    for (const QString &f : filesIn(r.data.path()))
        EXPECT_TRUE(pv::tools::backupSet().contains(f)) << f.toStdString() << " left behind";
}

// A restore whose own step fails goes on to a true end: tried once more,
// else undone, else left for whoever next takes the folder, and its message
// says which. An old copy that cannot be removed costs no "could not be
// completed", and is named by its own name.
TEST(RestoreFaults, AFailedStepIsFinishedOrUndoneAndTheMessageSaysWhich)
{
    struct Case
    {
        const char *what;
        std::function<bool(const QString &step, int seen)> fails;
        QString message;     // how the message begins
        QString names;       // what else it says
        bool restored;       // the data folder holds the backup's tables
        bool journalStays;
    };
    const Case cases[] = {
        {"a rename that fails once", [](const QString &s, int seen) { return s == "rename layout.dbt.new layout.dbt" && seen == 0; },
         "Restore is complete | Data files have been restored.", {}, true, false},
        {"a rename that keeps failing", [](const QString &s, int) { return s == "rename layout.dbt.new layout.dbt"; },
         "WARNING!!! | An error has occurred, restore could not be completed. It has been undone", {}, false, false},
        {"a rename and the copies that would undo it",
         [](const QString &s, int) {
             return s == "rename layout.dbt.new layout.dbt" || (s.startsWith("copy ") && s.contains(".prv "));
         },
         "WARNING!!! | An error has occurred, restore could not be completed. It could not be undone either", {},
         false, true},
        {"an old copy that cannot be removed", [](const QString &s, int) { return s == "erase layout.dbt.prv"; },
         "Restore is complete | Data files have been restored.", "layout.dbt.prv", true, true},
    };
    for (const Case &c : cases) {
        Restore r;
        QStringList said;
        pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &b) {
            said << b.caption + " | " + b.text;
            return pv::gui::Reply::Ok;
        });
        std::map<QString, int> seen;
        r.run([&](const QString &step) { return !c.fails(step, seen[step]++); });
        ASSERT_EQ(said.size(), 1) << c.what;
        EXPECT_TRUE(said[0].startsWith(c.message)) << c.what << ": " << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(c.names)) << c.what << ": " << said[0].toStdString();
        EXPECT_FALSE(said[0].contains("\n\nlayout.dbt: ")) << c.what << ": names the wrong file";
        EXPECT_EQ(QFile::exists(at(r.data.path(), "merge.jnl")), c.journalStays) << c.what;
        if (!c.journalStays || c.restored)
            EXPECT_EQ(tablesIn(r.data.path()), c.restored ? r.after : r.before) << c.what;
        if (c.journalStays && !c.restored) {
            // Half replaced: whoever takes the folder next finishes it, here
            // with renames that go through again, and is told so.
            {
                QStringList told;
                const auto clear = qScopeGuard([] {
                    pv::dbf::setNoticeHook({});
                    pv::dbf::guardFolder(QString());
                });
                pv::dbf::guardFolder(r.data.path());
                pv::dbf::setNoticeHook([&](const QString &t) { told << t; });
                pv::dbf::FolderHold hold;
                EXPECT_TRUE(hold.take(r.data.path())) << hold.error().toStdString();
                hold.release();
                ASSERT_EQ(told.size(), 1) << c.what;
                EXPECT_TRUE(told[0].startsWith("A restore of the data files was cut short. It has now been completed."))
                    << told[0].toStdString();
            }
            EXPECT_EQ(tablesIn(r.data.path()), r.after) << c.what;
        }
    }
}

} // namespace restore_faults_test
