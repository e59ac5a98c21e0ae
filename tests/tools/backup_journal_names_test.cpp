// Whatever stands under the journal's name in a folder chosen for a backup
// or a restore that is no file (a link, even one that leads nowhere, a named
// pipe, a folder) is told for what it is, with a way out that works: nothing
// is read or written through it, and neither command goes ahead beside it.
#include "tests/tools/backup_fixture.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/filespec.h"
#include "tests/support/journalname.h"

namespace backup_journal_names_test {

using namespace pv::tools;
using namespace backupfx;

namespace {

// A layout only the chosen folder's set has, so that a command going ahead
// changes the folder it writes.
void addLayout(const QString &folder, const QString &name)
{
    pv::dbf::DBSERVER t(pv::dbf::FILESPEC(QDir(folder).filePath("layout.dbf")), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty());
    ASSERT_TRUE(t.APPEND());
    t.FIELDPUT("LODE", name);
    ASSERT_TRUE(t.CLOSE());
}

struct Command
{
    const char *what;
    bool (*run)(const BackupContext &);
    const char *refused;  // how its refusal begins
    const char *unchanged; // how it ends
    const char *done;
};

const Command kCommands[] = {
    {"backup", SAVEDATAFILES, "WARNING!!! | Backup FAILED! merge.jnl is ", " Nothing has been copied.",
     "Backup is complete | Data files have been copied."},
    {"restore", GETDATAFILES, "WARNING!!! | Restore FAILED! merge.jnl is ", " The data files have not been changed.",
     "Restore is complete | Data files have been restored."},
};

} // namespace

TEST_F(Backup, ANameThatIsNoFileUnderTheJournalsNameInTheChosenFolderIsToldForWhatItIs)
{
    const pv::gui::ScopedFileAnswerer realDialog{pv::gui::FileAnswerer()};
    // The folder backup proposes: the real dialog opens on it for both.
    const QString folder = dataFile("backup");
    const QString journal = QDir(folder).filePath(pv::dbf::kJournal);
    for (const Command &command : kCommands) {
        for (const pvtest::JournalNameCase &c : pvtest::kJournalNameCases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(command.what);
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(QDir().mkdir(folder));
            for (const QString &name : backupSet())
                ASSERT_TRUE(QFile::copy(dataFile(name), QDir(folder).filePath(name)));
            addLayout(folder, "Only in the chosen folder");
            pvtest::TempDataFolder elsewhere;
            const QString outside = elsewhere.path();
            ASSERT_TRUE(c.put(journal, outside));
            const auto dataBefore = pvtest::namesIn(data.path());
            const auto chosenBefore = pvtest::namesIn(folder);
            const auto outsideBefore = pvtest::namesIn(outside);

            texts.clear();
            QString openedOn;
            QTimer choose;
            chooseInRealDialog(choose, openedOn, [](const QString &) { return true; });
            EXPECT_TRUE(command.run(context()));
            choose.stop();
            EXPECT_EQ(openedOn.toStdString(), folder.toStdString());
            const QString said = texts.join(" / ");
            EXPECT_EQ(texts.size(), 1) << said.toStdString();
            EXPECT_TRUE(said.startsWith(command.refused + QLatin1String(c.told))) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QStringLiteral(". Move it out of the chosen folder, or choose another folder.")
                                      + command.unchanged))
                << said.toStdString();
            EXPECT_FALSE(said.contains("cut short")) << said.toStdString();
            EXPECT_FALSE(said.contains("which no backup wrote")) << said.toStdString();
            EXPECT_EQ(pvtest::namesIn(data.path()), dataBefore);
            EXPECT_EQ(pvtest::namesIn(folder), chosenBefore);
            EXPECT_EQ(pvtest::namesIn(outside), outsideBefore);

            // The way out: moved out of the folder, the command goes ahead.
            ASSERT_TRUE(QFile::rename(journal, QDir(outside).filePath("moved out")));
            texts.clear();
            openedOn.clear();
            QTimer chooseAgain;
            chooseInRealDialog(chooseAgain, openedOn, [](const QString &) { return true; });
            EXPECT_TRUE(command.run(context()));
            EXPECT_EQ(texts.join(" / ").toStdString(), command.done);
            for (const QString &name : backupSet())
                EXPECT_EQ(bytes(dataFile(name)), bytes(QDir(folder).filePath(name))) << name.toStdString();
        }
    }
}

} // namespace backup_journal_names_test
