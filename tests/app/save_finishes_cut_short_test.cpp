// A copy saves a layout while the data folder holds the journal of another
// copy's start-up merge or restore that was cut short: the save finishes it
// first, and writes into the set that is then in place, never into a file
// the replacement took away. A fault at any call of the save (a kill, a
// file step that fails once, a write or a sync that fails once as a failing
// or a full disk does) loses neither the save it was told was made nor the
// delivered layouts, and what it is told is what happened.
#include "tests/app/two_copies_fixture.h"

#include "app/startup_merge.h"
#include "platform/dbf/filejournal.h"
#include "tests/support/restorecutshort.h"

namespace save_finishes_cut_short_test {

using namespace twofx;

namespace {

const QString kSaved = QStringLiteral("Saved while the merge is finished");
const QString kCompleted = QStringLiteral("It has now been completed.");
const QString kUndone = QStringLiteral("so it has been undone");

enum class Fault { None, Kill, Fail, NoSpace };

struct Call
{
    bool step; // a file step; otherwise a write or a sync of the engine
    QString what;
};

// What the saving copy was told: whether the layout was saved, and every
// notice of a replacement finished or undone.
struct Told
{
    bool ended = false; // not killed
    bool saved = false;
    QStringList notices;
    std::vector<Call> calls;
};

struct SaveFinishesCutShort : TwoCopies
{
    void restoreCutShort() { pvtest::restoreLayoutsCutShort(data.path(), other.path()); }

    // The save in a process of its own, with the fault at call k.
    Told saveWith(Fault fault, int k)
    {
        Pipe report;
        const pid_t child = ::fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            QStringList lines;
            int n = 0;
            dbf::setFolderStepHook([&](const QString &step) {
                lines << "step " + step;
                if (n++ != k)
                    return true;
                if (fault == Fault::Kill)
                    ::_exit(0);
                return false;
            });
            dbf::setFaultHook([&](dbf::FileCall call) {
                lines << (call == dbf::FileCall::Write ? "write" : "sync");
                if (n++ != k)
                    return dbf::WriteFault::None;
                return fault == Fault::Kill   ? dbf::WriteFault::Torn
                       : fault == Fault::Fail ? dbf::WriteFault::IoError
                                              : dbf::WriteFault::NoSpace;
            });
            QStringList notices;
            dbf::setNoticeHook([&](const QString &text) { notices << text; });
            const bool saved = save(kSaved, "saved", 300);
            report.send((saved ? "s" : "f") + notices.join('\x1e').toUtf8() + '\x1d'
                        + lines.join('\x1e').toUtf8());
            ::_exit(0);
        }
        const QString said = QString::fromUtf8(report.receiveAll());
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        Told told;
        if (said.isEmpty())
            return told;
        told.ended = true;
        told.saved = said.startsWith('s');
        const QStringList parts = said.mid(1).split('\x1d');
        told.notices = parts.value(0).split('\x1e', Qt::SkipEmptyParts);
        for (const QString &line : parts.value(1).split('\x1e', Qt::SkipEmptyParts))
            told.calls.push_back({line.startsWith("step "), line.startsWith("step ") ? line.mid(5) : line});
        return told;
    }
};

TEST_F(SaveFinishesCutShort, AFaultAtAnyCallLosesNothingAndTheCopyIsToldWhatHappened)
{
    ASSERT_TRUE(save("Before the update", "before", 300));
    const Layouts before = wholeLayouts(data.path(), "before");
    const Layouts merged = deliverUpdate(data.path(), before);
    {
        const pid_t cut = ::fork();
        ASSERT_GE(cut, 0);
        if (cut == 0) {
            app::MergeOptions options;
            options.beforeStep = [](const QString &step) {
                if (step == "rename temp.dbt layout.dbt")
                    ::_exit(0);
                return true;
            };
            app::runStartupMerge(data.path(), options);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(cut, &status, 0), cut);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the merge was not cut short";
    }
    ASSERT_TRUE(QFile::exists(dataFile("merge.jnl")));
    const auto cutShort = folderBytes(data.path());

    const Told undisturbed = saveWith(Fault::None, -1);
    ASSERT_TRUE(undisturbed.saved);
    ASSERT_EQ(undisturbed.notices, QStringList{"A merge of delivered updates into the data files was cut short. "
                                               + kCompleted});
    Layouts mergedAndSaved = merged;
    mergedAndSaved[kCode + '/' + kSaved] = slotTexts(values("saved", 300));
    EXPECT_TRUE(wholeLayouts(data.path(), "undisturbed") == mergedAndSaved);

    LayoutSnapshots snapshots;
    for (size_t k = 0; k < undisturbed.calls.size(); ++k) {
        const Call &call = undisturbed.calls[k];
        const std::vector<Fault> faults = call.step ? std::vector<Fault>{Fault::Kill, Fault::Fail}
                                                    : std::vector<Fault>{Fault::Kill, Fault::Fail, Fault::NoSpace};
        for (const Fault fault : faults) {
            const std::string at = std::string(fault == Fault::Kill ? "killed at " : fault == Fault::Fail ? "failing at "
                                                                                                           : "disk full at ")
                                   + call.what.toStdString() + " (call " + std::to_string(k) + ")";
            putBack(data.path(), cutShort);
            const Told told = saveWith(fault, int(k));
            EXPECT_EQ(told.ended, fault != Fault::Kill) << at;

            // One notice, and a true one: the delivered layout is in the
            // tables once the merge is said to be completed, and waits for
            // the next start once it is said to be undone.
            EXPECT_LE(told.notices.size(), 1) << at << ": " << told.notices.join("\n").toStdString();
            const QString notice = told.notices.value(0);
            const bool completed = notice.contains(kCompleted), undone = notice.contains(kUndone);
            EXPECT_TRUE(notice.isEmpty() || completed || undone) << at << ": " << notice.toStdString();
            if (undone)
                EXPECT_TRUE(QFile::exists(dataFile("xlayout.dbf")) && QFile::exists(dataFile("xlayout.dbt"))) << at;
            Layouts toldSet = completed ? merged : before;
            if (told.saved)
                toldSet[kCode + '/' + kSaved] = mergedAndSaved.at(kCode + '/' + kSaved);
            if (completed || undone)
                snapshots.take(data.path(), at + ", as the save left it", {toldSet});

            // The next start: the merge is done, the save there if it was
            // told so, and nothing of the merge's files is left.
            texts.clear();
            EXPECT_TRUE(app::runStartupMerge(data.path())) << at;
            EXPECT_TRUE(texts.isEmpty()) << at << ": " << texts.join('\n').toStdString();
            for (const char *name : {"merge.jnl", "merge.jnl.new", "xlayout.dbf", "xlayout.dbt", "temp.dbf", "temp.dbt"})
                EXPECT_FALSE(QFile::exists(dataFile(name))) << at << ": " << name << " is left";
            std::vector<Layouts> after{told.saved ? mergedAndSaved : merged};
            if (!told.ended)
                after.push_back(mergedAndSaved); // killed once the record was in
            snapshots.take(data.path(), at + ", at the next start", after);
        }
    }
    snapshots.judge();
}

// Another copy holds the layout file's append lock while a save of a new
// layout waits for it with the file open; meanwhile a restore cut short
// turns up in the folder. The save's write finishes the restore, which puts
// new files in place of the open ones: the record goes into the restored
// table, looked up there anew.
TEST_F(SaveFinishesCutShort, ASaveWhoseTableTheRestoreItFinishesReplacesLandsInTheRestoredSet)
{
    Layouts expected = prepareBackup();

    Pipe held, go;
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        tables::LAYOUTS t;
        held.send(t.LOCKAPPEND() ? "1" : "0");
        go.receiveOne();
        t.UNLOCKAPPEND();
        t.CLOSE();
        ::_exit(0);
    }
    ASSERT_EQ(held.receiveOne(), '1');
    bool planted = false;
    const dbf::WaitHook shown = dbf::setWaitHook([&](const QString &what) {
        if (what.isEmpty() || planted)
            return;
        planted = true;
        restoreCutShort();
        go.send("g");
    });
    QStringList told;
    dbf::setNoticeHook([&](const QString &text) { told << text; });
    const QString name = QStringLiteral("Saved as the restore is finished");
    EXPECT_TRUE(save(name, "late", 300));
    dbf::setNoticeHook({});
    dbf::setWaitHook(shown);
    go.send("g"); // in case it was not waited for
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(planted) << "the save did not wait for the other copy";
    EXPECT_EQ(told, QStringList{"A restore of the data files was cut short. It has now been completed."});
    expected[kCode + '/' + name] = slotTexts(values("late", 300));
    EXPECT_TRUE(wholeLayouts(data.path(), "after the save") == expected);
}

// This copy has the layout file open and has deleted a layout in it when
// another copy finishes a restore cut short. The pack that the deletion
// would be followed by, or an emptying of the table, refuses like a write:
// the old file it has open never takes the place of the restored one, and
// the folder holds the restored set, each table with its own memo file.
TEST_F(SaveFinishesCutShort, APackOrAnEmptyingAfterARestoreFinishedElsewhereRefuses)
{
    const Layouts expected = prepareBackup();
    const auto dataFiles = folderBytes(data.path());
    for (const bool pack : {true, false}) {
        const std::string what = pack ? "pack" : "zap";
        putBack(data.path(), dataFiles);
        DBSERVER t(FILESPEC(dataFile("layout.dbf")), true, false);
        ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
        t.GOTOP();
        ASSERT_TRUE(t.RLOCK() && t.DELETE() && t.COMMIT()) << t.STATUS().toStdString();
        t.UNLOCK();
        restoreCutShort();
        {
            FolderHeldElsewhere finisher(data.path()); // finishes it as it takes the folder
            ASSERT_TRUE(finisher.holds());
        }
        ASSERT_FALSE(QFile::exists(dataFile("merge.jnl"))) << what;
        EXPECT_FALSE(pack ? t.PACK() : t.ZAP()) << what;
        EXPECT_TRUE(t.replacedMeanwhile()) << what;
        EXPECT_TRUE(t.STATUS().contains("was replaced by a restore or an update of the data files since it was "
                                        "opened; nothing was written to it"))
            << what << ": " << t.STATUS().toStdString();
        t.CLOSE();
        EXPECT_TRUE(wholeLayouts(data.path(), what) == expected) << what;
    }
}

} // namespace

} // namespace save_finishes_cut_short_test
