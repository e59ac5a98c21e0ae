// A restore, a start-up merge or a backup has the data folder to itself when
// its lock file is removed, or replaced by another file, at any of its file
// steps or at any write or sync of its journal: another copy started since
// takes the lock on the new file and saves. The holder finds out before its
// next step, and before its journal goes in place, and stops there, saying
// why; the other copy's save, if it was told it was made, is in the data
// folder, every set is whole, and a backup is never a mixture of two moments.
#include "tests/app/two_copies_fixture.h"

#include "app/startup_merge.h"
#include "platform/dbf/filejournal.h"
#include "platform/gui/msgbox.h"

#include <QScopeGuard>

namespace folder_lock_lost_test {

using namespace twofx;

namespace {

struct Operation
{
    const char *name;
    // The data folder's layouts once it has run undisturbed.
    Layouts after;
    std::function<void(const dbf::FileStepHook &)> run;
};

struct FolderLockLost : TwoCopies
{
    Layouts before;

    void SetUp() override
    {
        TwoCopies::SetUp();
        // Saved over while the holder is stopped: the blocks the first
        // saves free are taken by the next ones.
        ASSERT_TRUE(save("Gala", "gala 1", 900));
        ASSERT_TRUE(save("Ball", "ball 1", 900));
        before = wholeLayouts(data.path(), "before");
    }

    static bool saveOver()
    {
        return save("Gala", "gala 2", 400) && save("Ball", "ball 2", 400) && save("Gala", "gala 3", 900)
               && save("Ball", "ball 3", 900);
    }
    static Layouts savedOver(Layouts set)
    {
        set[kCode + "/Gala"] = slotTexts(values("gala 3", 900));
        set[kCode + "/Ball"] = slotTexts(values("ball 3", 900));
        return set;
    }

    void loseTheLockAtEveryStep(const Operation &op);
};

// Runs op with at called at each of its file steps and at each write and
// sync of a journal it writes, with what it is about to do.
void runWithMoments(const Operation &op, const std::function<void(const QString &)> &at)
{
    bool journal = false;
    const auto clear = qScopeGuard([] { dbf::setFaultHook({}); });
    dbf::setFaultHook([&](dbf::FileCall call) {
        if (journal)
            at(call == dbf::FileCall::Sync ? QStringLiteral("the journal's sync") : QStringLiteral("the journal's write"));
        return dbf::WriteFault::None;
    });
    op.run([&](const QString &step) {
        journal = step == QStringLiteral("write ") + dbf::kJournal;
        at(step);
        return true;
    });
}

const QByteArray kOthers = "another copy's";

// The names a restore or a merge stages its files under.
QStringList scratchNames()
{
    QStringList names{"temp.dbf", "temp.dbt", dbf::kJournal + dbf::kStaged};
    for (const QString &name : backupSet())
        names << name + dbf::kStaged << name + dbf::kPrevious;
    return names;
}

bool writeOnce(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::NewOnly) && f.write(content) == content.size();
}

void FolderLockLost::loseTheLockAtEveryStep(const Operation &op)
{
    const auto dataFiles = folderBytes(data.path());
    const auto otherFiles = folderBytes(other.path());
    QStringList steps;
    texts.clear();
    runWithMoments(op, [&](const QString &step) { steps << step; });
    ASSERT_EQ(wholeLayouts(data.path(), std::string(op.name) + " undisturbed"), op.after);
    ASSERT_GE(steps.size(), 6) << op.name;

    LayoutSnapshots snapshots;
    for (const bool replaced : {false, true}) {
        for (int k = 0; k < steps.size(); ++k) {
            const std::string at = std::string(op.name) + ", the lock file " + (replaced ? "replaced" : "removed")
                                   + " at " + steps.at(k).toStdString();
            putBack(data.path(), dataFiles);
            putBack(other.path(), otherFiles);
            OtherCopy copy(&saveOver);
            bool toldSaved = false;
            QStringList planted;
            int step = 0;
            texts.clear();
            runWithMoments(op, [&](const QString &) {
                if (step++ != k)
                    return;
                EXPECT_TRUE(QFile::remove(dataFile(dbf::kFolderLockFile))) << at;
                if (replaced) {
                    QFile planted(dataFile(dbf::kFolderLockFile));
                    EXPECT_TRUE(planted.open(QIODevice::WriteOnly)) << at;
                }
                copy.go();
                toldSaved = copy.finish(); // it keeps out of nobody's way now
                // Names another copy may use now: the holder that lost the
                // folder removes none of them.
                if (!QFile::exists(dataFile(dbf::kJournal)))
                    for (const QString &name : scratchNames())
                        if (!QFile::exists(dataFile(name)) && writeOnce(dataFile(name), kOthers))
                            planted << name;
            });
            // A journal being written when the lock file went never lands.
            if (steps.at(k).startsWith("the journal's"))
                EXPECT_FALSE(QFile::exists(dataFile(dbf::kJournal))) << at;
            for (const QString &name : planted)
                EXPECT_EQ(bytes(dataFile(name)), kOthers) << at << ": " << name.toStdString() << " was removed";
            // Why it stopped; or, when the other copy finished what it had
            // begun, that it is done, which must then be true.
            EXPECT_EQ(texts.size(), 1) << at << ": " << texts.join('\n').toStdString();
            EXPECT_FALSE(texts.value(0).contains("neither completed nor undone")) << at << ": " << texts.value(0).toStdString();
            if (!texts.value(0).contains("lock file of the data folder was removed or replaced")) {
                EXPECT_EQ(texts.value(0), "Restore is complete | Data files have been restored.") << at;
                snapshots.take(data.path(), at + ", told complete", {toldSaved ? savedOver(op.after) : op.after});
            }

            // A backup left whole (no journal to finish) holds the set as
            // it stood when the backup began.
            if (QString(op.name) == "backup" && QFile::exists(otherFile("layout.dbf"))
                && !QFile::exists(otherFile("merge.jnl")))
                snapshots.take(other.path(), at + ", the backup", {before});

            // Whatever the holder began is finished or undone by the next
            // copy to take the folder; a save the other copy was told of is
            // there.
            EXPECT_TRUE(app::runStartupMerge(data.path())) << at;
            EXPECT_FALSE(QFile::exists(dataFile("merge.jnl"))) << at;
            snapshots.take(data.path(), at + ", at the next start",
                           toldSaved ? std::vector<Layouts>{savedOver(before), savedOver(op.after)}
                                     : std::vector<Layouts>{before, op.after});
        }
    }
    snapshots.judge();
}

TEST_F(FolderLockLost, TheStartupMergeStopsAndTheOtherCopysSaveIsKept)
{
    const Layouts merged = deliverUpdate(data.path(), before);
    loseTheLockAtEveryStep({"merge", merged, [&](const dbf::FileStepHook &hook) {
                                app::MergeOptions options;
                                options.beforeStep = hook;
                                app::runStartupMerge(data.path(), options);
                            }});
}

// The user answers No to the previous-version question and confirms it:
// the user's tables go aside and the delivered ones take their place. (The
// next start answers Yes, and so keeps whatever the user saved.)
TEST_F(FolderLockLost, SettingTheUsersTablesAsideStops)
{
    const Layouts delivered = deliverUpdate(data.path(), before);
    for (const char *name : {"formats", "seating"})
        ASSERT_TRUE(QFile::copy(dataFile(QStringLiteral("%1.dbf").arg(name)), dataFile(QStringLiteral("x%1.dbf").arg(name))));
    ASSERT_TRUE(QFile::rename(dataFile("syssetnu.dbf"), dataFile("sysset.dbf"))); // no step before the question
    gui::Reply include = gui::Reply::Yes;
    gui::ScopedAnswerer answers([&](const gui::BoxRequest &r) {
        if (r.text.contains("INCLUDE ANY UNIQUE RECORDS"))
            return include;
        if (r.text.startsWith("Are you sure?"))
            return gui::Reply::Yes;
        texts << r.caption + " | " + r.text;
        return gui::Reply::Ok;
    });
    loseTheLockAtEveryStep({"set aside", delivered, [&](const dbf::FileStepHook &hook) {
                                include = gui::Reply::No;
                                app::MergeOptions options;
                                options.beforeStep = hook;
                                app::runStartupMerge(data.path(), options);
                                include = gui::Reply::Yes;
                            }});
}

TEST_F(FolderLockLost, ABackupStopsAndIsNeverAMixtureOfTwoMoments)
{
    chosen = other.path();
    loseTheLockAtEveryStep({"backup", before, [&](const dbf::FileStepHook &hook) {
                                BackupContext c = context();
                                c.beforeStep = hook;
                                SAVEDATAFILES(c);
                            }});
}

TEST_F(FolderLockLost, ARestoreStopsAndSaysWhy)
{
    const Layouts restored = prepareBackup();
    loseTheLockAtEveryStep({"restore", restored, [&](const dbf::FileStepHook &hook) {
                                BackupContext c = context();
                                c.beforeStep = hook;
                                GETDATAFILES(c);
                            }});
}

} // namespace

} // namespace folder_lock_lost_test
