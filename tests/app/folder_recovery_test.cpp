// A restore, a start-up merge or a backup cut short at any of its file steps
// (a kill, or a step that fails as a full disk or an I/O error does) while
// another copy of the program waits to save: the other copy finds the set
// whole, or finishes or undoes the replacement first and is told so, and
// its save lands whole in a set that is all old or all new.
#include "tests/app/two_copies_fixture.h"

#include "app/startup_merge.h"
#include "platform/dbf/filejournal.h"
#include "tests/support/nolinkfs.h"

#include <QTemporaryDir>

namespace folder_recovery_test {

using namespace twofx;

namespace {

enum class Fault { Kill, Fail };

struct Operation
{
    const char *name;
    bool replacesData; // backup replaces files of the folder it copies to
    // What the data folder's layouts are once it has run undisturbed.
    Layouts after;
    std::function<void(const dbf::FileStepHook &)> run;
};

struct FolderRecovery : TwoCopies
{
    void cutShortAtEveryStep(const Operation &op, const Layouts &before);
};

void FolderRecovery::cutShortAtEveryStep(const Operation &op, const Layouts &before)
{
    const auto dataFiles = folderBytes(data.path());
    const auto otherFiles = folderBytes(other.path());
    QStringList steps;
    op.run([&](const QString &step) {
        steps << step;
        return true;
    });
    ASSERT_EQ(wholeLayouts(data.path(), std::string(op.name) + " undisturbed"), op.after);
    const int journal = int(steps.indexOf(QStringLiteral("write merge.jnl")));
    int lastRename = -1;
    for (int i = 0; i < steps.size(); ++i)
        if (steps.at(i).startsWith("rename") && !steps.at(i).contains("syssetnu"))
            lastRename = i;
    ASSERT_GE(steps.size(), 6) << op.name;

    const QString saved = QStringLiteral("Saved by the other copy");
    QTemporaryDir snapshots;
    QStringList seen;
    std::vector<std::string> where;
    std::vector<Layouts> expected;
    for (Fault fault : {Fault::Kill, Fault::Fail}) {
        for (int k = 0; k < steps.size(); ++k) {
            const std::string at = std::string(op.name) + (fault == Fault::Kill ? " killed at " : " failing at ")
                                   + steps.at(k).toStdString();
            putBack(data.path(), dataFiles);
            putBack(other.path(), otherFiles);
            OtherCopy copy([&] { return save(saved, "other", 200); });
            int step = 0;
            texts.clear();
            if (fault == Fault::Kill) {
                const pid_t cut = ::fork();
                ASSERT_GE(cut, 0);
                if (cut == 0) {
                    op.run([&](const QString &) {
                        if (step++ == k) {
                            copy.go(); // it waits for this copy, then finds what it left
                            ::_exit(0);
                        }
                        return true;
                    });
                    ::_exit(3);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(cut, &status, 0), cut);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << at << ": the step was not reached";
            } else {
                op.run([&](const QString &) {
                    if (step++ != k)
                        return true;
                    copy.release(); // it waits for this copy while the step fails
                    return false;
                });
            }
            EXPECT_TRUE(copy.finish()) << at << ": the other copy's save was refused";
            const bool replacing = op.replacesData && fault == Fault::Kill && journal >= 0 && k > journal;
            EXPECT_EQ(copy.toldOfRecovery(), replacing && k <= lastRename) << at;
            EXPECT_FALSE(QFile::exists(dataFile("merge.jnl"))) << at;

            // The whole set is the one before or the one after; which one
            // the layouts say, formats.dbf and seating.dbf must say too.
            Layouts after = op.after;
            after[kCode + '/' + saved] = slotTexts(values("other", 200));
            Layouts unchanged = before;
            unchanged[kCode + '/' + saved] = after[kCode + '/' + saved];
            const QString snapshot = QDir(snapshots.path()).filePath(QString::number(seen.size()));
            QDir().mkpath(snapshot);
            for (const char *name : {"layout.dbf", "layout.dbt"})
                QFile::copy(dataFile(name), QDir(snapshot).filePath(name));
            seen << snapshot;
            where.push_back(at);
            if (fault == Fault::Kill) {
                expected.push_back(replacing ? after : unchanged);
            } else {
                // A failure is tried once more or undone; the message says which.
                const bool done = QString(op.name) == "restore" ? texts.value(0).startsWith("Restore is complete")
                                                                : !QFile::exists(dataFile("xlayout.dbf"));
                expected.push_back(done ? after : unchanged);
                if (QString(op.name) == "restore")
                    EXPECT_TRUE(done || texts.value(0).startsWith("WARNING!!! | An error has occurred, restore could "
                                                                  "not be completed."))
                        << at << ": " << texts.join('\n').toStdString();
            }
            const bool replaced = expected.back() == after && op.after != before;
            for (const char *name : {"formats.dbf", "seating.dbf"})
                EXPECT_EQ(bytes(dataFile(name)), replaced && QString(op.name) == "restore"
                                                     ? otherFiles.at(QString::fromLatin1(name))
                                                     : dataFiles.at(QString::fromLatin1(name)))
                    << at << ": " << name;
        }
    }
    const std::vector<Layouts> read = wholeLayouts(seen, where);
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_TRUE(read[i] == expected[i]) << where[i] << ": the layouts are not the set expected";
}

TEST_F(FolderRecovery, ARestoreCutShortIsFinishedOrUndoneBeforeTheOtherCopySaves)
{
    const Layouts before = wholeLayouts(data.path(), "before");
    const Layouts restored = prepareBackup();
    cutShortAtEveryStep({"restore", true, restored,
                         [&](const dbf::FileStepHook &hook) {
                             BackupContext c = context();
                             c.beforeStep = hook;
                             GETDATAFILES(c);
                         }},
                        before);
}

TEST_F(FolderRecovery, AStartupMergeCutShortIsFinishedOrUndoneBeforeTheOtherCopySaves)
{
    ASSERT_TRUE(save("Before the update", "before", 300));
    const Layouts before = wholeLayouts(data.path(), "before");
    const Layouts merged = deliverUpdate(data.path(), before);
    cutShortAtEveryStep({"merge", true, merged,
                         [&](const dbf::FileStepHook &hook) {
                             app::MergeOptions options;
                             options.beforeStep = hook;
                             app::runStartupMerge(data.path(), options);
                         }},
                        before);
}

TEST_F(FolderRecovery, ABackupCutShortLeavesTheDataFolderToTheOtherCopy)
{
    const Layouts before = wholeLayouts(data.path(), "before");
    chosen = other.path();
    cutShortAtEveryStep({"backup", false, before,
                         [&](const dbf::FileStepHook &hook) {
                             BackupContext c = context();
                             c.beforeStep = hook;
                             SAVEDATAFILES(c);
                         }},
                        before);
}

// Where the file system can neither link nor rename without replacing, each
// journal goes in by a plain rename after a look: cut short at any step,
// the set is still all old or all new.
TEST_F(FolderRecovery, ARestoreCutShortWhereTheFileSystemCannotLinkIsFinishedOrUndone)
{
    pvtest::NoLinkFileSystem fuse(EPERM);
    const Layouts before = wholeLayouts(data.path(), "before");
    const Layouts restored = prepareBackup();
    cutShortAtEveryStep({"restore", true, restored,
                         [&](const dbf::FileStepHook &hook) {
                             BackupContext c = context();
                             c.beforeStep = hook;
                             GETDATAFILES(c);
                         }},
                        before);
}

TEST_F(FolderRecovery, AStartupMergeCutShortWhereTheFileSystemCannotLinkIsFinishedOrUndone)
{
    pvtest::NoLinkFileSystem fuse(EOPNOTSUPP);
    ASSERT_TRUE(save("Before the update", "before", 300));
    const Layouts before = wholeLayouts(data.path(), "before");
    const Layouts merged = deliverUpdate(data.path(), before);
    cutShortAtEveryStep({"merge", true, merged,
                         [&](const dbf::FileStepHook &hook) {
                             app::MergeOptions options;
                             options.beforeStep = hook;
                             app::runStartupMerge(data.path(), options);
                         }},
                        before);
}

} // namespace

} // namespace folder_recovery_test
