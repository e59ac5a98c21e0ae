#pragma once
// Safe replacement of the data folder's files. New files are staged beside
// the old ones, synced, and renamed into place under a journal: a run cut
// short by a failure or a crash is finished from the journal at the next
// start, so a table is never left half replaced or with another table's memo.
#include "platform/dbf/journalsteps.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace pv::dbf {

// Called with a short description before each file step ("rename temp.dbf
// layout.dbf"); returning false makes that step fail. Tests throw from it to
// stop a run dead, as a crash would.
using FileStepHook = std::function<bool(const QString &step)>;
// For fault tests: the hook of every folder made without one of its own, as
// the recovery of a journal at a table's open or write makes its folder.
// Returns the hook it replaces.
FileStepHook setFolderStepHook(FileStepHook hook);

// The data folder's one journal; the start-up finishes whatever it names.
inline const QString kJournal = QStringLiteral("merge.jnl");
// Suffix of copies not yet in place.
inline const QString kStaged = QStringLiteral(".new");
// Suffix of the old copies a restore keeps until its journal is done.
inline const QString kPrevious = QStringLiteral(".prv");
// Suffix of an undo's copies of old files, before they are put back: a name
// only the undo's journal reads.
inline const QString kPutBack = QStringLiteral(".pbk");

bool syncPath(const QString &path, bool directory);

// A folder's files, every step passed by the hook first.
class FileFolder
{
public:
    FileFolder(const QString &dir, FileStepHook hook = {});

    QString dir() const { return m_dir; }
    QString path(const QString &name) const;
    bool exists(const QString &name) const;
    // False when the hook fails the step, or when this process has lost
    // its hold on the data folder (see folderHoldLost); lastError says so.
    bool step(const QString &what) const;
    // False, with lastError saying why, once this process has lost its hold
    // on the data folder: nothing more of it may take effect.
    bool holdKept() const;

    bool rename(const QString &from, const QString &to) const;
    bool erase(const QString &name) const;
    // Scratch files go without asking: losing one costs nothing. Nothing
    // goes by name once the hold on the data folder is lost: the next holder
    // tidies what is left.
    void discard(const QString &name) const;
    bool sync(const QString &name) const;
    void syncFolder() const;
    // The same, told to the hook as the step "sync folder" where its place
    // among the other steps is what keeps a crash safe; what the hook
    // answers changes nothing, as a folder sync that fails changes nothing.
    void syncFolderStep() const;
    // A byte copy that is on disk when this returns true, with the source's
    // time of last change. Either name may be a full path outside the folder.
    // A copy that fails once made is removed again.
    bool copy(const QString &from, const QString &to) const;

    // Why the last failed step failed, as the system put it ("layout.dbt: No
    // space left on device"); empty when it gave no reason.
    QString lastError() const { return m_error; }
    // The erasures of the last journal run that failed, each with the
    // system's reason ("layout.dbt.prv: Input/output error"), and how many
    // renames it carried out.
    QStringList notErased() const { return m_notErased; }
    int renamed() const { return m_renamed; }
    void setRunOutcome(const QStringList &notErased, int renamed) const
    {
        m_notErased = notErased;
        m_renamed = renamed;
    }
    // Notes why a step on name failed; returns false.
    bool failed(const QString &name, const QString &why) const;

private:
    QString m_dir;
    FileStepHook m_hook;
    mutable QString m_error;
    mutable QStringList m_notErased;
    mutable int m_renamed = 0;
};

// Keeps every other server, of this process or another, from opening tables
// while their files are replaced. Released when it goes.
class TableHold
{
public:
    TableHold() = default;
    ~TableHold();
    TableHold(const TableHold &) = delete;
    TableHold &operator=(const TableHold &) = delete;

    // False when a server has the table open already. A table a snapshot
    // also names is only looked at, never held: the snapshot's copies open
    // it by their own name. A missing file, and
    // whatever under the name is no table file of the folder's own (a link,
    // a pipe, the folder's lock file), is held trivially: nothing is opened
    // through it.
    bool take(const QString &tablePath);

private:
    std::vector<int> m_fds;
};

// Done: every rename carried out; an erasure that failed is listed by
// FileFolder::notErased, and the journal then stays to try it again. Stopped: the check refused the new
// table; the old one is back in its place and nothing is erased. Failed: a
// rename did not happen; the journal stays.
enum class JournalResult { Done, Stopped, Failed };

// Puts a new journal in place, where none is; false when the hold on the
// folder is lost meanwhile, or when ops are not all steps a writer of kind
// puts in its journals (see journal::ownSteps): what would be read back as
// damage is never written. A journal that could be undone records what each
// file its renames replace is as it is written (absent, or its size and a
// checksum of its bytes), so that whoever finds it cut short can tell whether
// anyone saved since.
bool writeJournal(const FileFolder &f, const std::vector<JournalOp> &ops, JournalKind kind);
// Carries the steps out in order. An erasure among the renames is carried
// out in its place and fails the run as a rename does. Once every step
// before the erasures that end the journal is done, a journal that could
// still be undone is written again with those erasures alone before any of
// them is carried out. Past its renames (no source of a rename is left) a
// journal is only ever finished, whether or not that rewrite was made: its
// check is not made again, and it is never undone.
JournalResult runJournal(const FileFolder &f, const std::vector<JournalOp> &ops, JournalKind kind);

// The folder's journal as written, or nullopt when there is none or it is
// damaged: cut short, too long, naming anything but plain file names of its
// own folder, or holding any step that no writer of its kind puts there, in
// the names that step allows (compared without regard to case).
struct FileState
{
    QString name;
    bool present = false;
    qint64 size = 0;
    quint64 sum = 0;
    bool operator==(const FileState &o) const
    {
        return present == o.present && (!present || (size == o.size && sum == o.sum));
    }
};
struct Journal
{
    JournalKind kind = JournalKind::None;
    // What the files its renames replace were when it was written.
    std::vector<FileState> was;
    std::vector<JournalOp> ops;
};
std::optional<Journal> readJournal(const FileFolder &f);

// Finished: carried out to its end. Undone: it could not be, and what it had
// replaced is back as it was. Failed: neither; the journal stays, and no set
// of the folder may be read or written until it is done. Damaged: a journal
// that is not one the program wrote; nothing of it is carried out.
enum class Recovery { None, Finished, Undone, Failed, Damaged };
struct Recovered
{
    Recovery how = Recovery::None;
    JournalKind kind = JournalKind::None;
    QString why;           // the step that failed, as the system put it
    QStringList notErased; // erasures that failed; the journal stays for them
    bool acted = false;    // this run renamed or put back files
    QStringList twins;     // Damaged: the journal's names, listed twice in spellings that differ only in case
};
// Finishes a journal left in the folder by a run cut short, or, when that
// cannot be done, undoes it from the old copies it names. One that is not
// past its renames is undone rather than finished when a file its remaining
// renames would replace is no longer as it recorded: another copy saved
// since (its own copy had lost the folder), and finishing would overwrite
// that.
Recovered recoverJournal(const FileFolder &f);
// Whether anything stands under the journal's name: a journal, or whatever
// is in its place (a link, even one that leads nowhere, a pipe, a folder),
// which keeps the data files from being read or written as a damaged
// journal does.
bool holdsJournal(const FileFolder &f);
// What stands under the journal's name when it is no file at all, as the
// user is told it ("merge.jnl is a symbolic link to ..."); empty for a file
// or nothing. Nothing it leads to is opened or read.
QString journalNotAFile(const FileFolder &f);
// What to tell the user about it; empty when there was no journal.
QString recoveryNotice(const Recovered &r);
// recoverJournal, true when the folder's files are whole: finished, undone,
// or none was there.
bool finishJournal(const FileFolder &f);
// Once no journal is left: removes what a run cut short left of the named
// files of the program's own: their staged and old copies and the new file
// of a replace (for an index, its new file). Only these names count, in any
// letter case; a user's file that merely looks alike stays. In a folder
// that cannot be listed these names are tried one by one (a scratch name
// mkstemp made cannot be, and stays). Nothing goes
// while the table heldBy (empty: each file's own table) is open in a server,
// as its run may still be going.
void discardLeftovers(const FileFolder &f, const QStringList &names, const QString &heldBy = {});

} // namespace pv::dbf
