#include "tools/backup.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/system.h"
#include "tools/backupcheck.h"
#include "tools/quickhelp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

#include <optional>

namespace pv::tools {

namespace {

const QString kWarning = QStringLiteral("WARNING!!!");
const QString kUnchanged = QStringLiteral("The data files have not been changed.");

QString inFolder(const QString &folder, const QString &name)
{
    return dbf::resolvePath(QDir(folder).filePath(name));
}

// Whether every file of the set is in folder; *notPlain, what the first
// there that is no plain file is (a link, a pipe), else nothing.
bool allPresent(const QString &folder, QString *notPlain)
{
    notPlain->clear();
    for (const QString &name : backupSet()) {
        if (!dbf::nameThere(inFolder(folder, name)))
            return false;
        if (notPlain->isEmpty())
            *notPlain = dbf::io::notOwn(inFolder(folder, name), dbf::io::Names::Several);
    }
    return true;
}

// A message followed by the system's reason, when it gave one.
QString withReason(const QString &message, const QString &why)
{
    return why.isEmpty() ? message : message + QStringLiteral("\n\n") + why;
}

enum class FormatsCheck { Compatible, Incompatible, Unreadable };

FormatsCheck checkFormats(const QString &path)
{
    {
        dbf::DBSERVER t(dbf::FILESPEC(path), true, true);
        if (!t.STATUS().isEmpty())
            return FormatsCheck::Unreadable;
        if (t.FIELDPOS(QStringLiteral("FVER")) <= 0)
            return FormatsCheck::Incompatible;
    }
    // A damaged one is skipped alone, as one that does not open is.
    return tableFault(path, TableKind::Formats).isEmpty() ? FormatsCheck::Compatible : FormatsCheck::Unreadable;
}

// Why the chosen folder's layouts and seating may not replace the user's, or
// empty; the stock formats are judged on their own.
QString setFault(const QString &folder)
{
    const std::pair<const char *, TableKind> tables[] = {{"layout.dbf", TableKind::Layouts},
                                                         {"seating.dbf", TableKind::Seating}};
    for (const auto &[name, kind] : tables) {
        const QString fault = tableFault(inFolder(folder, QString::fromLatin1(name)), kind);
        if (!fault.isEmpty())
            return fault;
    }
    return {};
}

// Whether the folder's journal is one a backup writes. The reader takes a
// backup's journal only as a backup writes it: its staged copies of the set
// renamed onto their names, nothing else.
bool ownJournal(const dbf::FileFolder &f)
{
    const auto journal = dbf::readJournal(f);
    return journal && journal->kind == dbf::JournalKind::Backup;
}

// What stands under the journal's name in the chosen folder when it is no
// file at all (a link, a pipe, a folder), told as what it is; empty
// otherwise. Neither command reads or writes anything through it, and
// neither can make it a journal of its own, so only moving it helps.
QString journalInTheWay(const dbf::FileFolder &chosen)
{
    const QString what = dbf::journalNotAFile(chosen);
    return what.isEmpty() ? what
                          : what + QStringLiteral(". Pellandrovick reads and writes nothing it leads to or holds. "
                                                  "Move it out of the chosen folder, or choose another folder.");
}

// What can hold a table of the set open in another copy, as the user finds it.
QString holderOf(const QString &name)
{
    if (name.compare(QLatin1String("layout.dbf"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("a designer or a layout selection");
    if (name.compare(QLatin1String("seating.dbf"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Theater Setup or the print of theater tickets");
    return QStringLiteral("a window that uses the stock formats");
}

// Copies the files into the folder under their own names: all are staged
// and synced first, then renamed into place under the folder's journal, so
// that a backup cut short leaves the old set or, once finished, the new one.
bool copyInto(const dbf::FileFolder &target, const QString &sourceFolder, const QStringList &names, QString *why)
{
    // The rest of a backup cut short earlier goes first: the folder then
    // holds one whole set, and no journal names the staged copies.
    if (dbf::holdsJournal(target)) {
        if (!ownJournal(target)) {
            *why = QStringLiteral("The chosen folder holds %1, which no backup wrote: it is a data folder whose "
                                  "restore or merge was cut short, or damaged. Choose another folder.")
                       .arg(dbf::kJournal);
            return false;
        }
        if (!dbf::finishJournal(target)) {
            *why = target.lastError();
            return false;
        }
    }
    dbf::discardLeftovers(target, backupSet());
    std::vector<dbf::JournalOp> ops;
    auto discardStaged = [&] {
        for (const QString &name : names)
            target.discard(name + dbf::kStaged);
    };
    for (const QString &name : names) {
        if (!target.copy(inFolder(sourceFolder, name), name + dbf::kStaged)) {
            *why = target.lastError();
            discardStaged();
            return false;
        }
        ops.push_back(dbf::journal::putStaged(name));
    }
    if (!dbf::writeJournal(target, ops, dbf::JournalKind::Backup)) {
        *why = target.lastError();
        discardStaged();
        return false;
    }
    // A journal left over, even a finished one, keeps restore from the folder.
    if (dbf::runJournal(target, ops, dbf::JournalKind::Backup) == dbf::JournalResult::Done
        && !target.exists(dbf::kJournal))
        return true;
    // The journal stays: the next backup or restore finishes it.
    *why = target.lastError();
    return false;
}

// How a restore ended: every file in place; in place, but old copies left
// over; undone after a failure, the data files as they were; or half done,
// the journal left for whoever opens the data files next.
enum class Restored { Done, DoneWithLeftovers, NotStarted, Undone, HalfDone };

// Replaces the data files by the chosen folder's: new files and copies of
// the old ones staged and synced, then renamed in under the journal. A run
// that fails is tried once more to its end, else undone from the old copies;
// one cut short by a crash is finished by whoever next takes the folder.
Restored restoreFiles(const dbf::FileFolder &data, const QString &sourceFolder, const QStringList &names,
                      QString *why, QStringList *leftovers)
{
    auto discardStaged = [&] {
        for (const QString &name : names) {
            data.discard(name + dbf::kStaged);
            data.discard(name + dbf::kPrevious);
        }
    };
    std::vector<dbf::JournalOp> ops;
    for (const QString &name : names) {
        if (!data.copy(inFolder(sourceFolder, name), name + dbf::kStaged)
            || (data.exists(name) && !data.copy(name, name + dbf::kPrevious))) {
            *why = data.lastError();
            discardStaged();
            return Restored::NotStarted;
        }
        ops.push_back(dbf::journal::putStaged(name));
        if (name.endsWith(QLatin1String(".dbf")))
            ops.push_back(dbf::journal::eraseRewriteLog(name));
    }
    for (const QString &name : names)
        if (data.exists(name + dbf::kPrevious))
            ops.push_back(dbf::journal::oldCopyKept(name));
    for (const QString &name : names)
        ops.push_back(dbf::journal::eraseOldCopy(name));
    if (!dbf::writeJournal(data, ops, dbf::JournalKind::Restore)) {
        *why = data.lastError();
        discardStaged();
        return Restored::NotStarted;
    }
    if (dbf::runJournal(data, ops, dbf::JournalKind::Restore) != dbf::JournalResult::Done) {
        const dbf::Recovered r = dbf::recoverJournal(data);
        *why = r.why.isEmpty() ? data.lastError() : r.why;
        if (r.how == dbf::Recovery::Undone)
            return Restored::Undone;
        if (r.how != dbf::Recovery::Finished)
            return Restored::HalfDone;
    }
    *leftovers = data.notErased();
    return leftovers->isEmpty() ? Restored::Done : Restored::DoneWithLeftovers;
}

// A restore stopped because its folder was moved away, or moved and another
// put under its name: the folder now named, if any, was never touched, and
// the set the restore left is in the one moved away, wherever that is now.
QString restoreMoved(const QString &dataFolder, const dbf::HeldFolderMove &move, bool unchanged)
{
    const QString folder = QDir::toNativeSeparators(dataFolder);
    const QString named =
        move.replaced
            ? QStringLiteral("Restore stopped: the folder now named %1 is not the one that was being restored (that "
                             "one was moved away and another folder put under its name), and nothing in it has been "
                             "changed.\n\n")
                  .arg(folder)
            : QStringLiteral("Restore stopped: the data folder %1 was moved away, or a folder above it renamed, while "
                             "it was being restored, and nothing is under its name now.\n\n")
                  .arg(folder);
    if (move.nowAt.isEmpty())
        return named
               + (unchanged ? QStringLiteral("The folder that was being restored could not be found; its data files "
                                             "had not been changed.")
                            : QStringLiteral("The folder that was being restored could not be found; its data files "
                                             "were left half replaced."));
    const QString where = QStringLiteral("The folder that was being restored is now %1. ")
                              .arg(QDir::toNativeSeparators(move.nowAt));
    return named + where
           + (unchanged ? QStringLiteral("Its data files have not been changed.")
                        : QStringLiteral("Its restore was cut short there: its data files are half replaced until "
                                         "Pellandrovick is started in that folder, which finishes or undoes the "
                                         "restore."));
}

// A restore that put every file in place, its folder moved away as it
// ended: the restored set is wherever that folder went, not under its name.
QString restoredElsewhere(const QString &dataFolder, const dbf::HeldFolderMove &move, const QStringList &leftovers)
{
    const QString folder = QDir::toNativeSeparators(dataFolder);
    QString text = move.replaced
                       ? QStringLiteral("Data files have been restored, but the folder now named %1 is not the "
                                        "restored one: that one was moved away as the restore ended, and another "
                                        "folder put under its name, which has not been restored.")
                             .arg(folder)
                       : QStringLiteral("Data files have been restored, but the restored folder was moved away as "
                                        "the restore ended, or a folder above it renamed: nothing is under its name "
                                        "%1 now.")
                             .arg(folder);
    text += move.nowAt.isEmpty()
                ? QStringLiteral(" Where the restored folder went could not be found.")
                : QStringLiteral(" The restored folder is now %1.").arg(QDir::toNativeSeparators(move.nowAt));
    if (!leftovers.isEmpty()) {
        // Each was kept by the move just told, not by a reason of its own.
        QStringList names;
        for (const QString &leftover : leftovers)
            names << leftover.section(QStringLiteral(": "), 0, 0);
        text += QStringLiteral(" The old copies its files replaced could not all be removed; they go when "
                               "Pellandrovick is started in that folder.\n\n")
                + names.join(u'\n');
    }
    return text;
}

QString chosenFolder(QWidget *owner, const QString &caption, const QString &preset)
{
    return gui::FOLDERDIALOG(owner, caption, preset).trimmed();
}

// The data folder's subfolder that backup proposes, spelled as listed.
QString proposedFolder(const BackupContext &c)
{
    return inFolder(c.dataFolder, QStringLiteral("backup"));
}

// Whether path is a folder of its own: a link of the proposed folder's name
// may lead anywhere, and a backup chosen there would be written through it.
bool ownFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where backup's folder choice starts: the proposed folder, made first where
// it is not there yet, since the dialog chooses only a folder that exists.
// Otherwise the choice starts in the data folder; a name in the proposed
// folder's way is told, as the user can mend it, while a data folder this
// user cannot write (read-only media) leaves nothing to mend.
QString backupStart(const BackupContext &c)
{
    const QString proposed = proposedFolder(c);
    if (ownFolder(proposed))
        return proposed;
    QString why;
    if (dbf::io::makeFolder(proposed, &why))
        return proposed;
    if (errno != EEXIST)
        return c.dataFolder;
    gui::WARNINGBOX(c.owner, kWarning,
                    QStringLiteral("The backup folder %1 could not be made: %2. Choose another folder for the backup.")
                        .arg(QDir::toNativeSeparators(proposed), why));
    return c.dataFolder;
}

// Where restore's folder choice starts: where this run last backed up or
// restored, else the folder backup proposes, else the data folder. Without
// one the dialog would open wherever a file was last chosen (the pictures).
QString restoreStart(const BackupContext &c)
{
    if (c.lastFolder && !c.lastFolder->isEmpty() && QFileInfo(*c.lastFolder).isDir())
        return *c.lastFolder;
    const QString proposed = proposedFolder(c);
    return ownFolder(proposed) ? proposed : c.dataFolder;
}

// A rewrite a crash cut short is made whole by an open: a copy taken before
// one would keep the record torn, and its log would not fit the copy. A
// table with other names (a snapshot's) is made whole only in a copy of its
// own, which an open for writing makes first.
void finishPendingRewrites(const QString &dataFolder)
{
    using dbf::io::hasOtherNames;
    for (const QString &name : backupSet()) {
        if (!name.endsWith(QLatin1String(".dbf")))
            continue;
        const QString table = inFolder(dataFolder, name);
        const bool linked = hasOtherNames(table) || hasOtherNames(dbf::io::withExt(table, QStringLiteral("dbt")));
        dbf::DBSERVER(dbf::FILESPEC(table), true, !linked).CLOSE();
    }
}

void noteFolder(const BackupContext &c, const QString &folder)
{
    if (c.lastFolder)
        *c.lastFolder = folder;
}

} // namespace

const QStringList &backupSet() { return dbf::backupSetNames(); }

bool sameFolder(const QString &a, const QString &b)
{
    struct stat sa{}, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ISFILENEWER(const QString &file, const QString &otherFile)
{
    const QFileInfo a(file), b(otherFile);
    if (!a.exists() || !b.exists())
        return false;
    // Local date and time of day, both to the second.
    return a.lastModified().toSecsSinceEpoch() > b.lastModified().toSecsSinceEpoch();
}

DLGBACKUP::DLGBACKUP(QWidget *owner, int mode) : gui::Dialog(owner, /*modal=*/true)
{
    setObjectName(QStringLiteral("DlgBackup"));
    setFixedSize(gui::dialogUnits(0, 0, 248, 65).size());
    const bool restore = mode == 2;
    setWindowTitle(restore ? QStringLiteral("Restore data files.") : QStringLiteral("Backup data files"));
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1",
                                          restore ? QStringLiteral("Restore data files from a previous backup?")
                                                  : QStringLiteral("Backup databases and stationery layouts?"),
                                          gui::dialogUnits(16, 13, 220, 15));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Yes"), gui::dialogUnits(14, 41, 53, 13));
    PUSHBUTTON3 = gui::makeControl<QPushButton>(this, "PUSHBUTTON3", QStringLiteral("&Help"), gui::dialogUnits(98, 41, 53, 13));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Cancel"), gui::dialogUnits(179, 41, 53, 13));
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3})
        b->setAutoDefault(false);
    wireControls();
}

void DLGBACKUP::BUTTONCLICK(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        ENDDIALOG(0);
    else if (name == QLatin1String("PUSHBUTTON2"))
        ENDDIALOG(1);
    else if (name == QLatin1String("PUSHBUTTON3"))
        QUICKHELP();
}

void DLGBACKUP::QUICKHELP() { showBackupQuickHelp(this); }

DLGNEWER::DLGNEWER(QWidget *owner) : gui::Dialog(owner, /*modal=*/true)
{
    setObjectName(QStringLiteral("DlgNewer"));
    setWindowTitle(QStringLiteral("Warning ! Files with more recent dates will be overwriten"));
    setFixedSize(gui::dialogUnits(0, 0, 263, 66).size());
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&No, cancel"), gui::dialogUnits(36, 43, 66, 13));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Yes, continue"), gui::dialogUnits(156, 43, 66, 13));
    FIXEDTEXT1 = gui::makeControl<QLabel>(
        this, "FIXEDTEXT1",
        QStringLiteral("The dates of one or more files in your Pellandrovick directory are newer\r"
                       "than the files to be restored. Do you wish to continue?"),
        gui::dialogUnits(10, 8, 245, 30));
    FIXEDTEXT1->setWordWrap(true);
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2})
        b->setAutoDefault(false);
    wireControls();
}

void DLGNEWER::BUTTONCLICK(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        ENDDIALOG(0);
    else if (name == QLatin1String("PUSHBUTTON2"))
        ENDDIALOG(1);
}

bool SAVEDATAFILES(const BackupContext &c)
{
    {
        DLGBACKUP confirm(c.owner, 1);
        if (confirm.SHOW() != 1)
            return false;
    }
    const QString folder = chosenFolder(c.owner, QStringLiteral("Select folder to which data files will be copied."),
                                        backupStart(c));
    if (folder.isEmpty())
        return true;
    std::optional<gui::BusyCursor> busy(std::in_place);
    if (sameFolder(folder, c.dataFolder)) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning,
                        QStringLiteral("Backup FAILED! Destination folder can not be the same as the source folder. "
                                       "Choose another destination."));
        return false;
    }
    noteFolder(c, folder);
    QString notPlain;
    if (!allPresent(c.dataFolder, &notPlain)) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Data file missing, backup is unusable and will be terminated."));
        return true;
    }
    if (!notPlain.isEmpty()) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Backup FAILED! %1 Nothing has been copied.").arg(notPlain));
        return true;
    }
    if (const QString inTheWay = journalInTheWay(dbf::FileFolder(folder)); !inTheWay.isEmpty()) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Backup FAILED! %1 Nothing has been copied.").arg(inTheWay));
        return true;
    }
    // The set is copied as it stands at one moment: no copy writes it
    // meanwhile.
    dbf::FolderHold folderHold;
    if (!folderHold.take(c.dataFolder)) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning,
                        withReason(QStringLiteral("Backup FAILED! The data files could not be kept from changing "
                                                  "while they are copied. Nothing has been copied."),
                                   folderHold.error()));
        return true;
    }
    finishPendingRewrites(c.dataFolder);
    QString why;
    const bool ok = copyInto(dbf::FileFolder(folder, c.beforeStep), c.dataFolder, backupSet(), &why);
    // Looked at while the hold lives: a data folder that lost its name is
    // told as such, whatever step it stopped, and where it went.
    if (const dbf::HeldFolderMove move = dbf::heldFolderMove(); !ok && move.moved)
        why = dbf::folderHoldLost() + QStringLiteral("\n\n")
              + (move.nowAt.isEmpty() ? QStringLiteral("Where the data folder went could not be found.")
                                      : QStringLiteral("The data folder that was being backed up is now %1.")
                                            .arg(QDir::toNativeSeparators(move.nowAt)));
    folderHold.release();
    busy.reset();
    if (ok)
        gui::WARNINGBOX(c.owner, QStringLiteral("Backup is complete"), QStringLiteral("Data files have been copied."));
    else
        gui::WARNINGBOX(c.owner, kWarning,
                        withReason(QStringLiteral("An error has occurred, backup is unusable and will be terminated."),
                                   why));
    return true;
}

bool GETDATAFILES(const BackupContext &c)
{
    if (c.designersOpen) {
        gui::WARNINGBOX(c.owner, kWarning,
                        QStringLiteral("Close every designer window before restoring data files, so that no open "
                                       "layout is replaced under it."));
        return false;
    }
    {
        DLGBACKUP confirm(c.owner, 2);
        if (confirm.SHOW() != 1)
            return false;
    }
    const QString folder =
        chosenFolder(c.owner, QStringLiteral("Select folder from which data files will be taken"), restoreStart(c));
    if (folder.isEmpty())
        return true;
    std::optional<gui::BusyCursor> busy(std::in_place);
    if (sameFolder(folder, c.dataFolder)) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning,
                        QStringLiteral("Restore FAILED! Destination folder can not be the same as the source folder. "
                                       "Choose another source."));
        return false;
    }
    noteFolder(c, folder);
    // A backup cut short between its renames is not a whole set, and the
    // folder read from is left exactly as it is.
    const dbf::FileFolder source(folder, c.beforeStep);
    if (const QString inTheWay = journalInTheWay(source); !inTheWay.isEmpty()) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Restore FAILED! %1 ").arg(inTheWay) + kUnchanged);
        return true;
    }
    if (dbf::holdsJournal(source)) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning,
                        QStringLiteral("Restore FAILED! The chosen folder holds a backup that was cut short (it "
                                       "holds %1): its files are not one whole set. Back up into it again, or choose "
                                       "another folder. ")
                                .arg(dbf::kJournal)
                            + kUnchanged);
        return true;
    }
    QString notPlain;
    if (!allPresent(folder, &notPlain)) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Data file missing, restore can not continue."));
        return true;
    }
    if (!notPlain.isEmpty()) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Restore FAILED! %1 ").arg(notPlain) + kUnchanged);
        return true;
    }
    const FormatsCheck formats = checkFormats(inFolder(folder, backupSet().at(0)));
    // Every table is read whole before anything of the user's is touched.
    if (const QString fault = setFault(folder); !fault.isEmpty()) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning,
                        QStringLiteral("Restore FAILED! The backup can not be used: %1. ").arg(fault) + kUnchanged);
        return true;
    }
    QStringList names;
    if (formats == FormatsCheck::Compatible)
        names << backupSet().at(0);
    names << backupSet().mid(1);
    // Another copy of the program with a table open would go on writing to
    // the replaced file: refused before any question is asked.
    const auto refuseInUse = [&](const QString &name) {
        busy.reset();
        // Open through another of its names, it may be a copy working in a
        // snapshot of the folder, or in the folder a snapshot was made of.
        const QString where = dbf::io::hasOtherNames(inFolder(c.dataFolder, name))
                                  ? QStringLiteral(", here or in a folder that also names it (a snapshot made with "
                                                   "hard links, or the folder such a snapshot was made of)")
                                  : QString();
        gui::WARNINGBOX(c.owner, kWarning,
                        QStringLiteral("Restore FAILED! The data files are in use: %1 is open in another copy of "
                                       "Pellandrovick (%2)%3. Close it there and restore again. ")
                                .arg(name, holderOf(name), where)
                            + kUnchanged);
        return false;
    };
    for (const QString &name : names)
        if (name.endsWith(QLatin1String(".dbf")) && dbf::io::heldOpen(inFolder(c.dataFolder, name)))
            return refuseInUse(name);
    for (const QString &name : backupSet()) {
        if (ISFILENEWER(inFolder(c.dataFolder, name), inFolder(folder, name))) {
            busy.reset();
            DLGNEWER newer(c.owner);
            if (newer.SHOW() != 1)
                return false;
            break;
        }
    }

    // From here to the end no other copy opens or writes a table of the
    // folder; the tables it has open already are held besides, so that none
    // is opened meanwhile. Both are had before anything is said about the
    // stock formats, so that no refusal follows that message. The hold on
    // the tables goes first at the end.
    dbf::FolderHold folderHold;
    if (!folderHold.take(c.dataFolder)) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning,
                        withReason(QStringLiteral("Restore FAILED! The data folder could not be had alone. ")
                                       + kUnchanged,
                                   folderHold.error()));
        return false;
    }
    // Files an earlier restore or merge could not erase wait in its journal;
    // a new journal would lose them.
    if (dbf::holdsJournal(dbf::FileFolder(c.dataFolder))) {
        folderHold.release();
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning,
                        QStringLiteral("Restore FAILED! Files an earlier restore or merge replaced could not be "
                                       "removed from the data folder yet (%1 lists them); they are tried again at "
                                       "the next start. ")
                                .arg(dbf::kJournal)
                            + kUnchanged);
        return false;
    }
    // The old copies a restore keeps to go back to are whole ones.
    finishPendingRewrites(c.dataFolder);
    std::optional<dbf::TableHold> hold(std::in_place);
    for (const QString &name : names)
        if (name.endsWith(QLatin1String(".dbf")) && !hold->take(inFolder(c.dataFolder, name))) {
            hold.reset();
            folderHold.release();
            return refuseInUse(name);
        }
    switch (formats) {
    case FormatsCheck::Compatible: break;
    case FormatsCheck::Incompatible:
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Incompatible FORMATS.DBF will not be restored."));
        break;
    case FormatsCheck::Unreadable:
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("FORMATS file could not be verified, and was not restored."));
        break;
    }
    QString why;
    QStringList leftovers;
    const Restored restored =
        restoreFiles(dbf::FileFolder(c.dataFolder, c.beforeStep), folder, names, &why, &leftovers);
    // Looked at while the hold lives: it tells where the folder went.
    const dbf::HeldFolderMove move = dbf::heldFolderMove();
    hold.reset();
    folderHold.release();
    busy.reset();
    if (move.moved && (restored == Restored::Done || restored == Restored::DoneWithLeftovers)) {
        gui::WARNINGBOX(c.owner, QStringLiteral("Restore is complete"), restoredElsewhere(c.dataFolder, move, leftovers));
        return true;
    }
    if (move.moved) {
        gui::WARNINGBOX(c.owner, kWarning, restoreMoved(c.dataFolder, move, restored == Restored::NotStarted));
        return true;
    }
    const QString failed = QStringLiteral("An error has occurred, restore could not be completed.");
    switch (restored) {
    case Restored::Done:
        gui::WARNINGBOX(c.owner, QStringLiteral("Restore is complete"), QStringLiteral("Data files have been restored."));
        break;
    case Restored::DoneWithLeftovers:
        gui::WARNINGBOX(c.owner, QStringLiteral("Restore is complete"),
                        QStringLiteral("Data files have been restored. The old copies they replaced could not all be "
                                       "removed; they go at the next start.\n\n")
                            + leftovers.join(u'\n'));
        break;
    case Restored::NotStarted:
        gui::WARNINGBOX(c.owner, kWarning, withReason(failed + u' ' + kUnchanged, why));
        break;
    case Restored::Undone:
        gui::WARNINGBOX(c.owner, kWarning,
                        withReason(failed + QStringLiteral(" It has been undone: the data files are as they were "
                                                           "before it."),
                                   why));
        break;
    case Restored::HalfDone:
        gui::WARNINGBOX(c.owner, kWarning,
                        withReason(failed + QStringLiteral(" It could not be undone either: the data files are half "
                                                           "replaced, and no copy of Pellandrovick reads or saves "
                                                           "them until the restore is finished or undone, which is "
                                                           "tried again whenever they are opened."),
                                   why));
        break;
    }
    return true;
}

} // namespace pv::tools
