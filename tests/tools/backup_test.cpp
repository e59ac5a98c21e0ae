// Backup and restore on a real data folder: the round trip, the refusals and
// the questions, answered by the test.
#include "tests/tools/backup_fixture.h"

#include "platform/dbf/dbserver.h"

#include <QLabel>
#include <QTimer>

#include <functional>

#include <unistd.h>

namespace backup_test {

using namespace pv::tools;
using namespace backupfx;

// Backs up into the second temporary folder, changes the data afterwards, then restores and checks
// that each file of the set is back exactly as it was backed up.
TEST_F(Backup, RoundTripRestoresEveryFileByteForByte)
{
    // chosen is the folder the folder choice answers with. Here it is the second temporary folder,
    // outside the data folder.
    chosen = other.path();
    EXPECT_TRUE(SAVEDATAFILES(context()));
    ASSERT_EQ(texts, QStringList{"Backup is complete | Data files have been copied."});
    EXPECT_EQ(dialogs, QStringList{"Backup data files"});
    // saved keeps each data file's bytes at backup time, for comparison after the restore. The
    // backup copy must already match them.
    std::map<QString, QByteArray> saved;
    for (const QString &name : backupSet()) {
        saved[name] = bytes(dataFile(name));
        EXPECT_EQ(bytes(otherFile(name)), saved[name]) << name.toStdString();
    }
    // Four entries means the set's copies and nothing staged beside them.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files).size(), 4) << "no scratch file left in the backup folder";

    // A change to the layouts after the backup.
    {
        // Appends a record straight through the table server so that layout.dbf differs from its
        // backup. The asserts stop the test if the table did not open or did not take the record.
        pv::dbf::DBSERVER t(pv::dbf::FILESPEC(dataFile("layout.dbf")), false, false);
        ASSERT_TRUE(t.STATUS().isEmpty());
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT("FOID", QStringLiteral("T401"));
        t.FIELDPUT("LODE", QStringLiteral("Changed after the backup"));
        t.CLOSE();
    }
    // Ages the backup copy by an hour, so the data file is the newer one. The restore must then
    // raise the newer-files warning, seen as the second dialog below.
    setAge(otherFile("layout.dbf"), 3600);
    // Without a real difference, the byte check after the restore would prove nothing.
    ASSERT_NE(bytes(dataFile("layout.dbf")), saved["layout.dbf"]);

    // Cleared so that the checks below see only what the restore shows.
    texts.clear();
    dialogs.clear();
    EXPECT_TRUE(GETDATAFILES(context()));
    EXPECT_EQ(dialogs, (QStringList{"Restore data files.", "Warning ! Files with more recent dates will be overwriten"}));
    EXPECT_EQ(texts, QStringList{"Restore is complete | Data files have been restored."});
    for (const QString &name : backupSet())
        EXPECT_EQ(bytes(dataFile(name)), saved[name]) << name.toStdString();
    // After the restore, no staged copy and no merge.jnl is left in the data folder.
    for (const QString &f : QDir(data.path()).entryList(QDir::Files))
        EXPECT_FALSE(f.endsWith(".new") || f.endsWith(".prv") || f == "merge.jnl") << f.toStdString();
}

// A backup cut short leaves its staged copies in the chosen folder; the next
// backup clears them by the set's own names. The user's files there stay,
// however much they look alike.
TEST_F(Backup, ABackupClearsOnlyTheLeftoversOfItsOwnFiles)
{
    chosen = other.path();
    // goes says whether the backup must remove that file.
    struct Leftover
    {
        const char *name;
        bool goes;
    };
    // The cases trace this rule: a set member's name in any capitals, followed by .new, .prv or a
    // .~ suffix, goes. So LAYOUT.DBT.new and seating.dbf.prv go. customers.dbf.new,
    // Budget.DBF.new, notes.dbt.prv, sysset.dbf.~Ab12Cd and SEATLIST.DBF.new stay because their
    // names are outside the set. layout.dbf.backup stays because of its suffix.
    const Leftover leftovers[] = {
        {"layout.dbf.new", true},     {"LAYOUT.DBT.new", true},        {"formats.dbf.~Ab12Cd", true},
        {"seating.dbf.prv", true},    {"customers.dbf.new", false},    {"notes.dbt.prv", false},
        {"Budget.DBF.new", false},    {"budget.dbf.~Ab12Cd", false},   {"sysset.dbf.~Ab12Cd", false},
        {"SEATLIST.DBF.new", false},  {"layout.dbf.backup", false},
    };
    for (const Leftover &l : leftovers) {
        QFile f(otherFile(l.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left over");
    }
    EXPECT_TRUE(SAVEDATAFILES(context()));
    EXPECT_EQ(texts, QStringList{"Backup is complete | Data files have been copied."});
    for (const Leftover &l : leftovers)
        EXPECT_EQ(QFile::exists(otherFile(l.name)), !l.goes) << l.name;
    // The backup still completes over the cleared leftovers, and its copies match the data.
    for (const QString &name : backupSet())
        EXPECT_EQ(bytes(otherFile(name)), bytes(dataFile(name))) << name.toStdString();
}

TEST_F(Backup, TheDataFolderItselfIsRefusedWhateverItsSpelling)
{
    // A real subfolder, so that backup/.. resolves back to the data folder while the backup
    // subfolder itself is an accepted, different destination.
    QDir(data.path()).mkdir("backup");
    // A symbolic link in the other folder that leads to the data folder. Refusing it shows the
    // check compares where paths lead, not how they are spelled.
    QFile::link(data.path(), other.file("link"));
    struct Case
    {
        QString folder;
        bool refused;
    };
    const Case cases[] = {
        {data.path(), true},
        {data.path() + "/", true},
        {data.path() + "/backup/..", true},
        {other.file("link"), true},
        {data.path() + "/backup", false},
    };
    // Each folder is tried for backup and then for restore. For the accepted subfolder, the
    // restore reads the copies the backup has just written there.
    for (const Case &c : cases) {
        chosen = c.folder;
        texts.clear();
        EXPECT_EQ(SAVEDATAFILES(context()), !c.refused) << c.folder.toStdString();
        // Either way exactly one message is shown: the failure warning or the completion notice.
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].startsWith("WARNING!!! | Backup FAILED!"), c.refused) << c.folder.toStdString();
        texts.clear();
        EXPECT_EQ(GETDATAFILES(context()), !c.refused) << c.folder.toStdString();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].startsWith("WARNING!!! | Restore FAILED!"), c.refused) << c.folder.toStdString();
    }
}

// A new user's first backup: the folder dialog opens on the proposed folder,
// made for it, and Choose takes it as offered.
TEST_F(Backup, AFirstBackupGoesIntoTheProposedFolderAsTheDialogOffersIt)
{
    const QString proposed = QDir(data.path()).filePath("backup");
    // The proposed folder does not exist yet, so the command must make it before the dialog can
    // open on it.
    ASSERT_FALSE(QFileInfo::exists(proposed)) << "a new data folder";
    // A default FileAnswerer is kept in scope so the folder choice goes through the real dialog.
    // chooseInRealDialog drives that dialog with the timer and records where it opened.
    const pv::gui::ScopedFileAnswerer realDialog{pv::gui::FileAnswerer()};
    QString openedOn;
    QTimer choose;
    // Anywhere else, Choose would back up into whatever folder that is.
    chooseInRealDialog(choose, openedOn, [&](const QString &folder) { return folder == proposed; });
    EXPECT_TRUE(SAVEDATAFILES(context()));
    EXPECT_EQ(openedOn.toStdString(), proposed.toStdString());
    EXPECT_EQ(texts.join(" / ").toStdString(), "Backup is complete | Data files have been copied.");
    // The copies land in the proposed folder itself.
    for (const QString &name : backupSet())
        EXPECT_EQ(bytes(QDir(proposed).filePath(name)), bytes(dataFile(name))) << name.toStdString();
}

// A link under the proposed folder's name, to a folder elsewhere by an
// absolute or a relative path: the real dialog opens on the data folder,
// and Choose there writes nothing through the link.
TEST_F(Backup, NoBackupIsWrittenThroughALinkUnderTheProposedFoldersName)
{
    const QString outside = other.file("outside");
    ASSERT_TRUE(QDir().mkdir(outside));
    const QString link = dataFile("backup");
    const pv::gui::ScopedFileAnswerer realDialog{pv::gui::FileAnswerer()};
    // An absolute and a relative link target are both tried. The relative one is taken from the
    // data folder, where the link sits.
    for (const QString &to : {outside, QDir(data.path()).relativeFilePath(outside)}) {
        SCOPED_TRACE(to.toStdString());
        // symlink fails if the name is taken, so the link is made fresh for each target and
        // removed at the end of each round.
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(link).constData()), 0);
        texts.clear();
        QString openedOn;
        QTimer choose;
        // Choose is clicked wherever the dialog opens.
        chooseInRealDialog(choose, openedOn, [](const QString &) { return true; });
        // The return value is not checked here; the messages below tell what happened.
        SAVEDATAFILES(context());
        EXPECT_EQ(openedOn.toStdString(), data.path().toStdString());
        // Two warnings come in order. First, the link stops the proposed folder from being made,
        // so the dialog opens on the data folder. Then choosing that folder is refused as the
        // source folder.
        EXPECT_EQ(texts.join(" / ").toStdString(),
                  ("WARNING!!! | The backup folder " + link
                   + " could not be made: a symbolic link of that name is there, not a folder. Choose another folder "
                     "for the backup. / WARNING!!! | Backup FAILED! Destination folder can not be the same as the "
                     "source folder. Choose another destination.")
                      .toStdString());
        EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            << "written where the link leads";
        // The command leaves the link itself in place.
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was not left as it is";
        ASSERT_TRUE(QFile::remove(link));
    }
}

// Something under the proposed folder's name that is not a folder of its
// own (a file, or a link wherever it leads) is told and left alone, and the
// choice starts in the data folder; a folder the data folder lists in other
// capitals is the proposed one.
TEST_F(Backup, WhatStandsInTheProposedFoldersWayIsToldAndLeftAsItIs)
{
    // target is never created, so a link to it leads nowhere. The check after each case shows
    // nothing was made there.
    const QString target = other.file("target");
    // A folder elsewhere that a link of the proposed folder's name leads to.
    const QString outside = other.file("outside");
    ASSERT_TRUE(QDir().mkdir(outside));
    const auto linkTo = [](const QString &to, const QString &n) {
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(n).constData()), 0);
    };
    struct Case
    {
        const char *what;
        // make puts the obstacle at the given path inside the data folder.
        std::function<void(const QString &name)> make;
        const char *name;         // what stands there
        const char *why;          // empty: nothing told
        bool startsInDataFolder;  // else in the folder named
    };
    // Only the folder in capitals is taken as the proposed folder: no message, and both choices
    // start in it. A file or any link, whatever its capitals and wherever it leads, is reported,
    // and the choice starts in the data folder instead.
    const Case cases[] = {
        {"a file", [](const QString &n) { ASSERT_TRUE(QFile(n).open(QIODevice::WriteOnly)); }, "backup",
         "a file of that name is there, not a folder", true},
        {"a link leading nowhere", [&](const QString &n) { ASSERT_TRUE(QFile::link(target, n)); }, "backup",
         "a symbolic link of that name is there, not a folder", true},
        {"a file in capitals", [](const QString &n) { ASSERT_TRUE(QFile(n).open(QIODevice::WriteOnly)); }, "Backup",
         "a file of that name is there, not a folder", true},
        {"a folder in capitals", [](const QString &n) { ASSERT_TRUE(QDir().mkdir(n)); }, "BACKUP", "", false},
        {"a link to a folder", [&](const QString &n) { linkTo(outside, n); }, "backup",
         "a symbolic link of that name is there, not a folder", true},
        {"a relative link to a folder",
         [&](const QString &n) { linkTo(QDir(data.path()).relativeFilePath(outside), n); }, "backup",
         "a symbolic link of that name is there, not a folder", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString there = dataFile(c.name);
        c.make(there);
        texts.clear();
        offered.clear();
        // An empty chosen cancels the folder choice, so each command returns true after its
        // message without copying anything.
        chosen.clear();
        EXPECT_TRUE(SAVEDATAFILES(context())) << "the folder choice cancelled";
        const QString why = QString::fromLatin1(c.why);
        // The expected message names the path as it stands in the data folder, in the case's own
        // capitals.
        const QString told = why.isEmpty() ? QString()
                                           : "WARNING!!! | The backup folder " + there + " could not be made: " + why
                                                 + ". Choose another folder for the backup.";
        EXPECT_EQ(texts.join(" / ").toStdString(), told.toStdString());
        EXPECT_EQ(offered.join(" / ").toStdString(), (c.startsInDataFolder ? data.path() : there).toStdString());
        // Restore's choice starts there too, and says nothing of it.
        offered.clear();
        EXPECT_TRUE(GETDATAFILES(context())) << "the folder choice cancelled";
        EXPECT_EQ(offered.join(" / ").toStdString(), (c.startsInDataFolder ? data.path() : there).toStdString());
        EXPECT_EQ(texts.join(" / ").toStdString(), told.toStdString());
        // Exactly one data-folder entry matches backup in any capitals, and it is the obstacle
        // under its own name. So no second folder was made beside it.
        EXPECT_EQ(QDir(data.path())
                      .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                      .filter(QStringLiteral("backup"), Qt::CaseInsensitive)
                      .join(" / ")
                      .toStdString(),
                  c.name)
            << "nothing else made";
        EXPECT_FALSE(QFileInfo::exists(target)) << "made where the link leads";
        EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            << "written where the link leads";
        const QFileInfo standing(there);
        // A real folder is removed recursively. A file or a link goes with QFile::remove, which
        // removes the link and not what it leads to, so the next case starts clean.
        ASSERT_TRUE(standing.isDir() && !standing.isSymLink() ? QDir(there).removeRecursively() : QFile::remove(there));
    }
}

TEST_F(Backup, AMissingFileStopsBeforeAnythingIsCopied)
{
    chosen = other.path();
    // With seating.dbf away, the backup checks the whole set first and copies nothing, as the
    // empty backup folder shows.
    QFile::rename(dataFile("seating.dbf"), dataFile("seating.away"));
    EXPECT_TRUE(SAVEDATAFILES(context()));
    EXPECT_EQ(texts, QStringList{"WARNING!!! | Data file missing, backup is unusable and will be terminated."});
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());
    // Put back so the restore half of the test starts from a complete data folder.
    QFile::rename(dataFile("seating.away"), dataFile("seating.dbf"));

    // A backup holding only three of the set, without layout.dbt, so the restore must refuse.
    for (const QString &name : {"formats.dbf", "layout.dbf", "seating.dbf"})
        QFile::copy(dataFile(name), otherFile(name));
    const QByteArray layout = bytes(dataFile("layout.dbf"));
    texts.clear();
    EXPECT_TRUE(GETDATAFILES(context()));
    EXPECT_EQ(texts, QStringList{"WARNING!!! | Data file missing, restore can not continue."});
    // dialogs still holds the backup's confirmation. A count of two therefore means the restore
    // showed only its own confirmation and stopped before the newer-files question.
    EXPECT_EQ(dialogs.size(), 2) << "no newer-files question";
    // layout.dbf was present in the backup but was not copied either.
    EXPECT_EQ(bytes(dataFile("layout.dbf")), layout);
}

TEST_F(Backup, ConfirmationAndNewerWarningCanStopTheCommand)
{
    chosen = other.path();
    // answer 0 declines the confirmation, so both commands return false with no message and no
    // copy.
    answer = 0;
    EXPECT_FALSE(SAVEDATAFILES(context()));
    EXPECT_FALSE(GETDATAFILES(context()));
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());

    // From here on the confirmation is accepted. The backup folder is filled by hand rather than
    // by a backup.
    answer = 1;
    for (const QString &name : backupSet())
        QFile::copy(dataFile(name), otherFile(name));
    {
        QFile f(otherFile("seating.dbf"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\x1a"); // a byte more, to tell the two apart
    }
    // The same second is not newer; one second later is.
    struct Case
    {
        int dataAge, backupAge;
        bool asked;
    };
    // Ages are seconds in the past. Equal ages do not count as newer. A backup one second older
    // than the data (101 against 100) raises the question. A data file older than its backup (200
    // against 100) does not.
    for (const Case c : {Case{100, 100, false}, Case{100, 101, true}, Case{200, 100, false}}) {
        for (const QString &name : backupSet()) {
            setAge(dataFile(name), c.dataAge);
            setAge(otherFile(name), c.backupAge);
        }
        dialogs.clear();
        texts.clear();
        // newerAnswer 0 declines the newer-files question whenever it comes.
        newerAnswer = 0;
        const QByteArray seating = bytes(dataFile("seating.dbf"));
        const bool went = GETDATAFILES(context());
        // One dialog is the confirmation; a second is the newer-files question.
        EXPECT_EQ(dialogs.size(), c.asked ? 2 : 1) << c.dataAge << " " << c.backupAge;
        if (c.asked) {
            EXPECT_FALSE(went);
            EXPECT_TRUE(texts.isEmpty());
            EXPECT_EQ(bytes(dataFile("seating.dbf")), seating) << "declined: nothing copied";
        } else {
            EXPECT_TRUE(went);
            // Without the question the restore copies, so the backup's extra byte is now in the
            // data file.
            EXPECT_EQ(bytes(dataFile("seating.dbf")), bytes(otherFile("seating.dbf")));
        }
    }
}

TEST_F(Backup, AStockFormatFileWithoutVersionOrUnreadableIsKept)
{
    chosen = other.path();
    // The backup starts as a full copy of the set; each case then spoils only its formats.dbf.
    for (const QString &name : backupSet())
        QFile::copy(dataFile(name), otherFile(name));
    const QByteArray formats = bytes(dataFile("formats.dbf"));
    struct Case
    {
        const char *what;
        std::function<void()> make;
        QString message;
    };
    const Case cases[] = {
        {"no FVER field", [&] {
             QFile::remove(otherFile("formats.dbf"));
             // seating.dbf is a readable table that lacks the FVER field.
             QFile::copy(dataFile("seating.dbf"), otherFile("formats.dbf"));
         }, "WARNING!!! | Incompatible FORMATS.DBF will not be restored."},
        {"not a table", [&] {
             QFile f(otherFile("formats.dbf"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("this is not a table");
         }, "WARNING!!! | FORMATS file could not be verified, and was not restored."},
        // Those that open and have FVER but do not read whole are skipped alike.
        {"a damaged record", [&] {
             QByteArray b = formats;
             // Bytes 8 and 9 of a dBASE header hold the header length, little-endian. So b[header]
             // is the first record's deletion flag, and 'X' is neither the blank nor the asterisk
             // that flag may hold.
             const int header = int(b.at(8) & 0xff) | int(b.at(9) & 0xff) << 8;
             b[header] = 'X';
             QFile f(otherFile("formats.dbf"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(b);
         }, "WARNING!!! | FORMATS file could not be verified, and was not restored."},
        {"of another kind", [&] {
             // A fresh table that has FVER but different fields from the stock file.
             ASSERT_TRUE(pv::dbf::DBSERVER::CREATE(pv::dbf::FILESPEC(otherFile("formats.dbf")),
                                                   {{"FOID", 'N', 4, 0}, {"FVER", 'C', 8, 0}}, true));
         }, "WARNING!!! | FORMATS file could not be verified, and was not restored."},
    };
    for (const Case &c : cases) {
        c.make();
        setAge(otherFile("formats.dbf"), -3600);
        texts.clear();
        EXPECT_TRUE(GETDATAFILES(context())) << c.what;
        // The bad format file is skipped with its own warning, while the rest of the restore
        // completes.
        EXPECT_EQ(texts, (QStringList{c.message, "Restore is complete | Data files have been restored."})) << c.what;
        // The data folder's formats.dbf stays as it was, yet layout.dbt is restored from the
        // backup.
        EXPECT_EQ(bytes(dataFile("formats.dbf")), formats) << c.what;
        EXPECT_EQ(bytes(dataFile("layout.dbt")), bytes(otherFile("layout.dbt"))) << c.what;
    }
}

TEST_F(Backup, RestoreIsRefusedWhileADesignerIsOpen)
{
    chosen = other.path();
    BackupContext c = context();
    c.designersOpen = true;
    EXPECT_FALSE(GETDATAFILES(c));
    // The refusal comes before the confirmation question is shown.
    EXPECT_TRUE(dialogs.isEmpty());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("Close every designer window"));
}

TEST_F(Backup, ConfirmationTextsPerModeAndHelpKeepsItOpen)
{
    // The second argument picks the mode, 1 for backup and 2 for restore, as the titles and texts
    // below show.
    DLGBACKUP backup(nullptr, 1), restore(nullptr, 2);
    EXPECT_EQ(backup.windowTitle(), QStringLiteral("Backup data files"));
    EXPECT_EQ(backup.FIXEDTEXT1->text(), QStringLiteral("Backup databases and stationery layouts?"));
    EXPECT_EQ(restore.windowTitle(), QStringLiteral("Restore data files."));
    EXPECT_EQ(restore.FIXEDTEXT1->text(), QStringLiteral("Restore data files from a previous backup?"));
    // Help shows the backup page in the quick-help viewer; the question stays open.
    restore.show();
    restore.PUSHBUTTON3->click();
    // The help viewer's caption is recorded like any other dialog's.
    EXPECT_EQ(dialogs, QStringList{"Quick help for backup/restore"});
    EXPECT_TRUE(restore.isVisible());
    // RESULT stays 0 while the question remains open after help.
    EXPECT_EQ(restore.RESULT(), 0);
    backup.show();
    backup.PUSHBUTTON3->click();
    // Backup's help opens the same viewer, adding a second caption.
    EXPECT_EQ(dialogs.size(), 2);
    restore.PUSHBUTTON2->click();
    EXPECT_EQ(restore.RESULT(), 1);
}

TEST_F(Backup, RestoreStartsWhereTheRunLastBackedUpOrRestored)
{
    // A third folder, filled with the set below, for restoring from somewhere other than the last
    // backup.
    pvtest::TempDataFolder third;
    const QString proposed = QDir(data.path()).filePath("backup");
    struct Step
    {
        const char *name;
        bool backup;            // else restore
        QString choose;
        QString restoreStartsIn; // for a restore: where its choice starts
    };
    // A restore starts in the folder the last backup or restore used, and before any, in the
    // folder backup proposes. So the restore from third still starts in other, and the one after
    // it starts in third.
    const Step steps[] = {
        // Nothing done yet: where backup proposes to go.
        {"first restore of the run", false, QString(), proposed},
        {"backup elsewhere", true, other.path(), {}},
        {"restore after it", false, other.path(), other.path()},
        {"restore from a third folder", false, third.path(), other.path()},
        {"restore once more", false, QString(), third.path()},
    };
    // Made so that the first restore can open on the proposed folder.
    ASSERT_TRUE(QDir(data.path()).mkdir("backup"));
    for (const QString &name : backupSet())
        ASSERT_TRUE(QFile::copy(dataFile(name), third.file(name)));
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        offered.clear();
        // An empty choose cancels the choice, which still records where it opened.
        chosen = s.choose;
        if (s.backup) {
            EXPECT_TRUE(SAVEDATAFILES(context()));
        } else {
            EXPECT_TRUE(GETDATAFILES(context()));
            ASSERT_EQ(offered.size(), 1);
            // Compared as canonical paths, since the offered folder may be spelled differently
            // from the one chosen.
            EXPECT_EQ(QDir(offered[0]).canonicalPath(), QDir(s.restoreStartsIn).canonicalPath());
        }
    }
    // Backup goes on proposing its own folder.
    offered.clear();
    chosen.clear();
    SAVEDATAFILES(context());
    ASSERT_EQ(offered.size(), 1);
    // Compared exactly: backup proposes the data folder's backup subfolder, not the last folder
    // used.
    EXPECT_EQ(offered[0], proposed);
}

} // namespace backup_test
