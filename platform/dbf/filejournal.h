#pragma once
// Safe replacement of the data folder's files. New files are staged beside
// the old ones, synced, and renamed into place under a journal: a run cut
// short by a failure or a crash is finished from the journal at the next
// start, so a table is never left half replaced or with another table's memo.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace pv::dbf {

// Called with a short description before each file step ("rename temp.dbf
// layout.dbf"); returning false makes that step fail. Tests throw from it to
// stop a run dead, as a crash would.
using FileStepHook = std::function<bool(const QString &step)>;

// The data folder's one journal; the start-up finishes whatever it names.
inline const QString kJournal = QStringLiteral("merge.jnl");
// Suffix of copies not yet in place.
inline const QString kStaged = QStringLiteral(".new");
// Suffix of the old copies a restore keeps until its journal is done.
inline const QString kPrevious = QStringLiteral(".prv");

bool syncPath(const QString &path, bool directory);

// A folder's files, every step passed by the hook first.
class FileFolder
{
public:
    FileFolder(const QString &dir, FileStepHook hook = {});

    QString dir() const { return m_dir; }
    QString path(const QString &name) const;
    bool exists(const QString &name) const;
    bool step(const QString &what) const { return !m_hook || m_hook(what); }

    bool rename(const QString &from, const QString &to) const;
    bool erase(const QString &name) const;
    // Scratch files go without asking: losing one costs nothing.
    void discard(const QString &name) const;
    bool sync(const QString &name) const;
    void syncFolder() const;
    // A byte copy that is on disk when this returns true, with the source's
    // time of last change. Either name may be a full path outside the folder.
    bool copy(const QString &from, const QString &to) const;

    // Why the last failed step failed, as the system put it ("layout.dbt: No
    // space left on device"); empty when it gave no reason.
    QString lastError() const { return m_error; }
    // Notes why a step on name failed; returns false.
    bool failed(const QString &name, const QString &why) const;

private:
    QString m_dir;
    FileStepHook m_hook;
    mutable QString m_error;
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

    // False when a server has the table open already; a missing file is
    // held trivially.
    bool take(const QString &tablePath);

private:
    std::vector<int> m_fds;
};

// Renames, a check and erasures carried out in order, again after a crash.
// Every rename's source is complete and on disk before the journal is
// written, so finishing it is always possible.
struct JournalOp
{
    // Undo: put the old copy a back as b; only when the check refused the
    // new table.
    enum Kind { Rename, Check, Undo, Erase } kind;
    QString a;
    QString b;  // rename or undo target
    int count = 0; // check: records the table must hold at least
};

// Done: all carried out. Stopped: the check refused the new table; the old
// one is back in its place and nothing is erased. Failed: a step did not
// happen; the journal stays for the next start.
enum class JournalResult { Done, Stopped, Failed };

bool writeJournal(const FileFolder &f, const std::vector<JournalOp> &ops);
JournalResult runJournal(const FileFolder &f, const std::vector<JournalOp> &ops);
// Writes the journal and carries it out; true when all was done.
bool commitJournal(const FileFolder &f, const std::vector<JournalOp> &ops);
// Carries out a journal left by an interrupted run; true when there was
// none or it was finished (or stopped by its check).
bool finishJournal(const FileFolder &f);
// Once no journal is left: removes what a run cut short left of the named
// files of the program's own: their staged and old copies and the new file
// of a replace (for an index, its new file). Only these names count, in any
// letter case; a user's file that merely looks alike stays. Nothing goes
// while the table heldBy (empty: each file's own table) is open in a server,
// as its run may still be going.
void discardLeftovers(const FileFolder &f, const QStringList &names, const QString &heldBy = {});

} // namespace pv::dbf
