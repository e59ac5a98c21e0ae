// The data folder moved away while the start-up merge runs, with another
// put under its name (a snapshot put back: mv data data.old; mv snap data)
// or none: the merge stops, changes nothing under the name, says which
// happened, and where the folder it was merging into went, or that it
// cannot be found.
#include "app/startup_merge.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/msgbox.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/planted.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

#include <gtest/gtest.h>

namespace merge_put_back_test {

using namespace mergefx;

namespace {

// Moves a folder with one rename call on the locally encoded paths, so it goes whole, files and
// lock file with it, and nothing is copied; true only when the rename returned 0.
bool moveFolder(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

TEST(MergePutBack, AMergeWhoseFolderIsPutBackUnderItsNameSaysWhereTheOtherWent)
{
    // Clears the folder guard when the test leaves, even through a failed ASSERT, so the guard set
    // in the loop does not reach later tests.
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    // Each case gets its own temporary root, so the first case's data.old cannot meet the
    // second's.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "the folder moved away deleted" : "the folder moved away kept");
        QTemporaryDir root;
        const QString live = root.filePath("data"), away = root.filePath("data.old"), snap = root.filePath("snap");
        ASSERT_TRUE(QDir().mkpath(live));
        writeUser(live);
        writeDelivered(live);
        pv::dbf::guardFolder(live);
        { pv::dbf::FolderShare opened(QDir(live).filePath("layout.dbf")); } // makes the lock file
        // The snapshot is hard-linked, so its files share inodes with the live ones: a write in
        // place into a file of the moved folder would also change the snapshot's sums, and the
        // final check would catch it.
        ASSERT_EQ(QProcess::execute("cp", {"-al", live, snap}), 0);
        const auto snapshot = pvtest::sumsOf(snap);

        QStringList told;
        pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
            told << r.text;
            // The first box is the previous-version question, answered Yes so the merge runs;
            // every later box gets Ok, and exactly two are expected.
            return told.size() == 1 ? pv::gui::Reply::Yes : pv::gui::Reply::Ok;
        });
        bool happened = false;
        pv::app::MergeOptions options;
        options.beforeStep = [&](const QString &step) {
            // The swap happens once, just before the first step that renames temp.dbf, so the
            // merge has already begun when its folder goes.
            if (happened || !step.startsWith("rename temp.dbf"))
                return true;
            happened = true;
            // The live folder is moved first: until it is gone, the snapshot could not be renamed
            // onto its name.
            EXPECT_TRUE(moveFolder(live, away));
            EXPECT_TRUE(moveFolder(snap, live));
            if (deleted)
                EXPECT_TRUE(QDir(away).removeRecursively());
            return true;
        };
        pv::app::runStartupMerge(live, options);
        // Without this, a merge that never reached the rename step would pass the message checks
        // vacuously.
        ASSERT_TRUE(happened);
        ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
        EXPECT_TRUE(told[1].startsWith(live + ": another folder was put under the data folder's name"))
            << told[1].toStdString();
        const QString where =
            deleted ? QStringLiteral("The folder the delivered updates were being merged into could not be found.")
                    : "The folder the delivered updates were being merged into is now " + away
                          + ": Pellandrovick started in that folder finishes or undoes what the merge had begun "
                            "there, and merges what it had not.";
        EXPECT_TRUE(told[1].endsWith("\n\n" + where)) << told[1].toStdString();
        // The folder now under the name is the snapshot, and the merge must have left every file
        // of it as it was.
        EXPECT_EQ(pvtest::sumsOf(live), snapshot) << "the folder put back was changed";
    }
}

// The data folder moved away, or a folder above it renamed, with nothing
// put under its name: the merge says it was moved, not replaced, and where
// it went; it makes nothing under the old name.
TEST(MergePutBack, AMergeWhoseFolderIsMovedAwaySaysItWasMovedAndWhere)
{
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    for (const bool parent : {false, true}) {
        SCOPED_TRACE(parent ? "a folder above renamed" : "the folder moved away");
        QTemporaryDir root;
        const QString above = root.filePath("above"), live = QDir(above).filePath("data");
        // Renaming above to renamed carries data along, so the folder ends at renamed/data and the
        // old path no longer exists.
        const QString away = parent ? root.filePath("renamed/data") : QDir(above).filePath("data.old");
        ASSERT_TRUE(QDir().mkpath(live));
        writeUser(live);
        writeDelivered(live);
        pv::dbf::guardFolder(live);

        QStringList told;
        pv::gui::ScopedAnswerer answer([&](const pv::gui::BoxRequest &r) {
            told << r.text;
            return told.size() == 1 ? pv::gui::Reply::Yes : pv::gui::Reply::Ok;
        });
        bool happened = false;
        pv::app::MergeOptions options;
        options.beforeStep = [&](const QString &step) {
            if (happened || !step.startsWith("rename temp.dbf"))
                return true;
            happened = true;
            EXPECT_TRUE(parent ? moveFolder(above, root.filePath("renamed")) : moveFolder(live, away));
            return true;
        };
        pv::app::runStartupMerge(live, options);
        ASSERT_TRUE(happened);
        ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
        EXPECT_EQ(told[1].toStdString(),
                  (live + ": the data folder was moved away, or a folder above it renamed, while this copy of "
                          "Pellandrovick had the data files to itself; it stopped there. Nothing is under that name "
                          "now.\n\nThe folder the delivered updates were being merged into is now "
                   + away
                   + ": Pellandrovick started in that folder finishes or undoes what the merge had begun there, and "
                     "merges what it had not.")
                      .toStdString());
        // A merge that recreated the old path would leave a second data folder beside the moved
        // one.
        EXPECT_FALSE(QFileInfo::exists(live)) << "something was made under the old name";
        // The journal stays in the moved folder, which is what lets a start there finish or undo
        // the merge.
        EXPECT_TRUE(QFile::exists(QDir(away).filePath(pv::dbf::kJournal)));
    }
}

} // namespace merge_put_back_test
