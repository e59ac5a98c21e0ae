#include "tools/backup.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filespec.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/system.h"
#include "tools/quickhelp.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <optional>

namespace pv::tools {

namespace {

const QString kWarning = QStringLiteral("WARNING!!!");
// Previous data files kept beside the new ones until a restore has succeeded.
const QString kPrevious = QStringLiteral(".prv");

QString inFolder(const QString &folder, const QString &name)
{
    return dbf::resolvePath(QDir(folder).filePath(name));
}

bool allPresent(const QString &folder)
{
    for (const QString &name : backupSet())
        if (!QFileInfo::exists(inFolder(folder, name)))
            return false;
    return true;
}

enum class FormatsCheck { Compatible, Incompatible, Unreadable };

FormatsCheck checkFormats(const QString &path)
{
    dbf::DBSERVER t(dbf::FILESPEC(path), true, true);
    if (!t.STATUS().isEmpty())
        return FormatsCheck::Unreadable;
    const bool has = t.FIELDPOS(QStringLiteral("FVER")) > 0;
    t.CLOSE();
    return has ? FormatsCheck::Compatible : FormatsCheck::Incompatible;
}

// Copies the files into the folder under their own names: all are staged
// and synced first, then renamed into place.
bool copyInto(const dbf::FileFolder &target, const QString &sourceFolder, const QStringList &names)
{
    QStringList staged;
    bool ok = true;
    for (const QString &name : names) {
        if (!target.copy(inFolder(sourceFolder, name), name + dbf::kStaged)) {
            ok = false;
            break;
        }
        staged << name;
    }
    for (const QString &name : staged) {
        if (!ok)
            target.discard(name + dbf::kStaged);
        else if (!target.rename(name + dbf::kStaged, name))
            ok = false;
    }
    target.syncFolder();
    return ok;
}

// Replaces the data files by the chosen folder's: new files and copies of
// the old ones staged and synced, then renamed in under the journal. A run
// cut short after the journal is written is finished at the next start.
bool restoreFiles(const dbf::FileFolder &data, const QString &sourceFolder, const QStringList &names)
{
    auto discardStaged = [&] {
        for (const QString &name : names) {
            data.discard(name + dbf::kStaged);
            data.discard(name + kPrevious);
        }
    };
    std::vector<dbf::JournalOp> ops;
    for (const QString &name : names) {
        if (!data.copy(inFolder(sourceFolder, name), name + dbf::kStaged)
            || (data.exists(name) && !data.copy(name, name + kPrevious))) {
            discardStaged();
            return false;
        }
        ops.push_back({dbf::JournalOp::Rename, name + dbf::kStaged, name});
    }
    for (const QString &name : names)
        ops.push_back({dbf::JournalOp::Erase, name + kPrevious});
    if (!dbf::writeJournal(data, ops)) {
        discardStaged();
        return false;
    }
    if (dbf::runJournal(data, ops) == dbf::JournalResult::Done)
        return true;
    // One more try of what is left; otherwise the next start finishes it.
    return dbf::finishJournal(data) && !data.exists(dbf::kJournal);
}

QString chosenFolder(QWidget *owner, const QString &caption, const QString &preset)
{
    return gui::FOLDERDIALOG(owner, caption, preset).trimmed();
}

} // namespace

const QStringList &backupSet()
{
    static const QStringList set{QStringLiteral("formats.dbf"), QStringLiteral("layout.dbf"),
                                 QStringLiteral("layout.dbt"), QStringLiteral("seating.dbf")};
    return set;
}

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
                                        QDir(c.dataFolder).filePath(QStringLiteral("backup")));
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
    if (!allPresent(c.dataFolder)) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Data file missing, backup is unusable and will be terminated."));
        return true;
    }
    const bool ok = copyInto(dbf::FileFolder(folder, c.beforeStep), c.dataFolder, backupSet());
    busy.reset();
    if (ok)
        gui::WARNINGBOX(c.owner, QStringLiteral("Backup is complete"), QStringLiteral("Data files have been copied."));
    else
        gui::WARNINGBOX(c.owner, kWarning,
                        QStringLiteral("An error has occurred, backup is unusable and will be terminated."));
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
    const QString folder = chosenFolder(c.owner, QStringLiteral("Select folder from which data files will be taken"), {});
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
    if (!allPresent(folder)) {
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Data file missing, restore can not continue."));
        return true;
    }
    for (const QString &name : backupSet()) {
        if (ISFILENEWER(inFolder(c.dataFolder, name), inFolder(folder, name))) {
            busy.reset();
            DLGNEWER newer(c.owner);
            if (newer.SHOW() != 1)
                return false;
            break;
        }
    }

    QStringList names;
    switch (checkFormats(inFolder(folder, backupSet().at(0)))) {
    case FormatsCheck::Compatible: names << backupSet().at(0); break;
    case FormatsCheck::Incompatible:
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("Incompatible FORMATS.DBF will not be restored."));
        break;
    case FormatsCheck::Unreadable:
        busy.reset();
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("FORMATS file could not be verified, and was not restored."));
        break;
    }
    names << backupSet().mid(1);
    const bool ok = restoreFiles(dbf::FileFolder(c.dataFolder, c.beforeStep), folder, names);
    busy.reset();
    if (ok)
        gui::WARNINGBOX(c.owner, QStringLiteral("Restore is complete"), QStringLiteral("Data files have been restored."));
    else
        gui::WARNINGBOX(c.owner, kWarning, QStringLiteral("An error has occurred, restore could not be completed."));
    return true;
}

} // namespace pv::tools
