// Backup and restore never cost the user's data: a damaged or mismatched
// backup is refused before anything changes, tables open in another copy of
// the program are not replaced under it, a backup cut short is never read
// as a mixture, and failures say why.
#include "tests/tools/backup_fixture.h"

#include "tests/support/dbfread.h"
#include "tests/support/pipe.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/folderlock.h"
#include "tables/layouts.h"

#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace backup_safety_test {

using namespace pv::tools;
using namespace backupfx;
using pv::dbf::DBSERVER;
using pv::dbf::FILESPEC;
using pvtest::Pipe;

namespace {

// Every file of a folder with its bytes.
std::map<QString, QByteArray> folderBytes(const QString &dir)
{
    std::map<QString, QByteArray> out;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        out[name] = bytes(QDir(dir).filePath(name));
    return out;
}

// Each live layout by name with the texts of its slots, as a designer reads them.
QStringList layoutTexts(const QString &dir)
{
    QStringList out;
    DBSERVER t(FILESPEC(QDir(dir).filePath("layout.dbf")), true, true);
    if (!t.STATUS().isEmpty())
        return {"! " + t.STATUS()};
    t.setMemoLimit(pv::tables::LAYOUTS::kMemoLimit);
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1)) {
        QString line = t.FIELDGET("LODE").toString().trimmed();
        for (int slot = 1; slot <= pv::tables::LAYOUTS::kSlots; ++slot)
            line += '|' + t.FIELDGET(QStringLiteral("OT%1").arg(slot)).toString();
        out << line;
    }
    if (!t.MEMODAMAGE().isEmpty())
        out << "! " + t.MEMODAMAGE();
    return out;
}

// Gives the first layout texts longer than the whole memo file was: they go
// to new blocks at its end, and the record points there.
void lengthenFirstLayout(const QString &dir, const QString &tag)
{
    DBSERVER t(FILESPEC(QDir(dir).filePath("layout.dbf")), false, false);
    ASSERT_TRUE(t.STATUS().isEmpty());
    t.GOTOP();
    for (int slot = 1; slot <= 3; ++slot)
        t.FIELDPUT(QStringLiteral("OT%1").arg(slot), QString(20000, QChar(u'a' + slot)) + tag);
    ASSERT_TRUE(t.CLOSE());
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile::remove(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST_F(Backup, ADamagedOrMismatchedBackupIsRefusedAndNothingChanges)
{
    chosen = other.path();
    struct Case
    {
        const char *what;
        std::function<void()> damage;
        QString fault; // the start of what the message says is wrong
    };
    const Case cases[] = {
        {"layout.dbf cut short", [&] {
             QFile f(otherFile("layout.dbf"));
             ASSERT_TRUE(f.resize(f.size() - 1000));
         }, "layout.dbf is shorter than its record count"},
        {"layout.dbf newer than its memo file", [&] {
             pvtest::TempDataFolder newer(true);
             lengthenFirstLayout(newer.path(), "new");
             writeFile(otherFile("layout.dbf"), bytes(newer.file("layout.dbf")));
         }, "A memo of record 1 of layout.dbf lies beyond the end of layout.dbt"},
        {"layout.dbt of another set", [&] {
             // One long text fills the first blocks: the backup's records
             // point into its middle.
             pvtest::TempDataFolder another;
             const QString path = another.file("layout.dbf");
             ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(path), pv::tables::LAYOUTS::fieldDefs(), true));
             DBSERVER t(FILESPEC(path), false, false);
             t.APPEND();
             t.FIELDPUT("LODE", QStringLiteral("Another"));
             t.FIELDPUT("OT1", QString(8000, u'x'));
             ASSERT_TRUE(t.CLOSE());
             writeFile(otherFile("layout.dbt"), bytes(another.file("layout.dbt")));
         }, "Memos of records"},
        {"a memo pointer that is not a number", [&] {
             QByteArray b = bytes(otherFile("layout.dbf"));
             DBSERVER t(FILESPEC(otherFile("layout.dbf")), true, true);
             int at = 0; // OT1 of record 1
             for (int f = 1; f < t.FIELDPOS("OT1"); ++f)
                 at += t.fieldDef(f).width;
             const int header = int(b.at(8) & 0xff) | int(b.at(9) & 0xff) << 8;
             t.CLOSE();
             b.replace(header + 1 + at, 10, "  x1y2z3  ");
             writeFile(otherFile("layout.dbf"), b);
         }, "layout.dbf has a damaged memo pointer in record 1"},
        {"seating.dbf not a table", [&] { writeFile(otherFile("seating.dbf"), "typed by hand"); },
         "seating.dbf is not a table"},
        {"seating.dbf of another kind", [&] {
             writeFile(otherFile("seating.dbf"), bytes(dataFile("formats.dbf")));
         }, "seating.dbf is not a seating table: it has no field THEATER"},
    };
    for (const Case &c : cases) {
        for (const QString &name : backupSet()) {
            QFile::remove(otherFile(name));
            ASSERT_TRUE(QFile::copy(QDir(pvtest::deliveredDir()).filePath(name), otherFile(name)));
        }
        // The data folder has changed since: the restore would replace it.
        lengthenFirstLayout(data.path(), c.what);
        c.damage();
        for (const QString &name : backupSet())
            setAge(otherFile(name), -60);
        const auto before = folderBytes(data.path());
        texts.clear();
        dialogs.clear();
        EXPECT_TRUE(GETDATAFILES(context())) << c.what;
        ASSERT_EQ(texts.size(), 1) << c.what;
        EXPECT_TRUE(texts[0].startsWith("WARNING!!! | Restore FAILED! The backup can not be used: " + c.fault))
            << c.what << ": " << texts[0].toStdString();
        EXPECT_TRUE(texts[0].endsWith("The data files have not been changed.")) << c.what;
        EXPECT_EQ(dialogs, QStringList{"Restore data files."}) << c.what << ": refused before any other question";
        EXPECT_TRUE(folderBytes(data.path()) == before) << c.what;
    }
}

TEST_F(Backup, AnUnreadableStockFormatFileDoesNotExcuseTheOthersFromTheCheck)
{
    // The one file a restore may leave out on its own is the stock-format
    // file; the check of the others still holds then.
    chosen = other.path();
    for (const QString &name : backupSet())
        ASSERT_TRUE(QFile::copy(dataFile(name), otherFile(name)));
    writeFile(otherFile("formats.dbf"), "not a table");
    writeFile(otherFile("seating.dbf"), "not a table either");
    const auto before = folderBytes(data.path());
    EXPECT_TRUE(GETDATAFILES(context()));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("WARNING!!! | Restore FAILED! The backup can not be used: seating.dbf"))
        << texts[0].toStdString();
    EXPECT_TRUE(folderBytes(data.path()) == before);
}

TEST_F(Backup, RestoreIsRefusedWhileAnotherCopyHasATableOpen)
{
    chosen = other.path();
    for (const QString &name : backupSet())
        ASSERT_TRUE(QFile::copy(dataFile(name), otherFile(name)));
    lengthenFirstLayout(other.path(), "from the backup");
    for (const QString &name : backupSet())
        setAge(otherFile(name), -60);
    // A designer or a layout selection there holds the layouts; Theater
    // Setup the seating blocks: the message names what can hold each.
    const std::map<QString, QString> holders{{"layout.dbf", "(a designer or a layout selection)"},
                                             {"seating.dbf", "(Theater Setup or the print of theater tickets)"}};
    for (const char *table : {"layout.dbf", "seating.dbf"}) {
        Pipe ready, done;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DBSERVER t(FILESPEC(dataFile(table)), true, false);
            ready.send(t.STATUS().isEmpty() ? "1" : "0");
            done.receiveOne();
            ::_exit(0);
        }
        ASSERT_EQ(ready.receiveOne(), '1');
        const auto before = folderBytes(data.path());
        texts.clear();
        EXPECT_FALSE(GETDATAFILES(context())) << table;
        ASSERT_EQ(texts.size(), 1) << table;
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("WARNING!!! | Restore FAILED! The data files are in use: %1 is open "
                                                       "in another copy of Pellandrovick")
                                            .arg(table)))
            << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(holders.at(table))) << texts[0].toStdString();
        EXPECT_TRUE(folderBytes(data.path()) == before) << table;
        done.send("x");
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }

    // With the other copy gone the restore goes through, and while it runs
    // no one can open a table that is being replaced.
    QStringList opensDuringRestore;
    BackupContext c = context();
    c.beforeStep = [&](const QString &step) {
        if (step.startsWith("rename")) {
            DBSERVER t(FILESPEC(dataFile("seating.dbf")), true, false);
            opensDuringRestore << (t.STATUS().isEmpty() ? "opened" : "refused");
        }
        return true;
    };
    texts.clear();
    EXPECT_TRUE(GETDATAFILES(c));
    EXPECT_EQ(texts, QStringList{"Restore is complete | Data files have been restored."});
    ASSERT_FALSE(opensDuringRestore.isEmpty());
    EXPECT_EQ(opensDuringRestore.count("opened"), 0) << opensDuringRestore.join(' ').toStdString();
    EXPECT_EQ(layoutTexts(data.path()), layoutTexts(other.path()));
}

// A table a snapshot (cp -al) also names may be open in a copy working in
// the snapshot: the refusal says that it may be there, and nothing changes.
TEST_F(Backup, RestoreRefusedForATableOpenThroughASnapshotSaysWhereItMayBe)
{
    chosen = other.path();
    for (const QString &name : backupSet())
        ASSERT_TRUE(QFile::copy(dataFile(name), otherFile(name)));
    for (const QString &name : backupSet())
        setAge(otherFile(name), -60);
    QTemporaryDir root;
    const QString snap = QDir(root.path()).filePath("monday");
    ASSERT_EQ(QProcess::execute("cp", {"-al", data.path(), snap}), 0);
    Pipe ready, done;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pv::dbf::guardFolder(snap);
        DBSERVER t(FILESPEC(QDir(snap).filePath("layout.dbf")), true, false);
        ready.send(t.STATUS().isEmpty() ? "1" : "0");
        done.receiveOne();
        ::_exit(0);
    }
    const auto reap = qScopeGuard([&] {
        done.send("x");
        ::waitpid(child, nullptr, 0);
    });
    ASSERT_EQ(ready.receiveOne(), '1');
    const auto before = folderBytes(data.path());
    texts.clear();
    EXPECT_FALSE(GETDATAFILES(context()));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("is open in another copy of Pellandrovick (a designer or a layout selection), "
                                  "here or in a folder that also names it (a snapshot made with hard links"))
        << texts[0].toStdString();
    EXPECT_TRUE(folderBytes(data.path()) == before);
}

TEST_F(Backup, ABackupCutShortAtAnyStepIsNeverRestoredAsAMixture)
{
    chosen = other.path();
    ASSERT_TRUE(SAVEDATAFILES(context()));
    const QStringList oldSet = layoutTexts(other.path());
    const auto oldFiles = folderBytes(other.path());
    lengthenFirstLayout(data.path(), "changed since the last backup");
    const QStringList newSet = layoutTexts(data.path());
    ASSERT_NE(oldSet, newSet);

    QStringList steps;
    {
        BackupContext c = context();
        c.beforeStep = [&](const QString &s) {
            steps << s;
            return true;
        };
        pvtest::TempDataFolder scratch;
        chosen = scratch.path();
        ASSERT_TRUE(SAVEDATAFILES(c));
        chosen = other.path();
    }
    ASSERT_GE(steps.size(), 8) << steps.join('\n').toStdString();
    for (bool kill : {true, false}) {
        for (int k = 0; k < steps.size(); ++k) {
            const std::string where = (kill ? "killed at " : "failed at ") + steps.at(k).toStdString();
            for (const auto &[name, content] : oldFiles)
                writeFile(otherFile(name), content);
            for (const QString &leftover : QDir(other.path()).entryList(QDir::Files))
                if (!oldFiles.count(leftover))
                    QFile::remove(otherFile(leftover));
            int seen = 0;
            BackupContext c = context();
            c.beforeStep = [&](const QString &) {
                if (seen++ != k)
                    return true;
                if (kill)
                    ::_exit(0);
                return false;
            };
            if (kill) {
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    SAVEDATAFILES(c);
                    ::_exit(3);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where;
            } else {
                texts.clear();
                SAVEDATAFILES(c);
                ASSERT_EQ(texts.size(), 1) << where;
                EXPECT_TRUE(texts[0].startsWith("WARNING!!! | An error has occurred, backup is unusable")) << where;
                if (!QFile::exists(otherFile("merge.jnl")))
                    for (const QString &f : QDir(other.path()).entryList(QDir::Files))
                        EXPECT_TRUE(backupSet().contains(f)) << where << ": " << f.toStdString() << " left behind";
            }

            // Restored into a copy of the data folder as it stood. A backup
            // whose journal is unfinished is no whole set: restore refuses it
            // and changes nothing on either side, until a backup finishes it.
            pvtest::TempDataFolder target(true);
            lengthenFirstLayout(target.path(), "not restored");
            BackupContext r = context();
            r.dataFolder = target.path();
            if (QFile::exists(otherFile("merge.jnl"))) {
                const auto source = folderBytes(other.path());
                const auto unrestored = folderBytes(target.path());
                texts.clear();
                EXPECT_TRUE(GETDATAFILES(r)) << where;
                EXPECT_TRUE(texts.value(0).startsWith("WARNING!!! | Restore FAILED! The chosen folder holds a backup "
                                                      "that was cut short"))
                    << where << ": " << texts.value(0).toStdString();
                EXPECT_TRUE(folderBytes(other.path()) == source) << where;
                EXPECT_TRUE(folderBytes(target.path()) == unrestored) << where;
                texts.clear();
                EXPECT_TRUE(SAVEDATAFILES(context())) << where;
                EXPECT_EQ(texts.value(0), "Backup is complete | Data files have been copied.") << where;
            }
            const auto source = folderBytes(other.path());
            texts.clear();
            EXPECT_TRUE(GETDATAFILES(r)) << where;
            EXPECT_EQ(texts.value(0), "Restore is complete | Data files have been restored.") << where;
            EXPECT_TRUE(folderBytes(other.path()) == source) << where << ": the backup read from is left as it was";
            const QStringList restored = layoutTexts(target.path());
            EXPECT_TRUE(restored == oldSet || restored == newSet) << where;
        }
    }
}

// The data folder moved away at a step of a restore, another folder put
// under its name or none (a snapshot put back: mv data data.old; mv snap
// data; or only the first move, or a folder above it renamed): the restore
// stops, changes nothing in a folder now named, and says which happened and
// where the folder it was restoring went, or that it cannot be found. Moved
// only as its old copies were erased, every file is restored there: it
// says so, and where. The lock file replaced instead, the folder kept,
// keeps its own text.
TEST_F(Backup, ARestoreWhoseFolderIsMovedOrPutBackUnderItsNameSaysWhereTheRestoredOneWent)
{
    enum What { PutBack, PutBackAndDeleted, PutBackAndAnotherInItsPlace, Moved, MovedAndDeleted, ParentRenamed,
                LockFileReplaced };
    enum Stage { Staged, Renaming, Erasing };
    struct Case
    {
        const char *name;
        const char *step; // it happens at the first step that begins so
        What what;
        Stage stage;
    };
    const Case cases[] = {
        {"put back while the files are staged", "copy ", PutBack, Staged},
        {"put back between the renames", "rename layout.dbt.new layout.dbt", PutBack, Renaming},
        {"put back, the one moved away deleted", "rename layout.dbt.new layout.dbt", PutBackAndDeleted, Renaming},
        {"put back, the one moved away deleted before its renames", "copy ", PutBackAndDeleted, Staged},
        {"put back, another folder made where the one moved away was", "rename layout.dbt.new layout.dbt",
         PutBackAndAnotherInItsPlace, Renaming},
        {"put back as the old copies are erased", "erase layout.dbf.prv", PutBack, Erasing},
        {"put back as the journal is erased", "erase merge.jnl", PutBack, Erasing},
        {"put back as the old copies are erased, the one moved away deleted", "erase layout.dbf.prv",
         PutBackAndDeleted, Erasing},
        {"moved while the files are staged", "copy ", Moved, Staged},
        {"moved between the renames", "rename layout.dbt.new layout.dbt", Moved, Renaming},
        {"moved and deleted between the renames", "rename layout.dbt.new layout.dbt", MovedAndDeleted, Renaming},
        {"a folder above renamed between the renames", "rename layout.dbt.new layout.dbt", ParentRenamed, Renaming},
        {"moved as the old copies are erased", "erase layout.dbf.prv", Moved, Erasing},
        {"moved as the journal is erased", "erase merge.jnl", Moved, Erasing},
        {"the lock file replaced", "rename layout.dbt.new layout.dbt", LockFileReplaced, Renaming},
    };
    chosen = other.path();
    for (const QString &name : backupSet())
        ASSERT_TRUE(QFile::copy(dataFile(name), otherFile(name)));
    lengthenFirstLayout(other.path(), "restored");
    const QStringList restored = layoutTexts(other.path());
    const QStringList before = layoutTexts(data.path());
    ASSERT_NE(restored, before);
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString above = root.filePath("above"), live = QDir(above).filePath("data"),
                      snap = root.filePath("snap");
        const QString away = c.what == ParentRenamed ? root.filePath("renamed/data") : QDir(above).filePath("data.old");
        ASSERT_TRUE(QDir().mkpath(live));
        for (const QString &name : QDir(data.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dataFile(name), QDir(live).filePath(name)));
        pv::dbf::guardFolder(live);
        { pv::dbf::FolderShare opened(QDir(live).filePath("layout.dbf")); } // makes the lock file
        ASSERT_EQ(QProcess::execute("cp", {"-al", live, snap}), 0);
        const auto snapshot = folderBytes(snap);
        const bool putBack = c.what == PutBack || c.what == PutBackAndDeleted || c.what == PutBackAndAnotherInItsPlace;
        const bool deleted =
            c.what == PutBackAndDeleted || c.what == MovedAndDeleted || c.what == PutBackAndAnotherInItsPlace;

        BackupContext context{nullptr, live, false, {}, &lastFolder};
        bool happened = false;
        context.beforeStep = [&](const QString &step) {
            if (happened || !step.startsWith(c.step))
                return true;
            happened = true;
            if (c.what == LockFileReplaced) {
                const QString lockFile = QDir(live).filePath(pv::dbf::kFolderLockFile);
                EXPECT_TRUE(QFile::remove(lockFile));
                EXPECT_TRUE(QFile(lockFile).open(QIODevice::WriteOnly));
                return true;
            }
            if (c.what == ParentRenamed)
                EXPECT_EQ(::rename(QFile::encodeName(above).constData(),
                                   QFile::encodeName(root.filePath("renamed")).constData()),
                          0);
            else
                EXPECT_EQ(::rename(QFile::encodeName(live).constData(), QFile::encodeName(away).constData()), 0);
            if (putBack)
                EXPECT_EQ(::rename(QFile::encodeName(snap).constData(), QFile::encodeName(live).constData()), 0);
            if (deleted)
                EXPECT_TRUE(QDir(away).removeRecursively());
            if (c.what == PutBackAndAnotherInItsPlace)
                EXPECT_TRUE(QDir().mkpath(away));
            return true;
        };
        texts.clear();
        EXPECT_TRUE(GETDATAFILES(context));
        ASSERT_TRUE(happened);
        ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();

        if (c.what == LockFileReplaced) {
            EXPECT_TRUE(texts[0].contains("It could not be undone either: the data files are half replaced"))
                << texts[0].toStdString();
            EXPECT_TRUE(texts[0].endsWith("pvpro.lck: the lock file of the data folder was removed or replaced while "
                                          "this copy of Pellandrovick had the data files to itself, so other copies "
                                          "were no longer kept out of them; it stopped there."))
                << texts[0].toStdString();
            continue;
        }
        const bool found = !deleted;
        QString told;
        if (c.stage == Erasing) {
            told = "Restore is complete | Data files have been restored, but "
                   + (putBack ? "the folder now named " + live
                                    + " is not the restored one: that one was moved away as the restore ended, and "
                                      "another folder put under its name, which has not been restored."
                              : "the restored folder was moved away as the restore ended, or a folder above it "
                                "renamed: nothing is under its name " + live + " now.")
                   + (found ? " The restored folder is now " + away + "."
                            : QStringLiteral(" Where the restored folder went could not be found."));
            // An old copy the move kept from being erased waits in that folder.
            if (QByteArray(c.step) != "erase merge.jnl")
                told += " The old copies its files replaced could not all be removed; they go when Pellandrovick is "
                        "started in that folder.\n\nlayout.dbf.prv";
        } else {
            told = "WARNING!!! | Restore stopped: "
                   + (putBack ? "the folder now named " + live
                                    + " is not the one that was being restored (that one was moved away and another "
                                      "folder put under its name), and nothing in it has been changed.\n\n"
                              : "the data folder " + live
                                    + " was moved away, or a folder above it renamed, while it was being restored, "
                                      "and nothing is under its name now.\n\n");
            const bool begun = c.stage == Renaming;
            if (!found)
                told += begun ? "The folder that was being restored could not be found; its data files were left "
                                "half replaced."
                              : "The folder that was being restored could not be found; its data files had not been "
                                "changed.";
            else
                told += "The folder that was being restored is now " + away + ". "
                        + (begun ? "Its restore was cut short there: its data files are half replaced until "
                                   "Pellandrovick is started in that folder, which finishes or undoes the restore."
                                 : "Its data files have not been changed.");
        }
        EXPECT_EQ(texts[0].toStdString(), told.toStdString());
        if (putBack)
            EXPECT_TRUE(folderBytes(live) == snapshot) << "the folder put back was changed";
        else
            EXPECT_FALSE(QFileInfo::exists(live)) << "something was made under the name";

        if (found) {
            // Started in the folder moved away, the program finds its set
            // whole: as it was, or restored once the restore is finished.
            EXPECT_EQ(QFile::exists(QDir(away).filePath(pv::dbf::kJournal)), c.stage != Staged);
            pv::dbf::guardFolder(away);
            EXPECT_EQ(layoutTexts(away), c.stage == Staged ? before : restored);
            EXPECT_FALSE(QFile::exists(QDir(away).filePath(pv::dbf::kJournal)));
        }
    }
}

// The data folder moved away while a backup copies it, with nothing under
// its name, a folder above it renamed, or another folder put in its place:
// the backup stops and says which happened, and where the data folder is.
TEST_F(Backup, ABackupWhoseFolderIsMovedSaysItWasMovedAndWhere)
{
    enum What { Moved, MovedAndDeleted, ParentRenamed, PutBack };
    struct Case
    {
        const char *name;
        const char *step;
        What what;
    };
    const Case cases[] = {
        {"moved while the files are copied", "copy ", Moved},
        {"moved between the renames", "rename layout.dbf.new layout.dbf", Moved},
        {"moved and deleted", "copy ", MovedAndDeleted},
        {"a folder above renamed", "rename layout.dbf.new layout.dbf", ParentRenamed},
        {"another folder put under its name", "copy ", PutBack},
    };
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root, target;
        chosen = target.path();
        const QString above = root.filePath("above"), live = QDir(above).filePath("data");
        const QString away = c.what == ParentRenamed ? root.filePath("renamed/data") : QDir(above).filePath("data.old");
        ASSERT_TRUE(QDir().mkpath(live));
        for (const QString &name : QDir(data.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dataFile(name), QDir(live).filePath(name)));
        pv::dbf::guardFolder(live);
        { pv::dbf::FolderShare opened(QDir(live).filePath("layout.dbf")); } // makes the lock file
        BackupContext context{nullptr, live, false, {}, &lastFolder};
        bool happened = false;
        context.beforeStep = [&](const QString &step) {
            if (happened || !step.startsWith(c.step))
                return true;
            happened = true;
            const QString from = c.what == ParentRenamed ? above : live;
            const QString to = c.what == ParentRenamed ? root.filePath("renamed") : away;
            EXPECT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
            if (c.what == MovedAndDeleted)
                EXPECT_TRUE(QDir(away).removeRecursively());
            if (c.what == PutBack)
                EXPECT_TRUE(QDir().mkpath(live));
            return true;
        };
        texts.clear();
        EXPECT_TRUE(SAVEDATAFILES(context));
        ASSERT_TRUE(happened);
        ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
        const QString lost = c.what == PutBack
                                 ? live + ": another folder was put under the data folder's name while this copy of "
                                          "Pellandrovick had the data files to itself; it stopped there, and changed "
                                          "nothing in the folder now under that name."
                                 : live + ": the data folder was moved away, or a folder above it renamed, while this "
                                          "copy of Pellandrovick had the data files to itself; it stopped there. "
                                          "Nothing is under that name now.";
        const QString where = c.what == MovedAndDeleted
                                  ? QStringLiteral("Where the data folder went could not be found.")
                                  : "The data folder that was being backed up is now " + away + ".";
        EXPECT_EQ(texts[0].toStdString(),
                  ("WARNING!!! | An error has occurred, backup is unusable and will be terminated.\n\n" + lost
                   + "\n\n" + where)
                      .toStdString());
        if (c.what != MovedAndDeleted)
            EXPECT_EQ(layoutTexts(away), layoutTexts(data.path())) << "the data folder moved away was changed";
    }
}

// A restore killed between its renames leaves the data folder half
// replaced, its journal there. A backup taken next has the folder alone
// only once that restore is finished, and copies the restored set whole.
TEST_F(Backup, ABackupAfterARestoreCutShortCopiesTheFinishedSet)
{
    chosen = other.path();
    ASSERT_TRUE(SAVEDATAFILES(context()));
    lengthenFirstLayout(other.path(), "restored");
    const QStringList restored = layoutTexts(other.path());
    ASSERT_NE(restored, layoutTexts(data.path()));
    pv::dbf::guardFolder(data.path());
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BackupContext c = context();
        c.beforeStep = [](const QString &step) {
            if (step == "rename layout.dbt.new layout.dbt")
                ::_exit(0);
            return true;
        };
        GETDATAFILES(c);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the restore was not cut short";
    ASSERT_TRUE(QFile::exists(dataFile("merge.jnl")));

    pvtest::TempDataFolder backup;
    chosen = backup.path();
    texts.clear();
    EXPECT_TRUE(SAVEDATAFILES(context()));
    EXPECT_EQ(texts.value(0), "Backup is complete | Data files have been copied.");
    EXPECT_TRUE(layoutTexts(backup.path()) == restored) << "the backup is not the restored set";
    EXPECT_FALSE(QFile::exists(dataFile("merge.jnl")));
}

// A folder chosen for the backup that holds a restore's journal, cut short
// before its renames or among its erasures, is a data folder of its own:
// the backup neither finishes that journal nor copies over its set, and
// says why.
TEST_F(Backup, ABackupRefusesAFolderHoldingTheJournalOfARestore)
{
    struct Case
    {
        const char *where;
        bool (*at)(const QString &step);
    } const cases[] = {
        {"before its renames", [](const QString &step) { return step.startsWith("rename "); }},
        {"among its erasures",
         [](const QString &step) { return step.startsWith("erase ") && step.endsWith(pv::dbf::kPrevious); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        // A data folder of its own, restored from a backup of this one.
        pvtest::TempDataFolder restored(true), from;
        chosen = from.path();
        ASSERT_TRUE(SAVEDATAFILES(context()));
        lengthenFirstLayout(from.path(), "restored");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            BackupContext r = context();
            r.dataFolder = restored.path();
            r.beforeStep = [&](const QString &step) {
                if (c.at(step))
                    ::_exit(0);
                return true;
            };
            GETDATAFILES(r);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the restore was not cut short";
        ASSERT_TRUE(QFile::exists(restored.file(pv::dbf::kJournal)));
        const auto before = folderBytes(restored.path());

        chosen = restored.path();
        texts.clear();
        EXPECT_TRUE(SAVEDATAFILES(context()));
        EXPECT_EQ(texts.join(" / ").toStdString(),
                  "WARNING!!! | An error has occurred, backup is unusable and will be terminated.\n\nThe chosen "
                  "folder holds merge.jnl, which no backup wrote: it is a data folder whose restore or merge was cut "
                  "short, or damaged. Choose another folder.");
        EXPECT_TRUE(folderBytes(restored.path()) == before) << "the chosen folder was changed";
    }
}

TEST_F(Backup, RestoringTheSameSetTwiceAsksAboutNewerFilesOnlyOnce)
{
    chosen = other.path();
    ASSERT_TRUE(SAVEDATAFILES(context()));
    for (const QString &name : backupSet())
        EXPECT_EQ(QFileInfo(otherFile(name)).lastModified(), QFileInfo(dataFile(name)).lastModified())
            << name.toStdString();
    for (const QString &name : backupSet())
        setAge(otherFile(name), 3600);
    for (int run = 1; run <= 2; ++run) {
        dialogs.clear();
        texts.clear();
        EXPECT_TRUE(GETDATAFILES(context()));
        EXPECT_EQ(dialogs.contains("Warning ! Files with more recent dates will be overwriten"), run == 1) << run;
        EXPECT_EQ(texts, QStringList{"Restore is complete | Data files have been restored."}) << run;
    }
}

TEST_F(Backup, AFailedCopySaysWhyAndLeavesNoPartialFile)
{
    // A file-size limit makes every write past it fail as a full disk does.
    for (const QString &name : backupSet())
        ASSERT_TRUE(QFile::copy(dataFile(name), otherFile(name)));
    lengthenFirstLayout(other.path(), "to be restored");
    for (const QString &name : backupSet())
        setAge(otherFile(name), -60);
    struct Case
    {
        const char *what;
        bool backup;
        QString message;
    };
    const Case cases[] = {
        {"backup", true, "WARNING!!! | An error has occurred, backup is unusable and will be terminated."},
        {"restore", false, "WARNING!!! | An error has occurred, restore could not be completed."},
    };
    for (const Case &c : cases) {
        pvtest::TempDataFolder target;
        if (!c.backup)
            for (const QString &name : backupSet())
                ASSERT_TRUE(QFile::copy(dataFile(name), target.file(name)));
        chosen = c.backup ? target.path() : other.path();
        const auto before = folderBytes(target.path());
        Pipe report;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{9000, 9000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            BackupContext ctx = context();
            if (!c.backup)
                ctx.dataFolder = target.path();
            c.backup ? SAVEDATAFILES(ctx) : GETDATAFILES(ctx);
            report.send(texts.join('\n').toUtf8());
            ::_exit(0);
        }
        const QString said = QString::fromUtf8(report.receiveAll());
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(said.startsWith(c.message)) << c.what << ": " << said.toStdString();
        // The first file past the limit, by the name the user knows.
        EXPECT_TRUE(said.endsWith("\n\nlayout.dbf: " + QString::fromLocal8Bit(strerror(EFBIG))))
            << c.what << ": " << said.toStdString();
        EXPECT_TRUE(folderBytes(target.path()) == before) << c.what << ": nothing changed, nothing left";
    }
}

TEST_F(Backup, AJournalInTheChosenFolderIsNeverCarriedOut)
{
    QTemporaryDir outside;
    const QString victim = QDir(outside.path()).filePath("victim.txt");
    writeFile(victim, "keep me");
    const QByteArray hostile = "ERASE\t" + QFile::encodeName(victim) + "\nRENAME\tlayout.dbf\t../stolen.dbf\nEND\n";
    chosen = other.path();
    for (const QString &name : backupSet())
        ASSERT_TRUE(QFile::copy(dataFile(name), otherFile(name)));
    writeFile(otherFile("merge.jnl"), hostile);
    const auto source = folderBytes(other.path());
    const auto unrestored = folderBytes(data.path());

    // Restore: an unfinished backup, refused; nothing changes on either side.
    texts.clear();
    EXPECT_TRUE(GETDATAFILES(context()));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("WARNING!!! | Restore FAILED! The chosen folder holds a backup that was cut short"))
        << texts[0].toStdString();
    EXPECT_TRUE(folderBytes(other.path()) == source);
    EXPECT_TRUE(folderBytes(data.path()) == unrestored);

    // Backup: a journal no backup wrote is not its own to finish.
    texts.clear();
    EXPECT_TRUE(SAVEDATAFILES(context()));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("which no backup wrote")) << texts[0].toStdString();
    EXPECT_TRUE(folderBytes(other.path()) == source);
    EXPECT_TRUE(QFile::exists(victim));

    // A staged journal that never went in marks nothing unfinished, and the
    // restore leaves it where it lies.
    QFile::remove(otherFile("merge.jnl"));
    writeFile(otherFile("merge.jnl.new"), hostile);
    const auto staged = folderBytes(other.path());
    texts.clear();
    EXPECT_TRUE(GETDATAFILES(context()));
    EXPECT_EQ(texts.value(0), "Restore is complete | Data files have been restored.");
    EXPECT_TRUE(folderBytes(other.path()) == staged);
    EXPECT_TRUE(QFile::exists(victim));
}

// The table another copy opens while the newer-files question is up is
// found before anything is said about the stock formats: the restore is
// refused with one message, not told "will not be restored" first.
TEST_F(Backup, NoRefusalFollowsTheStockFormatsMessage)
{
    chosen = other.path();
    for (const QString &name : backupSet())
        ASSERT_TRUE(QFile::copy(dataFile(name), otherFile(name)));
    QFile::remove(otherFile("formats.dbf"));
    ASSERT_TRUE(QFile::copy(dataFile("seating.dbf"), otherFile("formats.dbf"))); // no FVER field
    for (const QString &name : backupSet())
        setAge(otherFile(name), 3600);
    Pipe ready, done;
    pid_t child = -1;
    pv::gui::ScopedDialogRunner opensMeanwhile([&](pv::gui::Dialog &d) {
        if (!qobject_cast<DLGNEWER *>(&d)) {
            d.ENDDIALOG(1);
            return;
        }
        child = ::fork();
        if (child == 0) {
            DBSERVER t(FILESPEC(dataFile("layout.dbf")), true, false);
            ready.send(t.STATUS().isEmpty() ? "1" : "0");
            done.receiveOne();
            ::_exit(0);
        }
        EXPECT_EQ(ready.receiveOne(), '1');
        d.ENDDIALOG(1);
    });
    const auto before = folderBytes(data.path());
    texts.clear();
    GETDATAFILES(context());
    done.send("x");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].startsWith("WARNING!!! | Restore FAILED! The data files are in use: layout.dbf"))
        << texts[0].toStdString();
    EXPECT_TRUE(folderBytes(data.path()) == before);
}

// A save over a layout torn by a power loss at each call it makes, in a
// process of its own; for each, after, with the files as the crash left
// them: until the save ends before the call, when the loop stops.
void forEachTornSave(Backup &b, const std::function<void()> &after)
{
    const QStringList parts = {"layout.dbf", "layout.dbt", "layout.dbf.pvr"};
    std::map<QString, QByteArray> before;
    for (const QString &name : parts)
        before[name] = bytes(b.dataFile(name));
    for (int at = 0;; ++at) {
        SCOPED_TRACE("torn at call " + std::to_string(at));
        for (const QString &name : parts)
            writeFile(b.dataFile(name), before[name]);
        const pid_t pid = ::fork();
        if (pid == 0) {
            int calls = 0;
            pv::dbf::setFaultHook([&](pv::dbf::FileCall) {
                return calls++ == at ? pv::dbf::WriteFault::Torn : pv::dbf::WriteFault::None;
            });
            DBSERVER t(FILESPEC(b.dataFile("layout.dbf")));
            t.GOTOP();
            t.FIELDPUT("LODE", QStringLiteral("Saved just before the power went"));
            for (int slot = 1; slot <= 3; ++slot)
                t.FIELDPUT(QStringLiteral("OT%1").arg(slot), QStringLiteral("text %1 of the last save").arg(slot));
            t.COMMIT();
            ::_exit(5); // the save ended before call number at
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 5)
            break;
        after();
    }
}

// The files as the crash left them, read by an open that repairs nothing.
QStringList asLeftByTheCrash(const QString &dataDir)
{
    QTemporaryDir crashed;
    for (const char *name : {"layout.dbf", "layout.dbt", "layout.dbf.pvr"})
        writeFile(QDir(crashed.path()).filePath(name), bytes(QDir(dataDir).filePath(name)));
    return layoutTexts(crashed.path());
}

// A save over a layout torn by a power loss is made whole by the table's
// next open. A backup taken before any other open copies it whole as well,
// also from a folder a snapshot tool has linked every file of, whose
// snapshot keeps its bytes.
TEST_F(Backup, ASaveTornByACrashIsBackedUpWhole)
{
    pv::dbf::guardFolder(data.path());
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    chosen = other.path();
    const auto start = folderBytes(data.path());
    for (const bool snapshot : {false, true}) {
        SCOPED_TRACE(snapshot ? "with a snapshot" : "alone");
        // Each round saves over the layouts as they were delivered, so that
        // its torn saves differ from what was there.
        for (const QString &name : QDir(data.path()).entryList(QDir::Files | QDir::Hidden))
            if (!start.count(name))
                QFile::remove(dataFile(name));
        for (const auto &[name, content] : start)
            writeFile(dataFile(name), content);
        bool changedByTheOpen = false;
        forEachTornSave(*this, [&] {
            const QStringList asLeft = asLeftByTheCrash(data.path());
            QTemporaryDir snap;
            ASSERT_TRUE(snap.isValid());
            if (snapshot)
                for (const QString &name : QDir(data.path()).entryList(QDir::Files))
                    ASSERT_EQ(::link(QFile::encodeName(dataFile(name)).constData(),
                                     QFile::encodeName(QDir(snap.path()).filePath(name)).constData()),
                              0);
            const auto snapBytes = folderBytes(snap.path());
            texts.clear();
            EXPECT_TRUE(SAVEDATAFILES(context()));
            EXPECT_EQ(texts, QStringList{"Backup is complete | Data files have been copied."});
            const QStringList whole = layoutTexts(data.path());
            EXPECT_EQ(layoutTexts(other.path()), whole);
            changedByTheOpen = changedByTheOpen || asLeft != whole;
            EXPECT_TRUE(folderBytes(snap.path()) == snapBytes) << "the snapshot changed";
        });
        EXPECT_TRUE(changedByTheOpen) << "some crash left a rewrite that only an open makes whole";
    }
}

// A restore that is undone puts back copies of the tables it took before
// anything was replaced: a save a crash tore is made whole first, so the
// layout put back is the old one or the saved one, never half of each, and
// both the engine and an independent reader read it whole.
TEST_F(Backup, ASaveTornByACrashIsWholeAfterARestoreThatIsUndone)
{
    pv::dbf::guardFolder(data.path());
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    chosen = other.path();
    ASSERT_TRUE(SAVEDATAFILES(context()));
    lengthenFirstLayout(other.path(), "restored");
    const QStringList oldSet = layoutTexts(data.path());
    const auto dataBefore = folderBytes(data.path());
    pvtest::DbfreadSnapshots independent({"LODE", "OT1", "OT2", "OT3"});
    std::vector<QStringList> asLeft, after;
    forEachTornSave(*this, [&] {
        asLeft.push_back(asLeftByTheCrash(data.path()));
        texts.clear();
        BackupContext c = context();
        c.beforeStep = [](const QString &step) { return step != "rename layout.dbt.new layout.dbt"; };
        EXPECT_TRUE(GETDATAFILES(c));
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].contains("It has been undone: the data files are as they were before it."))
            << texts[0].toStdString();
        EXPECT_FALSE(QFile::exists(dataFile("merge.jnl")));
        after.push_back(layoutTexts(data.path()));
        DBSERVER t(FILESPEC(dataFile("layout.dbf")), true, true);
        t.setMemoLimit(pv::tables::LAYOUTS::kMemoLimit);
        EXPECT_EQ(t.checkWhole(), QString());
        t.CLOSE();
        independent.keep(dataFile("layout.dbf"));
        for (const auto &[name, content] : dataBefore)
            writeFile(dataFile(name), content);
    });
    // The loop ends with the save made whole and undisturbed.
    const QStringList savedSet = layoutTexts(data.path());
    ASSERT_NE(savedSet, oldSet);
    EXPECT_TRUE(std::any_of(asLeft.begin(), asLeft.end(),
                            [&](const QStringList &t) { return t != oldSet && t != savedSet; }))
        << "no crash left a record torn";
    const std::vector<QStringList> read = independent.readAll();
    ASSERT_EQ(read.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(after[i] == oldSet || after[i] == savedSet)
            << "torn at call " << i << ": " << after[i].join('\n').toStdString();
        QStringList lines;
        for (const QString &line : after[i]) {
            QStringList values = line.split('|').mid(0, 4);
            for (QString &v : values)
                v = v.trimmed();
            lines << values.join('/');
        }
        EXPECT_EQ(read[i], lines) << "the independent reader disagrees, torn at call " << i;
    }
}

} // namespace backup_safety_test
