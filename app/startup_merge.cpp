#include "app/startup_merge.h"

#include "app/leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/folderlock.h"
#include "platform/dbf/filespec.h"
#include "platform/gui/msgbox.h"

namespace pv::app {

using pv::dbf::DBSERVER;
using pv::dbf::FILESPEC;
using pv::dbf::JournalOp;
using pv::dbf::JournalResult;
using pv::dbf::kJournal;
using pv::dbf::kStaged;
using Folder = pv::dbf::FileFolder;

namespace {


using KeyFn = QString (*)(const DBSERVER &);

QString text(const DBSERVER &t, const char *field)
{
    return t.FIELDGET(QString::fromLatin1(field)).toString();
}

QString layoutKey(const DBSERVER &t) { return text(t, "LODE") + text(t, "FOID"); }
QString formatKey(const DBSERVER &t) { return text(t, "FOID"); }
QString seatingKey(const DBSERVER &t)
{
    const long seat = qRound64(t.FIELDGET(QStringLiteral("FIRSTSEAT")).toDouble());
    const QString seatText = seat > 9999 || seat < -999 ? QStringLiteral("****")
                                                          : QString::number(seat).rightJustified(4, QLatin1Char(' '));
    return text(t, "THEATER") + text(t, "SECTION") + text(t, "FIRSTROW") + seatText + text(t, "ODDEVENALL");
}

// The names the merge gives its files. The journal's reader accepts the
// merge's steps in these names alone.
const pv::dbf::MergeNames &mergeNames()
{
    static const pv::dbf::MergeNames names{QStringLiteral("temp"),
                                           QStringLiteral("x"),
                                           QStringLiteral(".olf"),
                                           QStringLiteral(".olt"),
                                           {{QStringLiteral("layout"), true, QStringLiteral("_layout")},
                                            {QStringLiteral("formats"), false, {}},
                                            {QStringLiteral("seating"), false, {}}}};
    return names;
}

// Given before anything can read a journal: a journal is read whenever a
// copy takes the data folder.
[[maybe_unused]] const bool g_mergeNamesGiven = (pv::dbf::setMergeNames(mergeNames()), true);

QString dbf(const QString &base) { return base + QStringLiteral(".dbf"); }
QString dbt(const QString &base) { return base + QStringLiteral(".dbt"); }
QString olf(const QString &base) { return mergeNames().oldFile(dbf(base)); }
QString olt(const QString &base) { return mergeNames().oldFile(dbt(base)); }
QString delivered(const QString &base) { return mergeNames().deliveredPrefix + base; }
const QString &mergedBase() { return mergeNames().mergedBase; }

// One delivered table and how it joins the user's.
struct TableMerge
{
    QString user;        // "layout"
    QString delivered;   // "xlayout"
    bool memo;           // the table comes with a .dbt that travels with it
    QString older;       // an older table merged in first, or empty
    QStringList sources; // appended in this order; the first of a key wins
    QString keyExpr;
    KeyFn key;
    QString what; // as the user knows them: "layouts"
};

TableMerge tableMerge(int i, QStringList sources, QString keyExpr, KeyFn key, QString what)
{
    const pv::dbf::MergedTable &t = mergeNames().tables.at(i);
    for (QString &s : sources)
        if (s.isEmpty())
            s = delivered(t.base);
    return {t.base, delivered(t.base), t.memo, t.older, sources, keyExpr, key, what};
}

// Sources named empty are the delivered table.
const TableMerge &layoutsMerge()
{
    static const TableMerge m = tableMerge(0, {mergeNames().tables.at(0).older, mergeNames().tables.at(0).base, {}},
                                           layoutKeyExpression(), layoutKey, QStringLiteral("layouts"));
    return m;
}
const TableMerge &formatsMerge()
{
    static const TableMerge m = tableMerge(1, {{}, mergeNames().tables.at(1).base}, formatKeyExpression(), formatKey,
                                           QStringLiteral("stock formats"));
    return m;
}
const TableMerge &seatingMerge()
{
    static const TableMerge m = tableMerge(2, {mergeNames().tables.at(2).base, {}}, seatingKeyExpression(),
                                           seatingKey, QStringLiteral("seating blocks"));
    return m;
}

// Visible records of a table and their keys; nullopt when it does not open.
struct TableKeys
{
    int count = 0;
    QSet<QString> keys;
};

std::optional<TableKeys> readKeys(const Folder &f, const QString &file, KeyFn key, QString *why = nullptr)
{
    DBSERVER t(FILESPEC(f.path(file)), false, true);
    if (!t.STATUS().isEmpty()) {
        if (why)
            *why = t.STATUS();
        return std::nullopt;
    }
    TableKeys out;
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1)) {
        ++out.count;
        out.keys.insert(key(t));
    }
    t.CLOSE();
    return out;
}

// ---- The merge of one table

// Skipped: nothing was delivered. Failed: the merged table could not be
// built or put in place, for the reason in g_lastWhy; NoSpace: the same, as
// the disk is full; InUse: skipped as another copy has the table open;
// Refused: the merged table failed its check and the user's is back. The
// delivered table waits for the next start in each case. Undone: a rename
// failed twice and what had been replaced is back; Stop: it could be
// neither finished nor undone, and the journal stays. Pending: done, but an
// erasure failed (g_notErased) and the journal stays to try it again at the
// next start; nothing else is replaced meanwhile.
enum class Outcome { Done, Skipped, Failed, NoSpace, InUse, Refused, Undone, Pending, Stop };

// The last failure of the run, as the system put it.
QString g_lastWhy;
QStringList g_notErased;

// A step failed because the disk (or the user's share of it) is full.
bool outOfSpace(const QString &why)
{
    for (int e : {ENOSPC, EDQUOT})
        if (why.contains(QString::fromLocal8Bit(std::strerror(e))))
            return true;
    return false;
}

Outcome failedFor(const QString &why)
{
    g_lastWhy = why;
    return outOfSpace(why) ? Outcome::NoSpace : Outcome::Failed;
}

// A run of the merge's own journal that failed: tried once more to its end,
// otherwise undone, before the start goes on.
// A run that went to its end: done, or done with files it could not erase,
// which its journal keeps for the next start.
Outcome doneOrPending(const Folder &f)
{
    g_notErased = f.notErased();
    return g_notErased.isEmpty() ? Outcome::Done : Outcome::Pending;
}

Outcome afterFailedRun(const Folder &f)
{
    // A copy that lost the folder changes nothing here (every step of the
    // recovery refuses) and stops on the lost hold right after.
    const pv::dbf::Recovered r = pv::dbf::recoverJournal(f);
    g_lastWhy = r.why;
    g_notErased = r.notErased;
    switch (r.how) {
    case pv::dbf::Recovery::Finished: return r.notErased.isEmpty() ? Outcome::Done : Outcome::Pending;
    case pv::dbf::Recovery::None: return Outcome::Done;
    case pv::dbf::Recovery::Undone: return Outcome::Undone;
    case pv::dbf::Recovery::Failed:
    case pv::dbf::Recovery::Damaged: break;
    }
    return Outcome::Stop;
}

void discardScratch(const Folder &f)
{
    for (const QString &name : {dbf(QStringLiteral("nustru")), dbt(QStringLiteral("nustru")),
                                QStringLiteral("lname.ntx")})
        f.discard(name);
}

void discardTemp(const Folder &f)
{
    f.discard(dbf(mergedBase()));
    f.discard(dbt(mergedBase()));
}

// Builds the merged table (with its memo): the sources' records, one per key, the
// first appended of a key kept, in key order. On failure why says what the
// engine said.
bool buildMerged(const Folder &f, const TableMerge &m, const QStringList &sources, QString *why)
{
    {
        DBSERVER delivered(FILESPEC(f.path(dbf(m.delivered))), false, true);
        if (!delivered.STATUS().isEmpty()) {
            *why = delivered.STATUS();
            return false;
        }
        if (!f.step(QStringLiteral("copy %1 nustru.dbf").arg(dbf(m.delivered)))
            || !delivered.COPYDB(FILESPEC(f.path(QStringLiteral("nustru.dbf"))))) {
            *why = delivered.STATUS();
            return false;
        }
        delivered.CLOSE();
    }
    DBSERVER nustru(FILESPEC(f.path(QStringLiteral("nustru.dbf"))), false, false);
    auto failed = [&] {
        *why = nustru.STATUS();
        return false;
    };
    if (!nustru.STATUS().isEmpty() || !nustru.ZAP())
        return failed();
    for (const QString &source : sources) {
        if (!f.step(QStringLiteral("append %1").arg(dbf(source)))
            || !nustru.APPENDDB(FILESPEC(f.path(dbf(source)))))
            return failed();
    }
    if (!f.step(QStringLiteral("index lname.ntx"))
        || !nustru.CREATEINDEX(FILESPEC(f.path(QStringLiteral("lname.ntx"))), m.keyExpr, true))
        return failed();
    if (!f.step(QStringLiteral("copy nustru.dbf %1").arg(dbf(mergedBase())))
        || !nustru.COPYDB(FILESPEC(f.path(dbf(mergedBase())))))
        return failed();
    nustru.CLOSE();
    return true;
}

Outcome mergeTable(const Folder &f, const TableMerge &m)
{
    // Every source must open before anything is built: a table that cannot be
    // read would otherwise drop out of the merged one.
    QString why;
    QSet<QString> expected;
    const auto userKeys = readKeys(f, dbf(m.user), m.key, &why);
    const auto deliveredKeys = userKeys ? readKeys(f, dbf(m.delivered), m.key, &why) : std::nullopt;
    if (!userKeys || !deliveredKeys)
        return failedFor(why);
    expected = userKeys->keys;
    expected.unite(deliveredKeys->keys);

    QStringList sources;
    bool olderMerged = false;
    for (const QString &s : m.sources) {
        if (s == m.older) {
            if (!f.exists(dbf(s)))
                continue;
            // An older table that cannot be read is left alone for later.
            const auto olderKeys = readKeys(f, dbf(s), m.key);
            if (!olderKeys)
                continue;
            expected.unite(olderKeys->keys);
            olderMerged = true;
        }
        sources << s;
    }

    const bool built = buildMerged(f, m, sources, &why);
    discardScratch(f);
    const QString tempDbf = dbf(mergedBase());
    const QString tempDbt = dbt(mergedBase());
    std::optional<TableKeys> merged;
    if (built)
        merged = readKeys(f, tempDbf, m.key);
    if (!merged || merged->count != expected.size() || merged->keys != expected
        || (m.memo && !f.exists(tempDbt))) {
        discardTemp(f);
        return failedFor(why.isEmpty() ? QStringLiteral("The merged table did not read back with every record.") : why);
    }

    // Stage the copies of the user's files and put every new file on disk
    // before the journal names them.
    const QString olfStaged = olf(m.user) + kStaged;
    const QString oltStaged = olt(m.user) + kStaged;
    bool staged = f.sync(tempDbf) && (!m.memo || f.sync(tempDbt)) && f.copy(dbf(m.user), olfStaged);
    if (staged && m.memo && f.exists(dbt(m.user)))
        staged = f.copy(dbt(m.user), oltStaged);
    if (!staged) {
        why = f.lastError();
        discardTemp(f);
        f.discard(olfStaged);
        f.discard(oltStaged);
        return failedFor(why);
    }

    namespace step = pv::dbf::journal;
    std::vector<JournalOp> ops;
    ops.push_back(step::keepOldFile(dbf(m.user)));
    if (f.exists(oltStaged))
        ops.push_back(step::keepOldFile(dbt(m.user)));
    ops.push_back(step::putMerged(dbf(m.user)));
    ops.push_back(step::eraseRewriteLog(dbf(m.user)));
    if (m.memo)
        ops.push_back(step::putMerged(dbt(m.user)));
    ops.push_back(step::checkMerged(dbf(m.user), merged->count));
    ops.push_back(step::oldFileKept(dbf(m.user)));
    if (f.exists(oltStaged))
        ops.push_back(step::oldFileKept(dbt(m.user)));
    ops.push_back(step::eraseTakenIn(dbf(m.delivered)));
    if (m.memo)
        ops.push_back(step::eraseTakenIn(dbt(m.delivered)));
    if (olderMerged) {
        ops.push_back(step::eraseTakenIn(dbf(m.older)));
        ops.push_back(step::eraseTakenIn(dbt(m.older)));
    }
    if (!writeJournal(f, ops, pv::dbf::JournalKind::Merge)) {
        why = f.lastError();
        discardTemp(f);
        f.discard(olfStaged);
        f.discard(oltStaged);
        return failedFor(why);
    }
    switch (runJournal(f, ops, pv::dbf::JournalKind::Merge)) {
    case JournalResult::Done: return doneOrPending(f);
    case JournalResult::Stopped: return Outcome::Refused;
    case JournalResult::Failed: break;
    }
    return afterFailedRun(f);
}

// The delivered table takes the place of a missing user table.
Outcome installTable(const Folder &f, const TableMerge &m)
{
    // A log left by the user's table that is gone goes first. The memo goes
    // before the table: cut short, that leaves no table rather than a table
    // without its memo.
    namespace step = pv::dbf::journal;
    std::vector<JournalOp> ops{step::eraseRewriteLog(dbf(m.user))};
    if (m.memo)
        ops.push_back(step::installDelivered(dbt(m.user)));
    ops.push_back(step::installDelivered(dbf(m.user)));
    if (!writeJournal(f, ops, pv::dbf::JournalKind::Merge))
        return failedFor(f.lastError());
    return runJournal(f, ops, pv::dbf::JournalKind::Merge) == JournalResult::Done ? doneOrPending(f)
                                                                                   : afterFailedRun(f);
}

// Another copy of the program has the user's table open: replaced now, it
// would go on writing into the old file.
bool openElsewhere(const Folder &f, const TableMerge &m)
{
    return pv::dbf::io::heldOpen(f.path(dbf(m.user)));
}

Outcome mergeOrInstall(const Folder &f, const TableMerge &m)
{
    const bool delivered = f.exists(dbf(m.delivered)) && (!m.memo || f.exists(dbt(m.delivered)));
    if (!delivered)
        return Outcome::Skipped;
    if (!f.exists(dbf(m.user)))
        return installTable(f, m);
    return openElsewhere(f, m) ? Outcome::InUse : mergeTable(f, m);
}

void warnNotMerged(const QString &text)
{
    pv::gui::WARNINGBOX(nullptr, QStringLiteral("WARNING!!!"), text);
}

const QString kTriedAgain = QStringLiteral(
    "Nothing of yours has changed; the merge will be tried again at the next start.");

// Whether the merge stopped because another copy may have the folder now
// (its lock file was removed or replaced): then it says so, once.
bool stoppedByLostHold(const Folder &f)
{
    const QString lost = pv::dbf::folderHoldLost();
    if (lost.isEmpty())
        return false;
    // Another folder under the name was never merged into; what the merge
    // began is in the one moved away, wherever that is now.
    const pv::dbf::HeldFolderMove move = pv::dbf::heldFolderMove();
    QString next;
    if (move.moved && move.nowAt.isEmpty())
        next = QStringLiteral("The folder the delivered updates were being merged into could not be found.");
    else if (move.moved)
        next = QStringLiteral("The folder the delivered updates were being merged into is now %1: Pellandrovick "
                              "started in that folder finishes or undoes what the merge had begun there, and merges "
                              "what it had not.")
                   .arg(QDir::toNativeSeparators(move.nowAt));
    else if (pv::dbf::holdsJournal(f))
        next = QStringLiteral("What the merge of the delivered updates had begun is finished or undone by the copy of "
                              "Pellandrovick that opens the data files next.");
    else
        next = QStringLiteral("The delivered updates not merged yet will be merged at the next start.");
    warnNotMerged(lost + QStringLiteral("\n\n") + next);
    return true;
}

// A confirmed No: the user's tables go aside as their old-file copies, so the
// delivered ones are installed in their place.
bool setAsideUserTables(const Folder &f)
{
    std::vector<JournalOp> ops;
    for (const TableMerge *m : {&layoutsMerge(), &formatsMerge(), &seatingMerge()}) {
        if (f.exists(dbf(m->user)))
            ops.push_back(pv::dbf::journal::setAside(dbf(m->user)));
        if (m->memo && f.exists(dbt(m->user)))
            ops.push_back(pv::dbf::journal::setAside(dbt(m->user)));
    }
    if (ops.empty())
        return true;
    if (!writeJournal(f, ops, pv::dbf::JournalKind::Merge)) {
        // Nothing has moved: the next start asks again.
        if (!stoppedByLostHold(f))
            warnNotMerged(QStringLiteral("Your data files could not be set aside for the delivered ones, so nothing "
                                         "has been replaced.\n\n%1")
                              .arg(f.lastError())
                          + u' ' + kTriedAgain);
        return false;
    }
    if (runJournal(f, ops, pv::dbf::JournalKind::Merge) == JournalResult::Done)
        return true;
    // Whatever it began is for the next holder: nothing more is tried here.
    if (stoppedByLostHold(f))
        return false;
    switch (afterFailedRun(f)) {
    case Outcome::Done: return true;
    case Outcome::Undone:
        warnNotMerged(QStringLiteral("Your data files could not be set aside for the delivered ones, so nothing has "
                                     "been replaced.\n\n%1")
                          .arg(g_lastWhy)
                      + u' ' + kTriedAgain);
        return false;
    default:
        warnNotMerged(QStringLiteral("Your data files were being set aside for the delivered ones when an error "
                                     "stopped it, and it could be neither completed nor undone. Pellandrovick does "
                                     "not read or save the data files until it is done; it is tried again whenever "
                                     "they are opened.\n\n%1")
                          .arg(g_lastWhy));
        return false;
    }
}

bool anyOpenElsewhere(const Folder &f)
{
    for (const TableMerge *m : {&layoutsMerge(), &formatsMerge(), &seatingMerge()})
        if (openElsewhere(f, *m))
            return true;
    return false;
}

// "a", "a and b", "a, b and c"
QString listed(const QStringList &items)
{
    return items.size() == 1 ? items.first()
                             : items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
                                   + items.last();
}

// The start-up merge's own scratch, by its own names: a start after one
// whose erasure failed removes it; and a journal that a restore or a merge
// cut short as it wrote it, which never took the place of one.
void discardMergeScratch(const Folder &f)
{
    discardScratch(f);
    discardTemp(f);
    f.discard(kJournal + kStaged);
}

const QString kSettingsDelivered = QStringLiteral("syssetnu.dbf");

bool deliveredThere(const Folder &f, const TableMerge &m)
{
    return f.exists(dbf(m.delivered)) && (!m.memo || f.exists(dbt(m.delivered)));
}

// Whether the start has anything to do in the folder that needs the lock
// alone: a replacement cut short to finish, delivered tables to merge or
// install, or delivered printer settings to put in place.
bool anyDelivered(const Folder &f)
{
    for (const TableMerge *m : {&layoutsMerge(), &formatsMerge(), &seatingMerge()})
        if (deliveredThere(f, *m))
            return true;
    return false;
}

bool workToDo(const Folder &f)
{
    return pv::dbf::holdsJournal(f) || f.exists(kSettingsDelivered) || anyDelivered(f);
}

// What runs cut short left goes while no other copy is at work; with one at
// work it stays for a later start, and nobody waits.
void tidyIfFree(const Folder &f)
{
    pv::dbf::FolderHold hold;
    if (!hold.take(f.dir(), 0))
        return;
    if (pv::dbf::holdsJournal(f))
        return;
    discardDataFolderLeftovers(f);
    discardMergeScratch(f);
}

bool questionApplies(const Folder &f)
{
    for (const TableMerge *m : {&formatsMerge(), &layoutsMerge(), &seatingMerge()}) {
        if (!f.exists(dbf(m->user)) || !deliveredThere(f, *m))
            return false;
    }
    return true;
}

} // namespace

QString layoutKeyExpression() { return QStringLiteral("LODE+FOID"); }
QString formatKeyExpression() { return QStringLiteral("FOID"); }
QString seatingKeyExpression() { return QStringLiteral("THEATER+SECTION+FIRSTROW+STR(FIRSTSEAT,4)+ODDEVENALL"); }

int SETFILES()
{
    using pv::gui::Buttons;
    using pv::gui::Icon;
    using pv::gui::Reply;
    const QString question = QStringLiteral(
        "Data files from a previous version of Pellandrovick have been detected.\n\n"
        "INCLUDE ANY UNIQUE RECORDS FROM THESE FILES?\n\n"
        "Select 'YES' to include old data records..\n"
        "Select 'NO' to discard old data records..");
    for (;;) {
        pv::gui::BoxRequest ask{nullptr, QStringLiteral("WARNING!!!"), question, Buttons::YesNo};
        ask.closable = true;
        const Reply reply = pv::gui::SHOWBOX(ask);
        if (reply == Reply::Yes)
            return 2;
        if (reply != Reply::No)
            return 0;
        const Reply sure = pv::gui::TEXTBOX(
            nullptr, QStringLiteral("WARNING!!"),
            QStringLiteral("Are you sure? This action will permanently delete all layouts you may have entered and Saved"),
            Buttons::YesNo, Icon::Question);
        if (sure == Reply::Yes)
            return 1;
    }
}

bool finishInterruptedMerge(const QString &dataFolder, const MergeOptions &options)
{
    const Folder f(dataFolder, options.beforeStep);
    return finishJournal(f);
}

void swapDeliveredSettings(const Folder &f)
{
    if (!f.exists(kSettingsDelivered))
        return;
    if (f.exists(QStringLiteral("sysset.dbf")))
        f.erase(kSettingsDelivered);
    else
        f.rename(kSettingsDelivered, QStringLiteral("sysset.dbf"));
}

bool runStartupMerge(const QString &dataFolder, const MergeOptions &options)
{
    const Folder f(dataFolder, options.beforeStep);
    g_lastWhy.clear();
    g_notErased.clear();
    // A start with nothing to do neither waits for another copy at work nor
    // says anything.
    if (!workToDo(f)) {
        tidyIfFree(f);
        return true;
    }
    // While tables are replaced, other copies of the program on the folder
    // neither open nor write one; they wait. Taking the lock finishes or
    // undoes a replacement cut short, or says why it cannot.
    pv::dbf::FolderHold hold;
    const auto holdFolder = [&] {
        if (hold.take(dataFolder))
            return true;
        warnNotMerged(hold.error() + (anyDelivered(f) ? QStringLiteral("\n\nThe delivered updates were not merged "
                                                                       "into your data files. ")
                                                              + kTriedAgain
                                                        : QString()));
        return false;
    };
    if (!holdFolder())
        return true;
    // Taking the lock has finished a replacement cut short in the data
    // folder; one in a folder no lock guards is finished here.
    if (pv::dbf::holdsJournal(f)) {
        const pv::dbf::Recovered r = pv::dbf::recoverJournal(f);
        if (r.how == pv::dbf::Recovery::Failed || r.how == pv::dbf::Recovery::Damaged) {
            hold.release();
            warnNotMerged(pv::dbf::recoveryNotice(r));
            return true;
        }
    }
    // Erasures that failed again wait for a later start; nothing else is
    // replaced before them.
    if (pv::dbf::holdsJournal(f)) {
        if (anyDelivered(f))
            warnNotMerged(QStringLiteral("Files that an earlier restore or merge replaced could not all be removed from "
                                         "the data folder yet (%1 lists them), so the delivered updates were not "
                                         "merged into your data files. They are removed, and the updates merged, at a "
                                         "later start.")
                              .arg(kJournal));
        return true;
    }
    // Where nothing can be written, nothing is merged, and nothing is asked.
    if (::access(QFile::encodeName(dataFolder).constData(), W_OK) != 0) {
        const QString why = pv::dbf::io::systemError();
        if (anyDelivered(f))
            warnNotMerged(QStringLiteral("The data folder cannot be written (%1), so the delivered updates were not "
                                         "merged into your data files.")
                              .arg(why)
                          + u' ' + kTriedAgain);
        return true;
    }
    swapDeliveredSettings(f);
    // No journal names them now: what a replace or a restore cut short left.
    discardDataFolderLeftovers(f);
    discardMergeScratch(f);
    for (const TableMerge *m : {&layoutsMerge(), &formatsMerge(), &seatingMerge()}) {
        for (const QString &name : {olf(m->user), olt(m->user), dbf(m->user), dbt(m->user)})
            f.discard(name + kStaged);
    }

    // After a confirmed No the user's tables are their old files, whatever
    // becomes of the delivered ones: nothing may be told as unchanged.
    bool setAside = false;
    if (questionApplies(f)) {
        // Nobody waits on the folder while the question is up.
        hold.release();
        const int answer = SETFILES();
        if (answer == 0)
            return false;
        if (!holdFolder())
            return true;
        // Another copy may have merged or opened the tables meanwhile.
        if (answer == 1 && questionApplies(f)) {
            if (anyOpenElsewhere(f)) {
                hold.release();
                warnNotMerged(QStringLiteral("Another copy of Pellandrovick has your data files open, so they were "
                                             "not replaced by the delivered ones.")
                              + u' ' + kTriedAgain);
                return true;
            }
            if (!setAsideUserTables(f))
                return true;
            setAside = true;
        }
    }
    // The closing text says which tables were merged and which were not:
    // one left for another copy does not make the others unchanged.
    QStringList merged, waiting, inUse, failed, undone, notMerged;
    QString pending;
    for (const TableMerge *m : {&layoutsMerge(), &formatsMerge(), &seatingMerge()}) {
        const Outcome outcome = mergeOrInstall(f, *m);
        if (stoppedByLostHold(f))
            return true;
        if (outcome == Outcome::Done || outcome == Outcome::Pending)
            merged << m->what;
        else if (outcome != Outcome::Skipped)
            notMerged << m->what;
        if (outcome == Outcome::NoSpace)
            waiting << m->what;
        if (outcome == Outcome::InUse)
            inUse << m->what;
        if (outcome == Outcome::Failed)
            failed << QStringLiteral("The delivered %1: %2")
                          .arg(m->what, g_lastWhy.isEmpty() ? QStringLiteral("the system gave no reason.") : g_lastWhy);
        if (outcome == Outcome::Refused)
            failed << QStringLiteral("The delivered %1: the merged table did not read back whole once in place, so "
                                     "yours were put back as they were.")
                          .arg(m->what);
        if (outcome == Outcome::Undone)
            undone << (setAside ? QStringLiteral("Your %1 have been set aside as you asked, but the delivered ones "
                                                 "could not be put in their place, so for now there are none.\n\n%2")
                                : QStringLiteral("The delivered %1 could not be merged into yours, so the merge has "
                                                 "been undone: your %1 are as they were.\n\n%2"))
                          .arg(m->what, g_lastWhy);
        if (outcome == Outcome::Pending) {
            pending = m->what;
            break;
        }
        if (outcome == Outcome::Stop) {
            hold.release();
            warnNotMerged(QStringLiteral("The delivered %1 were being merged into yours when an error stopped it, "
                                         "and it could be neither completed nor undone: your %1 are half replaced. "
                                         "Pellandrovick does not read or save the data files until it is done; it "
                                         "is tried again whenever they are opened.\n\n%2")
                              .arg(m->what, g_lastWhy));
            return true;
        }
    }
    hold.release();
    QStringList told;
    if (!waiting.isEmpty())
        told << QStringLiteral("The disk of the data folder is full: the delivered %1 were not merged into yours.")
                    .arg(listed(waiting));
    if (!inUse.isEmpty())
        told << QStringLiteral("Another copy of Pellandrovick has your %1 open: the delivered ones were not merged "
                               "into them.")
                    .arg(listed(inUse));
    told << undone;
    if (!failed.isEmpty())
        told << QStringLiteral("These delivered updates could not be merged into your data files:\n\n%1")
                    .arg(failed.join(u'\n'));
    if (!told.isEmpty()) {
        QString closing;
        if (setAside)
            closing = merged.isEmpty() ? QStringLiteral("Your data files have been set aside as you asked; the "
                                                        "delivered ones are put in their place at the next start.")
                                       : QStringLiteral("Your data files have been set aside as you asked, and the "
                                                        "delivered %1 put in their place; the delivered %2 are put "
                                                        "in place at the next start.")
                                             .arg(listed(merged), listed(notMerged));
        else
            closing = merged.isEmpty() ? kTriedAgain
                                       : QStringLiteral("The delivered %1 have been merged into yours; the merge of "
                                                        "the %2 will be tried again at the next start.")
                                             .arg(listed(merged), listed(notMerged));
        warnNotMerged(told.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + closing);
    }
    if (!pending.isEmpty()) {
        QStringList later;
        for (const TableMerge *m : {&layoutsMerge(), &formatsMerge(), &seatingMerge()})
            if (m->what != pending && deliveredThere(f, *m))
                later << m->what;
        warnNotMerged(QStringLiteral("The delivered %1 have been merged into yours, but files the merge replaced "
                                     "could not all be removed yet:\n\n%2\n\nThey are removed at the next start%3.")
                          .arg(pending, g_notErased.join(u'\n'),
                               later.isEmpty() ? QString()
                                               : QStringLiteral(", and the delivered %1 merged then").arg(listed(later))));
    }
    return true;
}

} // namespace pv::app
