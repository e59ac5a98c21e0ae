#include "platform/dbf/journalsteps.h"

#include "platform/dbf/dbtable.h"
#include "platform/dbf/filejournal.h"

#include <algorithm>

namespace pv::dbf {

namespace {

MergeNames &givenMergeNames()
{
    static MergeNames names;
    return names;
}

// Names of the folder are compared as the file systems users keep data on
// may: without regard to case.
bool stepSame(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString tableFile(const QString &base, bool memo) { return base + (memo ? QStringLiteral(".dbt") : QStringLiteral(".dbf")); }

// Every file of the merged tables: each table, and its memo where it has one.
QStringList mergedFiles(const MergeNames &n)
{
    QStringList files;
    for (const MergedTable &t : n.tables) {
        files << tableFile(t.base, false);
        if (t.memo)
            files << tableFile(t.base, true);
    }
    return files;
}

// Whether name is a file of files with suffix after it.
bool ofFiles(const QString &name, const QStringList &files, const QString &suffix = {})
{
    return std::any_of(files.begin(), files.end(), [&](const QString &f) { return stepSame(name, f + suffix); });
}

// Whose files a writer handles: a restore's and a backup's are the backup
// set, the merge's are its tables.
enum class Files { BackupSet, Merged };

QStringList filesOf(Files files)
{
    return files == Files::BackupSet ? backupSetNames() : mergedFiles(mergeNames());
}

// Whether op is in the names that step allows for files.
bool fits(const JournalOp &op, JournalStep step, Files whose)
{
    const MergeNames &n = mergeNames();
    const QStringList files = filesOf(whose);
    const bool rename = op.kind == JournalOp::Rename;
    const bool erase = op.kind == JournalOp::Erase;
    switch (step) {
    case JournalStep::Unknown: return false;
    case JournalStep::PutStaged: return rename && stepSame(op.a, op.b + kStaged) && ofFiles(op.b, files);
    case JournalStep::PutBackCopy: return rename && stepSame(op.a, op.b + kPutBack) && ofFiles(op.b, files);
    case JournalStep::KeepOldFile: {
        if (!rename)
            return false;
        const QStringList merged = mergedFiles(n);
        return std::any_of(merged.begin(), merged.end(), [&](const QString &f) {
            return stepSame(op.b, n.oldFile(f)) && stepSame(op.a, n.oldFile(f) + kStaged);
        });
    }
    // The merge's names are empty for any file but a merged table's, and
    // no name of the journal is empty.
    case JournalStep::PutMerged: return rename && stepSame(op.a, n.merged(op.b));
    case JournalStep::InstallDelivered: return rename && stepSame(op.a, n.delivered(op.b));
    case JournalStep::SetAside: return rename && stepSame(op.b, n.oldFile(op.a));
    case JournalStep::PutBackSetAside: return rename && stepSame(op.a, n.oldFile(op.b));
    case JournalStep::SendBackDelivered: return rename && stepSame(op.b, n.delivered(op.a));
    case JournalStep::CheckMerged: {
        const auto of = n.fileOf(op.a);
        return op.kind == JournalOp::Check && of && !of->second;
    }
    case JournalStep::OldCopyKept:
        return op.kind == JournalOp::Undo && stepSame(op.a, op.b + kPrevious) && ofFiles(op.b, files);
    case JournalStep::OldFileKept: return op.kind == JournalOp::Undo && stepSame(op.a, n.oldFile(op.b));
    case JournalStep::EraseRewriteLog: {
        QStringList tables;
        for (const QString &f : files)
            if (f.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
                tables << f;
        return erase && ofFiles(op.a, tables, QLatin1String(DbTable::kRewriteLogSuffix));
    }
    case JournalStep::EraseOldCopy: return erase && ofFiles(op.a, files, kPrevious);
    case JournalStep::EraseTakenIn: {
        if (!erase)
            return false;
        QStringList taken;
        for (const QString &f : mergedFiles(n))
            taken << n.delivered(f);
        for (const MergedTable &t : n.tables) {
            if (t.older.isEmpty())
                continue;
            taken << tableFile(t.older, false);
            if (t.memo)
                taken << tableFile(t.older, true);
        }
        return ofFiles(op.a, taken);
    }
    case JournalStep::EraseUnusedStaged: return erase && ofFiles(op.a, files, kStaged);
    case JournalStep::EraseUnusedMerged: {
        if (!erase)
            return false;
        QStringList unused;
        for (const QString &f : mergedFiles(n))
            unused << n.merged(f) << n.oldFile(f) + kStaged;
        return ofFiles(op.a, unused);
    }
    }
    return false;
}

// The merged table a name of the merge's belongs to, told by what comes
// before its first dot (its own, delivered or older base); null for the
// merged table being staged, which is no table's yet.
const MergedTable *tableOfName(const QString &name)
{
    const MergeNames &n = mergeNames();
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    for (const MergedTable &t : n.tables)
        if (stepSame(base, t.base) || stepSame(base, n.deliveredPrefix + t.base)
            || (!t.older.isEmpty() && stepSame(base, t.older)))
            return &t;
    return nullptr;
}

using JStep = JournalStep;

// Each writer of the program and the steps it puts in its journals.
struct Writer
{
    JournalKind kind;
    Files files;
    // Every step of one journal is of one table.
    bool oneTable;
    std::vector<JournalStep> steps;
};
const Writer kWriters[] = {
    {JournalKind::Restore,
     Files::BackupSet,
     false,
     {JStep::PutStaged, JStep::EraseRewriteLog, JStep::OldCopyKept, JStep::EraseOldCopy}},
    {JournalKind::Backup, Files::BackupSet, false, {JStep::PutStaged}},
    // A table merged; a delivered table installed; the user's set aside.
    {JournalKind::Merge,
     Files::Merged,
     true,
     {JStep::KeepOldFile, JStep::PutMerged, JStep::EraseRewriteLog, JStep::CheckMerged, JStep::OldFileKept,
      JStep::EraseTakenIn}},
    {JournalKind::Merge, Files::Merged, true, {JStep::EraseRewriteLog, JStep::InstallDelivered}},
    {JournalKind::Merge, Files::Merged, false, {JStep::SetAside}},
    // The undo of a restore, of a table merged, of an install and of a
    // set-aside.
    {JournalKind::Undo, Files::BackupSet, false, {JStep::PutBackCopy, JStep::EraseUnusedStaged, JStep::EraseOldCopy}},
    {JournalKind::Undo, Files::Merged, true, {JStep::PutBackCopy, JStep::EraseUnusedMerged}},
    {JournalKind::Undo, Files::Merged, true, {JStep::SendBackDelivered}},
    {JournalKind::Undo, Files::Merged, false, {JStep::PutBackSetAside}},
};

bool oneTable(const std::vector<JournalOp> &ops)
{
    const MergedTable *table = nullptr;
    for (const JournalOp &op : ops) {
        for (const QString &name : {op.a, op.b}) {
            const MergedTable *t = tableOfName(name);
            if (t && table && t != table)
                return false;
            if (t)
                table = t;
        }
    }
    return true;
}

bool byWriter(std::vector<JournalOp> &ops, const Writer &w)
{
    std::vector<JournalStep> found;
    for (const JournalOp &op : ops) {
        // A writer's own label holds: the undo of a step follows from it.
        const auto it = std::find_if(w.steps.begin(), w.steps.end(), [&](JournalStep s) {
            return (op.step == JournalStep::Unknown || op.step == s) && fits(op, s, w.files);
        });
        if (it == w.steps.end())
            return false;
        found.push_back(*it);
    }
    if (w.oneTable && !oneTable(ops))
        return false;
    for (size_t i = 0; i < ops.size(); ++i)
        ops[i].step = found[i];
    return true;
}

} // namespace

std::optional<std::pair<const MergedTable *, bool>> MergeNames::fileOf(const QString &name) const
{
    for (const MergedTable &t : tables) {
        if (stepSame(name, tableFile(t.base, false)))
            return std::make_pair(&t, false);
        if (t.memo && stepSame(name, tableFile(t.base, true)))
            return std::make_pair(&t, true);
    }
    return std::nullopt;
}

QString MergeNames::oldFile(const QString &file) const
{
    const auto of = fileOf(file);
    return of ? file.chopped(4) + (of->second ? oldMemoExt : oldTableExt) : QString();
}

QString MergeNames::delivered(const QString &file) const
{
    return fileOf(file) ? deliveredPrefix + file : QString();
}

QString MergeNames::merged(const QString &file) const
{
    return fileOf(file) ? mergedBase + file.right(4) : QString();
}

void setMergeNames(const MergeNames &names) { givenMergeNames() = names; }

const MergeNames &mergeNames() { return givenMergeNames(); }

const QStringList &backupSetNames()
{
    static const QStringList set{QStringLiteral("formats.dbf"), QStringLiteral("layout.dbf"),
                                 QStringLiteral("layout.dbt"), QStringLiteral("seating.dbf")};
    return set;
}

namespace journal {

namespace {

JournalOp stepOp(JournalOp::Kind kind, const QString &a, const QString &b, JournalStep step, int count = 0)
{
    return {kind, a, b, count, step};
}

} // namespace

JournalOp putStaged(const QString &name) { return stepOp(JournalOp::Rename, name + kStaged, name, JStep::PutStaged); }

JournalOp keepOldFile(const QString &file)
{
    const QString old = mergeNames().oldFile(file);
    return stepOp(JournalOp::Rename, old + kStaged, old, JStep::KeepOldFile);
}

JournalOp putMerged(const QString &file)
{
    return stepOp(JournalOp::Rename, mergeNames().merged(file), file, JStep::PutMerged);
}

JournalOp installDelivered(const QString &file)
{
    return stepOp(JournalOp::Rename, mergeNames().delivered(file), file, JStep::InstallDelivered);
}

JournalOp setAside(const QString &file)
{
    return stepOp(JournalOp::Rename, file, mergeNames().oldFile(file), JStep::SetAside);
}

JournalOp checkMerged(const QString &table, int count)
{
    return stepOp(JournalOp::Check, table, {}, JStep::CheckMerged, count);
}

JournalOp oldCopyKept(const QString &name) { return stepOp(JournalOp::Undo, name + kPrevious, name, JStep::OldCopyKept); }

JournalOp oldFileKept(const QString &file)
{
    return stepOp(JournalOp::Undo, mergeNames().oldFile(file), file, JStep::OldFileKept);
}

JournalOp eraseRewriteLog(const QString &table)
{
    return stepOp(JournalOp::Erase, table + QLatin1String(DbTable::kRewriteLogSuffix), {}, JStep::EraseRewriteLog);
}

JournalOp eraseOldCopy(const QString &name) { return stepOp(JournalOp::Erase, name + kPrevious, {}, JStep::EraseOldCopy); }

JournalOp eraseTakenIn(const QString &name) { return stepOp(JournalOp::Erase, name, {}, JStep::EraseTakenIn); }

JournalOp putBackCopy(const QString &name) { return stepOp(JournalOp::Rename, name + kPutBack, name, JStep::PutBackCopy); }

JournalOp renamedBack(const JournalOp &op)
{
    return stepOp(JournalOp::Rename, op.b, op.a,
                  op.step == JStep::SetAside ? JStep::PutBackSetAside : JStep::SendBackDelivered);
}

JournalOp eraseUnused(const JournalOp &op)
{
    return stepOp(JournalOp::Erase, op.a, {},
                  op.step == JStep::PutStaged ? JStep::EraseUnusedStaged : JStep::EraseUnusedMerged);
}

bool ownSteps(std::vector<JournalOp> &ops, JournalKind kind)
{
    return std::any_of(std::begin(kWriters), std::end(kWriters),
                       [&](const Writer &w) { return w.kind == kind && byWriter(ops, w); });
}

} // namespace journal

} // namespace pv::dbf
