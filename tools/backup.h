#pragma once
// Backup and restore of the data files: the four files of the backup set
// copied to a folder the user picks, and back. A restore replaces the data
// files all together through the data folder's journal, so a failure or a
// crash at any step never leaves a table beside another table's memo.
#include "platform/dbf/filejournal.h"
#include "platform/gui/dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>

namespace pv::tools {

// The backup set, in the order every step handles it.
const QStringList &backupSet();

// True when both paths name the same folder on disk, whatever their spelling.
bool sameFolder(const QString &a, const QString &b);

// True when file was changed later than otherFile, to the second; false when
// either is missing.
bool ISFILENEWER(const QString &file, const QString &otherFile);

// The confirmation of both commands: mode 1 backup, 2 restore.
class DLGBACKUP : public gui::Dialog
{
    Q_OBJECT
public:
    DLGBACKUP(QWidget *owner, int mode);

    QLabel *FIXEDTEXT1;
    QPushButton *PUSHBUTTON1; // "&Cancel"
    QPushButton *PUSHBUTTON2; // "&Yes"
    QPushButton *PUSHBUTTON3; // "&Help"

    void BUTTONCLICK(gui::ControlEvent &event) override;
    // Shows the backup help page; the confirmation stays open.
    void QUICKHELP();
};

// The warning that the data folder holds newer files.
class DLGNEWER : public gui::Dialog
{
    Q_OBJECT
public:
    explicit DLGNEWER(QWidget *owner);

    QPushButton *PUSHBUTTON1; // "&No, cancel"
    QPushButton *PUSHBUTTON2; // "&Yes, continue"
    QLabel *FIXEDTEXT1;

    void BUTTONCLICK(gui::ControlEvent &event) override;
};

struct BackupContext
{
    QWidget *owner = nullptr;
    QString dataFolder;
    // A designer holds the tables open; a restore waits until it is closed.
    bool designersOpen = false;
    // Every file step of a restore passes it first (tests inject faults).
    dbf::FileStepHook beforeStep;
    // The folder last backed up to or restored from in this run, kept by
    // the caller: both commands note the folder they used, and restore's
    // folder choice starts there.
    QString *lastFolder = nullptr;
};

// The backup command: false when it ended at the confirmation or the
// data-folder refusal.
bool SAVEDATAFILES(const BackupContext &context);
// The restore command: false when it ended at the refusal while designers
// are open, the confirmation, the data-folder refusal or the newer-files
// warning.
bool GETDATAFILES(const BackupContext &context);

} // namespace pv::tools
