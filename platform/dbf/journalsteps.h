#pragma once
// The steps a journal of the data folder may hold, each named by what it is
// for and with the names it allows. Every writer builds its journal from
// these, and the reader accepts a journal only when each of its steps is one
// that a writer of its kind puts there: a journal the program writes is one
// it reads, and one it did not write changes nothing.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pv::dbf {

// What a journal was written for, so that whoever finishes it can say so.
// None: no journal was read.
enum class JournalKind { None, Restore, Merge, Backup, Undo };

enum class JournalStep {
    Unknown,
    // A restore's or a backup's staged copy put in place over its name.
    PutStaged,
    // The merge: the user's table or memo kept as its old file, by a staged
    // copy put in place.
    KeepOldFile,
    // The merge: the merged table or memo put in place over the user's.
    PutMerged,
    // The merge: a delivered table or memo put in place of a missing one.
    InstallDelivered,
    // The merge: the user's table or memo renamed to its old file, so the
    // delivered one goes in its place.
    SetAside,
    // The merge: the merged table must hold at least this many records.
    CheckMerged,
    // An undo entry: the old copy a restore keeps of a file it replaces.
    OldCopyKept,
    // An undo entry: the old file the merge keeps of the table it replaces.
    OldFileKept,
    // The rewrite log of a table that is replaced: an entry is tied to its
    // table by device and inode alone, which the disk hands out again, so
    // the old table's log must never meet the new.
    EraseRewriteLog,
    // A restore's old copy, once nothing can need it.
    EraseOldCopy,
    // The delivered and the older tables a merge took in.
    EraseTakenIn,
    // An undo: a copy made from an old copy or an old file put back. The
    // copy has a name of its own, which no forward journal reads: a copy
    // cut short is never taken for a staged one.
    PutBackCopy,
    // An undo: a table set aside taken back from its old file.
    PutBackSetAside,
    // An undo: a delivered table installed sent back to its delivered name.
    SendBackDelivered,
    // An undo: a restore's staged copy that never went in.
    EraseUnusedStaged,
    // An undo: what a merge made that never went in (the merged table, the
    // staged old files).
    EraseUnusedMerged,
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
    JournalStep step = JournalStep::Unknown;
};

// The names the start-up merge gives its files, told by the merge itself.
struct MergedTable
{
    QString base;  // "layout"
    bool memo = false;
    QString older; // an older table merged in first, or empty
};
struct MergeNames
{
    QString mergedBase;      // the merged table, staged before it goes in
    QString deliveredPrefix; // a delivered table waits as its table's name with this before it
    QString oldTableExt;     // a user's table kept as its old file
    QString oldMemoExt;      // and its memo
    std::vector<MergedTable> tables;

    // For a file of a merged table (its .dbf, or its .dbt when it has a
    // memo), in any letter case: the table and whether it is the memo.
    std::optional<std::pair<const MergedTable *, bool>> fileOf(const QString &name) const;
    // The names the merge gives the file of a merged table; empty for any
    // other file.
    QString oldFile(const QString &file) const;
    QString delivered(const QString &file) const;
    QString merged(const QString &file) const;
};
// Given once by the merge; until then no merge step is accepted.
void setMergeNames(const MergeNames &names);
const MergeNames &mergeNames();

// The files a restore and a backup copy, in the order each step handles
// them: the reader accepts their steps for these alone.
const QStringList &backupSetNames();

namespace journal {

JournalOp putStaged(const QString &name);
JournalOp keepOldFile(const QString &file);
JournalOp putMerged(const QString &file);
JournalOp installDelivered(const QString &file);
JournalOp setAside(const QString &file);
JournalOp checkMerged(const QString &table, int count);
JournalOp oldCopyKept(const QString &name);
JournalOp oldFileKept(const QString &file);
JournalOp eraseRewriteLog(const QString &table);
JournalOp eraseOldCopy(const QString &name);
// The delivered or older table's file itself.
JournalOp eraseTakenIn(const QString &name);

// The steps of an undo: the file a copy is put back over; the inverse of
// an install or a set-aside; the erasure of what a rename of op would have
// put in place, had it run. What an undo holds is checked as it is written.
JournalOp putBackCopy(const QString &name);
JournalOp renamedBack(const JournalOp &op);
JournalOp eraseUnused(const JournalOp &op);

// Whether every step of ops is one that a writer of kind puts there, in the
// names that step allows for that writer's files, all of them of one writer
// (and of one table, for a writer that handles one). When they are, each
// op's step is set to what it is for; a step given already must be that.
bool ownSteps(std::vector<JournalOp> &ops, JournalKind kind);

} // namespace journal

} // namespace pv::dbf
