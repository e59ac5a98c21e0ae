#include "platform/dbf/filejournal.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/dbtable.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/folderlock.h"
#include "platform/dbf/ntx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <optional>
#include <utility>

namespace pv::dbf {

bool syncPath(const QString &path, bool directory)
{
    const int fd = directory ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : io::openOwn(path, O_RDONLY, nullptr, io::Names::Several);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace {

FileStepHook &folderStepHook()
{
    static FileStepHook h;
    return h;
}

} // namespace

FileStepHook setFolderStepHook(FileStepHook hook) { return std::exchange(folderStepHook(), std::move(hook)); }

FileFolder::FileFolder(const QString &dir, FileStepHook hook)
    : m_dir(QDir(dir).absolutePath()), m_hook(hook ? std::move(hook) : folderStepHook())
{
}

bool FileFolder::step(const QString &what) const
{
    if (m_hook && !m_hook(what))
        return false;
    // Looked at after the hook, as the step is about to be carried out.
    return holdKept();
}

bool FileFolder::holdKept() const
{
    const QString lost = folderHoldLost();
    if (lost.isEmpty())
        return true;
    m_error = lost;
    return false;
}

QString FileFolder::path(const QString &name) const
{
    if (QDir::isAbsolutePath(name))
        return resolvePath(name);
    return resolvePath(m_dir + QLatin1Char('/') + name);
}

bool FileFolder::exists(const QString &name) const
{
    const QString p = path(name);
    return QFileInfo::exists(p) && nameThere(p);
}

bool FileFolder::failed(const QString &name, const QString &why) const
{
    // The user knows the file by its own name, not by that of its copy.
    QString shown = QFileInfo(name).fileName();
    for (const QString &suffix : {kStaged, kPrevious, kPutBack})
        if (shown.endsWith(suffix) && shown.size() > suffix.size())
            shown.chop(suffix.size());
    m_error = why.isEmpty() ? QString() : shown + QStringLiteral(": ") + why;
    return false;
}

using io::systemError;

bool FileFolder::rename(const QString &from, const QString &to) const
{
    m_error.clear();
    // The hold is looked at before the file is touched at all: giving it
    // the mode below is the first thing that takes effect.
    if (!step(QStringLiteral("rename %1 %2").arg(from, to)))
        return false;
    const QString target = path(to);
    // Only a file of ours goes in, and whoever could write the file it
    // replaces can write it.
    // A renamed table may have other names (a snapshot's): its bytes are
    // not touched, and neither is its mode, which they share.
    QString why;
    const int fd = io::openOwn(path(from), O_RDONLY, &why, io::Names::Several);
    if (fd < 0 && !io::notOwn(path(from), io::Names::Several).isEmpty())
        return failed(to, why);
    if (fd >= 0) {
        if (!io::hasOtherNames(fd))
            io::givePermissions(fd, target, io::modeOf(target));
        ::close(fd);
    }
    if (std::rename(QFile::encodeName(path(from)).constData(), QFile::encodeName(target).constData()) != 0)
        return failed(to, systemError());
    return true;
}
bool FileFolder::erase(const QString &name) const
{
    m_error.clear();
    if (!exists(name))
        return true;
    if (!step(QStringLiteral("erase %1").arg(name)))
        return false;
    QFile f(path(name));
    return f.remove() || failed(name, f.errorString());
}
void FileFolder::discard(const QString &name) const
{
    // A name of the folder may be another copy's once this one lost it.
    if (exists(name) && folderHoldLost().isEmpty())
        QFile::remove(path(name));
}
bool FileFolder::sync(const QString &name) const
{
    m_error.clear();
    if (!step(QStringLiteral("sync %1").arg(name)))
        return false;
    return syncPath(path(name), false) || failed(name, systemError());
}
void FileFolder::syncFolder() const { syncPath(m_dir, true); }
void FileFolder::syncFolderStep() const
{
    if (m_hook)
        m_hook(QStringLiteral("sync folder"));
    syncFolder();
}


bool FileFolder::copy(const QString &from, const QString &to) const
{
    m_error.clear();
    if (!step(QStringLiteral("copy %1 %2").arg(from, to)))
        return false;
    QString why;
    const int in = io::openOwn(path(from), O_RDONLY, &why, io::Names::Several);
    if (in < 0)
        return failed(from, why);
    const int out = io::createOwn(path(to), io::modeOf(path(to)), &why);
    if (out < 0) {
        ::close(in);
        return failed(to, why);
    }
    const auto fail = [&](const QString &name) {
        const QString reason = systemError();
        ::close(in);
        ::close(out);
        // Made here, so it goes here: a partial copy left behind outlives
        // the run in a folder that cannot be listed.
        discard(to);
        return failed(name, reason);
    };
    // Written straight to the file, so that a failure keeps the system's reason.
    char buffer[1 << 16];
    for (qint64 at = 0;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(from);
        if (n == 0)
            break;
        if (!io::writeAt(out, buffer, n, at))
            return fail(to);
        at += n;
    }
    // The copy is as old as its source, so that a later comparison of
    // dates sees the same file as the same age.
    struct stat st {};
    if (::fstat(in, &st) == 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        ::futimens(out, times);
    }
    if (!io::sync(out))
        return fail(to);
    ::close(in);
    ::close(out);
    return true;
}

TableHold::~TableHold()
{
    for (int fd : m_fds)
        ::close(fd);
}

bool TableHold::take(const QString &tablePath)
{
    // Only the table's own file is held: a link or a pipe in its place is
    // nobody's table, and no server opens it.
    const int fd = io::openOwn(tablePath, O_RDWR, nullptr, io::Names::Several);
    if (fd < 0) {
        // A file we may not write can still be tested, though not held;
        // what openOwn refuses, heldOpen refuses too.
        return errno == ENOENT || !io::heldOpen(tablePath);
    }
    // Nor is the folder's lock file under a table's name: locked here, it
    // would shut out the copies that only mean to take the folder.
    const QString lockFile = QDir(QFileInfo(tablePath).absolutePath()).filePath(kFolderLockFile);
    struct stat held {}, lock {};
    if (::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(lockFile).constData(), &lock) == 0
        && held.st_dev == lock.st_dev && held.st_ino == lock.st_ino) {
        ::close(fd);
        return true;
    }
    if (!io::setLock(fd, F_WRLCK, io::kOpenByte, 1)) {
        ::close(fd);
        return false;
    }
    // A file a snapshot also names is opened from the snapshot's folder
    // too, whose copies this replacement must never keep waiting: it only
    // renames new files over this folder's name, and this folder's copies
    // are kept out by its hold. Seen unopened, it is let go at once.
    if (io::hasOtherNames(fd)) {
        ::close(fd);
        return true;
    }
    m_fds.push_back(fd);
    return true;
}

namespace {

struct KindName
{
    JournalKind kind;
    const char *name;
};
constexpr KindName kKindNames[] = {{JournalKind::Restore, "restore"},
                                   {JournalKind::Merge, "merge"},
                                   {JournalKind::Backup, "backup"},
                                   {JournalKind::Undo, "undo"}};

bool fromCopies(const std::vector<JournalOp> &ops)
{
    return std::any_of(ops.begin(), ops.end(), [](const JournalOp &op) { return op.kind == JournalOp::Undo; });
}

// Whether rollBack could put back what the journal replaces.
bool canRollBack(const std::vector<JournalOp> &ops, JournalKind kind)
{
    return fromCopies(ops) || kind == JournalKind::Merge;
}

// 64-bit FNV-1a, carried on over several pieces.
quint64 sumOn(quint64 sum, const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        sum ^= quint8(p[i]);
        sum *= 0x100000001b3ULL;
    }
    return sum;
}
constexpr quint64 kSumStart = 0xcbf29ce484222325ULL;

// What the file name of the folder is now; false, with why, when it cannot
// be read. A snapshot may also name it.
bool stateOf(const FileFolder &f, const QString &name, FileState *state, QString *why)
{
    *state = FileState{name};
    struct stat st {};
    if (::lstat(QFile::encodeName(f.path(name)).constData(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        *why = systemError();
        return false;
    }
    const int fd = io::openOwn(f.path(name), O_RDONLY, why, io::Names::Several);
    if (fd < 0)
        return false;
    state->present = true;
    quint64 sum = kSumStart;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *why = systemError();
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        sum = sumOn(sum, buffer, n);
        state->size += n;
    }
    ::close(fd);
    state->sum = sum;
    return true;
}

// The files the renames of ops replace, each once.
QStringList renameTargets(const std::vector<JournalOp> &ops)
{
    QStringList targets;
    for (const JournalOp &op : ops)
        if (op.kind == JournalOp::Rename && !targets.contains(op.b, Qt::CaseInsensitive))
            targets << op.b;
    return targets;
}

QString serialise(const std::vector<JournalOp> &ops, JournalKind kind, const std::vector<FileState> &was)
{
    QString s;
    for (const KindName &k : kKindNames)
        if (k.kind == kind)
            s += QStringLiteral("KIND\t%1\n").arg(QLatin1String(k.name));
    for (const FileState &w : was) {
        if (w.present)
            s += QStringLiteral("WAS\t%1\t%2\t%3\n").arg(w.name).arg(w.size).arg(w.sum, 16, 16, QLatin1Char('0'));
        else
            s += QStringLiteral("WAS\t%1\t-\n").arg(w.name);
    }
    for (const JournalOp &op : ops) {
        switch (op.kind) {
        case JournalOp::Rename: s += QStringLiteral("RENAME\t%1\t%2\n").arg(op.a, op.b); break;
        case JournalOp::Check: s += QStringLiteral("CHECK\t%1\t%2\n").arg(op.a).arg(op.count); break;
        case JournalOp::Undo: s += QStringLiteral("UNDO\t%1\t%2\n").arg(op.a, op.b); break;
        case JournalOp::Erase: s += QStringLiteral("ERASE\t%1\n").arg(op.a); break;
        }
    }
    s += QStringLiteral("END\n"); // a journal without it was never finished
    return s;
}

// A name of a file in the journal's own folder, as the program writes them:
// anything that could reach another folder or another drive is damage.
bool plainName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name == u"." || name == u".." || name.trimmed() != name)
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// The longest journal the program writes is a few hundred bytes.
constexpr qint64 kMaxJournal = 64 * 1024;

std::optional<Journal> parse(const QByteArray &data)
{
    Journal j;
    bool ended = false;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (ended)
            return std::nullopt;
        const QStringList p = lines.at(i).split(QLatin1Char('\t'));
        const QString &word = p.at(0);
        // Every journal says first what it was written for.
        if (i == 0) {
            const auto it = std::find_if(std::begin(kKindNames), std::end(kKindNames), [&](const KindName &k) {
                return p.size() == 2 && p.at(1) == QLatin1String(k.name);
            });
            if (word != QLatin1String("KIND") || it == std::end(kKindNames))
                return std::nullopt;
            j.kind = it->kind;
        } else if (word == QLatin1String("END") && p.size() == 1) {
            ended = true;
        } else if (word == QLatin1String("WAS") && (p.size() == 3 || p.size() == 4) && j.ops.empty()) {
            FileState w{p.at(1)};
            static const QRegularExpression size(QStringLiteral("^[0-9]{1,18}$"));
            static const QRegularExpression sum(QStringLiteral("^[0-9a-f]{16}$"));
            if (p.size() == 4) {
                if (!size.match(p.at(2)).hasMatch() || !sum.match(p.at(3)).hasMatch())
                    return std::nullopt;
                w.present = true;
                w.size = p.at(2).toLongLong();
                w.sum = p.at(3).toULongLong(nullptr, 16);
            } else if (p.at(2) != u"-") {
                return std::nullopt;
            }
            j.was.push_back(w);
        } else if (word == QLatin1String("RENAME") && p.size() == 3) {
            j.ops.push_back({JournalOp::Rename, p.at(1), p.at(2)});
        } else if (word == QLatin1String("CHECK") && p.size() == 3) {
            bool number = false;
            const int count = p.at(2).toInt(&number);
            if (!number || count < 0)
                return std::nullopt;
            j.ops.push_back({JournalOp::Check, p.at(1), {}, count});
        } else if (word == QLatin1String("UNDO") && p.size() == 3) {
            j.ops.push_back({JournalOp::Undo, p.at(1), p.at(2)});
        } else if (word == QLatin1String("ERASE") && p.size() == 2) {
            j.ops.push_back({JournalOp::Erase, p.at(1)});
        } else {
            return std::nullopt;
        }
    }
    if (!ended)
        return std::nullopt;
    for (const JournalOp &op : j.ops) {
        const bool pair = op.kind == JournalOp::Rename || op.kind == JournalOp::Undo;
        if (!plainName(op.a) || (pair && !plainName(op.b)))
            return std::nullopt;
    }
    // Anything but the steps of one of the program's writers of its kind
    // could put any file of the folder over any other, or erase it.
    if (!journal::ownSteps(j.ops, j.kind))
        return std::nullopt;
    // A journal that could be undone records every file its renames
    // replace, in their order; any other records nothing.
    const QStringList targets = canRollBack(j.ops, j.kind) ? renameTargets(j.ops) : QStringList();
    if (targets.size() != qsizetype(j.was.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < targets.size(); ++i)
        if (j.was.at(i).name != targets.at(i))
            return std::nullopt;
    return j;
}

} // namespace

namespace {

// The staged journal goes in place; a new one only where none is, so that
// it never takes the place of another copy's.
bool putInPlace(const FileFolder &f, const QString &staged, bool replace)
{
    if (replace)
        return std::rename(QFile::encodeName(f.path(staged)).constData(),
                           QFile::encodeName(f.path(kJournal)).constData())
               == 0;
    // Under the folder's hold no other journal can appear meanwhile.
    return io::renameNew(f.path(staged), f.path(kJournal));
}

bool putJournal(const FileFolder &f, const std::vector<JournalOp> &ops, JournalKind kind, bool replace)
{
    // What the next start would refuse as damage is never written.
    std::vector<JournalOp> steps = ops;
    if (!journal::ownSteps(steps, kind))
        return f.failed(kJournal, QStringLiteral("its steps are not ones Pellandrovick writes"));
    if (!f.step(QStringLiteral("write %1").arg(kJournal)))
        return false;
    const QString staged = kJournal + kStaged;
    QString why;
    const int fd = io::createOwn(f.path(staged), io::modeOf(f.path(kJournal)), &why);
    if (fd < 0)
        return f.failed(kJournal, why);
    std::vector<FileState> was;
    if (canRollBack(ops, kind)) {
        for (const QString &target : renameTargets(ops)) {
            FileState state;
            if (!stateOf(f, target, &state, &why)) {
                ::close(fd);
                f.discard(staged);
                return f.failed(target, why);
            }
            was.push_back(state);
        }
    }
    const QByteArray bytes = serialise(ops, kind, was).toUtf8();
    // Through the engine's own calls, so that a fault at either is seen.
    const bool synced = io::writeAt(fd, bytes.constData(), bytes.size(), 0) && io::sync(fd);
    if (!synced)
        why = systemError();
    ::close(fd);
    // The hold is looked at once more as the journal is about to take
    // effect: the work before it may have lasted long.
    if (synced && !f.holdKept())
        return false;
    if (!synced || !putInPlace(f, staged, replace)) {
        const bool taken = why.isEmpty() && errno == EEXIST;
        QString reason = why.isEmpty() ? systemError() : why;
        if (taken)
            reason = QStringLiteral("another journal is in its place");
        f.discard(staged);
        return f.failed(kJournal, reason);
    }
    f.syncFolder();
    return true;
}

} // namespace

bool writeJournal(const FileFolder &f, const std::vector<JournalOp> &ops, JournalKind kind)
{
    return putJournal(f, ops, kind, false);
}

std::optional<Journal> readJournal(const FileFolder &f)
{
    // A snapshot taken meanwhile may also name it: read, never written.
    const int fd = io::openOwn(f.path(kJournal), O_RDONLY, nullptr, io::Names::OwnLinked);
    if (fd < 0)
        return std::nullopt;
    QFile in;
    in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (in.size() > kMaxJournal)
        return std::nullopt;
    return parse(in.read(kMaxJournal + 1));
}

namespace {

int countRecords(const FileFolder &f, const QString &file)
{
    // Shared: a server that has the table open does not make it fail.
    DBSERVER t(FILESPEC(f.path(file)), true, true);
    if (!t.STATUS().isEmpty())
        return -1;
    int n = 0;
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        ++n;
    t.CLOSE();
    return n;
}

const JournalOp *renameInto(const std::vector<JournalOp> &ops, const QString &target)
{
    for (const JournalOp &op : ops)
        if (op.kind == JournalOp::Rename && op.b.compare(target, Qt::CaseInsensitive) == 0)
            return &op;
    return nullptr;
}

// Puts back what a journal had replaced and drops what it had not yet used:
// from the old copies its undo entries name, or, for a merge that only
// renames, by renaming back. A file counts as replaced once the source of
// its rename is gone. A journal of these steps takes the place of the one
// undone before anything is put back, so that a crash meanwhile is finished
// as an undo. The copies put back are made first, complete and on disk,
// under names the journal undone never reads: cut short before the undo's
// journal is in place, that journal is carried out again as if no undo had
// begun. What each step was for, as its writer or the reader set it, tells
// how it is undone.
bool rollBack(const FileFolder &f, const std::vector<JournalOp> &ops, JournalKind kind)
{
    std::vector<JournalOp> back;
    QStringList made;
    auto fail = [&] {
        for (const QString &name : made)
            f.discard(name);
        return false;
    };
    if (fromCopies(ops)) {
        for (const JournalOp &op : ops) {
            if (op.kind != JournalOp::Undo)
                continue;
            const JournalOp *into = renameInto(ops, op.b);
            if (!into || f.exists(into->a))
                continue; // not replaced
            const JournalOp put = journal::putBackCopy(op.b);
            if (!f.exists(op.a) || !f.copy(op.a, put.a)) {
                if (f.lastError().isEmpty())
                    f.failed(op.a, QStringLiteral("the old copy is missing"));
                return fail();
            }
            made << put.a;
            back.push_back(put);
        }
    } else if (kind == JournalKind::Merge) {
        for (auto it = ops.rbegin(); it != ops.rend(); ++it)
            if (it->kind == JournalOp::Rename && !f.exists(it->a) && f.exists(it->b))
                back.push_back(journal::renamedBack(*it));
    } else {
        return false; // the old files are not kept: nothing to go back to
    }
    for (const JournalOp &op : ops) {
        // New files that never went in, and old copies kept only for this.
        // A merge that only renames moves the user's or the delivered files
        // themselves: what it did not move stays where it is.
        if (op.kind == JournalOp::Rename && fromCopies(ops) && f.exists(op.a))
            back.push_back(journal::eraseUnused(op));
        const bool copyKept = op.kind == JournalOp::Erase && std::any_of(ops.begin(), ops.end(), [&](const JournalOp &u) {
                                  return u.kind == JournalOp::Undo && u.a == op.a;
                              });
        if (copyKept)
            back.push_back(op);
    }
    // The copies' names are on disk before a journal names them.
    if (!made.isEmpty())
        f.syncFolderStep();
    if (!putJournal(f, back, JournalKind::Undo, true))
        return fail();
    return runJournal(f, back, JournalKind::Undo) == JournalResult::Done;
}

// Every rename carried out: the sources of all of them are gone. Told by the
// files alone, so that it holds however the run before ended.
bool pastRenames(const FileFolder &f, const std::vector<JournalOp> &ops)
{
    bool any = false;
    for (const JournalOp &op : ops) {
        if (op.kind != JournalOp::Rename)
            continue;
        if (f.exists(op.a))
            return false;
        any = true;
    }
    return any;
}

} // namespace

JournalResult runJournal(const FileFolder &f, const std::vector<JournalOp> &ops, JournalKind kind)
{
    // A run after every rename is only ever finished: its check was made
    // before, and what users saved since may change what it counted.
    const bool past = pastRenames(f, ops);
    QStringList notErased;
    const auto notRemoved = [&](const QString &name) {
        const QString why = f.lastError().section(QStringLiteral(": "), 1, -1);
        notErased << name + QStringLiteral(": ") + (why.isEmpty() ? QStringLiteral("not removed") : why);
    };
    int renamed = 0;
    f.setRunOutcome({}, 0);
    // The erasures that end the journal wait for everything else.
    auto tail = ops.end();
    while (tail != ops.begin() && std::prev(tail)->kind == JournalOp::Erase)
        --tail;
    const std::vector<JournalOp> erasures(tail, ops.end());
    for (auto it = ops.begin(); it != tail; ++it) {
        const JournalOp &op = *it;
        if (op.kind == JournalOp::Erase) {
            // One among the renames (a replaced table's rewrite log) must be
            // gone before anything opens the table.
            if (!f.erase(op.a))
                return JournalResult::Failed;
        } else if (op.kind == JournalOp::Rename) {
            // A missing source was renamed before the interruption.
            if (f.exists(op.a)) {
                if (!f.rename(op.a, op.b))
                    return JournalResult::Failed;
                ++renamed;
            }
            f.syncFolder();
        } else if (op.kind == JournalOp::Check && !past) {
            if (!f.step(QStringLiteral("check %1").arg(op.a)) || countRecords(f, op.a) < op.count) {
                // Left in place, the refused table would be merged again at the
                // next start and its copy would overwrite the user's old file.
                return rollBack(f, ops, kind) ? JournalResult::Stopped : JournalResult::Failed;
            }
        }
    }
    // Written down to its erasures, the journal says it is past its
    // renames; when that fails, the files present say so all the same.
    if (!erasures.empty() && erasures.size() < ops.size() && canRollBack(ops, kind)
        && !putJournal(f, erasures, kind, true) && !f.holdKept())
        return JournalResult::Failed;
    for (const JournalOp &op : erasures) {
        // The journal stays so that the erasure is tried again before
        // anything else replaces a file.
        if (!f.erase(op.a))
            notRemoved(op.a);
    }
    f.syncFolder();
    // Once done, a journal left by a failed removal is only carried out
    // again, to no effect. One that stays is said to stay: nothing else
    // may replace a file while it is there. A copy that lost the folder
    // leaves it to the next holder, and says why elsewhere.
    if (notErased.isEmpty()) {
        if (f.erase(kJournal))
            f.syncFolder();
        else if (f.holdKept())
            notRemoved(kJournal);
    }
    f.setRunOutcome(notErased, renamed);
    return JournalResult::Done;
}

namespace {

// Why a journal cut short before its renames were done may not be finished:
// another copy saved to a file it would replace since it was written (its
// own copy had lost the folder). Empty when nobody did.
QString savedSince(const FileFolder &f, const Journal &j)
{
    for (const JournalOp &op : j.ops) {
        if (op.kind != JournalOp::Rename || !f.exists(op.a))
            continue;
        const auto it = std::find_if(j.was.begin(), j.was.end(), [&](const FileState &w) {
            return w.name.compare(op.b, Qt::CaseInsensitive) == 0;
        });
        FileState now;
        QString unread;
        // One that cannot be read now is not taken for unchanged.
        if (it == j.was.end() || !stateOf(f, op.b, &now, &unread) || !(now == *it))
            return QStringLiteral("Other copies of Pellandrovick saved to the data files after it was begun (%1 "
                                  "has changed since), so it was not carried out over what they saved.")
                .arg(op.b);
    }
    return {};
}

bool isLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

QString journalNotAFile(const FileFolder &f)
{
    const QString path = f.path(kJournal);
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    QString what;
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
        what = n > 0 && size_t(n) < sizeof target
                   ? QStringLiteral("a symbolic link to %1").arg(QFile::decodeName(QByteArray(target, int(n))))
                   : QStringLiteral("a symbolic link");
    } else if (S_ISDIR(st.st_mode)) {
        what = QStringLiteral("a folder");
    } else if (S_ISFIFO(st.st_mode)) {
        what = QStringLiteral("a named pipe");
    } else {
        what = QStringLiteral("a device or a socket");
    }
    return QStringLiteral("%1 is %2").arg(QFileInfo(path).fileName(), what);
}

namespace {

// The same, told of the data folder with its way out. The way out must not
// carry out a journal elsewhere.
QString notAFile(const FileFolder &f)
{
    const QString what = journalNotAFile(f);
    return what.isEmpty() ? what
                          : what + QStringLiteral(". Pellandrovick carries out nothing it leads to or holds. Move it "
                                                  "out of the data folder.");
}

} // namespace

bool holdsJournal(const FileFolder &f) { return f.exists(kJournal) || isLink(f.path(kJournal)); }

Recovered recoverJournal(const FileFolder &f)
{
    Recovered r;
    if (!holdsJournal(f)) {
        f.discard(kJournal + kStaged);
        return r;
    }
    // Told for what it is, and nothing of the folder goes while it is there.
    r.why = notAFile(f);
    if (!r.why.isEmpty()) {
        r.how = Recovery::Damaged;
        return r;
    }
    f.discard(kJournal + kStaged);
    const auto journal = readJournal(f);
    if (!journal) {
        // Only a complete journal is ever renamed into place; anything else
        // is not ours to act on.
        r.how = Recovery::Damaged;
        r.why = io::notOwn(f.path(kJournal), io::Names::OwnLinked);
        QString twin;
        const QString listed = listedPath(f.path(kJournal), &twin);
        if (!twin.isEmpty())
            r.twins = QStringList{QFileInfo(listed).fileName(), QFileInfo(twin).fileName()};
        return r;
    }
    r.kind = journal->kind;
    const bool past = pastRenames(f, journal->ops);
    // Past its renames, it is only ever finished.
    const QString saved = !past && canRollBack(journal->ops, journal->kind) ? savedSince(f, *journal) : QString();
    if (!saved.isEmpty()) {
        r.why = saved;
        r.how = rollBack(f, journal->ops, journal->kind) ? Recovery::Undone : Recovery::Failed;
        r.acted = true;
        if (r.how == Recovery::Failed)
            r.why = f.lastError();
        return r;
    }
    switch (runJournal(f, journal->ops, journal->kind)) {
    case JournalResult::Done:
        r.how = Recovery::Finished;
        r.notErased = f.notErased();
        r.acted = f.renamed() > 0;
        return r;
    case JournalResult::Stopped:
        r.how = Recovery::Undone;
        r.acted = true;
        return r;
    case JournalResult::Failed:
        break;
    }
    r.why = f.lastError();
    // Past its renames, it is only ever finished: tried again later.
    r.how = !past && rollBack(f, journal->ops, journal->kind) ? Recovery::Undone : Recovery::Failed;
    r.acted = true;
    if (r.how == Recovery::Failed && r.why.isEmpty())
        r.why = f.lastError();
    return r;
}

namespace {

QString subject(JournalKind kind)
{
    switch (kind) {
    case JournalKind::Restore: return QStringLiteral("A restore of the data files");
    case JournalKind::Merge: return QStringLiteral("A merge of delivered updates into the data files");
    case JournalKind::Backup: return QStringLiteral("A backup");
    case JournalKind::Undo: return QStringLiteral("The undoing of a restore or a merge of the data files");
    case JournalKind::None: break;
    }
    return QStringLiteral("A replacement of the data files");
}

QString withWhy(const QString &text, const QString &why)
{
    return why.isEmpty() ? text : text + QStringLiteral("\n\n") + why;
}

} // namespace

QString recoveryNotice(const Recovered &r)
{
    switch (r.how) {
    case Recovery::None: return {};
    case Recovery::Finished:
        if (r.kind == JournalKind::Undo)
            return QStringLiteral("A restore or a merge of the data files was cut short and has now been undone: the "
                                  "data files are as they were before it.");
        return subject(r.kind) + QStringLiteral(" was cut short. It has now been completed.");
    case Recovery::Undone:
        return withWhy(subject(r.kind) + QStringLiteral(" was cut short and could not be completed, so it has been "
                                                        "undone: the data files are as they were before it."),
                       r.why);
    case Recovery::Failed:
        return withWhy(subject(r.kind) + QStringLiteral(" was cut short and can be neither completed nor undone: the "
                                                        "data files are half replaced. They are not read or saved "
                                                        "until it is done; it is tried again whenever they are opened."),
                       r.why);
    case Recovery::Damaged:
        // A case-sensitive folder may list the journal twice: it is one
        // journal to the program, so neither is carried out.
        if (r.twins.size() == 2)
            return QStringLiteral("The data folder holds the journal of a restore or a merge under two names that "
                                  "differ only in case, %1 and %2: Pellandrovick takes them for one journal, cannot "
                                  "tell which one is meant, and carries out neither. The data files may be half "
                                  "replaced, and they are not read or saved while both are there. Move the one that "
                                  "does not belong there out of the data folder once the files have been checked.")
                .arg(std::min(r.twins.at(0), r.twins.at(1)), std::max(r.twins.at(0), r.twins.at(1)));
        if (!r.why.isEmpty())
            return withWhy(QStringLiteral("The data folder holds %1, the name of the journal of a restore or a merge, "
                                          "but not as a plain file of its own, and the data files are not read or "
                                          "saved while it is there.")
                               .arg(kJournal),
                           r.why);
        return QStringLiteral("The data folder holds a journal of a restore or a merge (%1) that is damaged: the data "
                              "files may be half replaced, and they are not read or saved while it is there. Move it "
                              "out of the data folder once its files have been checked.")
            .arg(kJournal);
    }
    return {};
}

bool finishJournal(const FileFolder &f)
{
    const Recovery how = recoverJournal(f).how;
    return how != Recovery::Failed && how != Recovery::Damaged;
}

namespace {

// Whether name is what a run cut short leaves of own: own followed by the
// suffix the program gives a copy of it.
bool isLeftoverOf(const QString &name, const QString &own)
{
    if (name.size() <= own.size() || !name.startsWith(own, Qt::CaseInsensitive))
        return false;
    const QStringView rest = QStringView(name).mid(own.size());
    const bool index = own.endsWith(QLatin1String(".ntx"), Qt::CaseInsensitive);
    if (index && rest == QLatin1String(kIndexTemp)) // as older versions wrote them
        return true;
    if (!index && (rest == kStaged || rest == kPrevious || rest == kPutBack))
        return true;
    // mkstemp's six characters
    const QLatin1String temp(io::kReplaceTemp);
    if (rest.size() != temp.size() + 6 || !rest.startsWith(temp))
        return false;
    for (const QChar c : rest.mid(temp.size()))
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    return true;
}

// Whether the folder can be entered but not listed (FUSE exFAT with
// dmask=0444): there names can only be tried.
bool unlisted(const QString &dir)
{
    DIR *d = ::opendir(QFile::encodeName(dir).constData());
    if (d) {
        ::closedir(d);
        return false;
    }
    return errno == EACCES;
}

// What a run may have left of own under the names it gives its copies,
// found by trying them: the staged, old and put-back copies, or an index's
// new file. A name mkstemp made cannot be guessed.
QStringList leftoversTried(const FileFolder &f, const QString &own)
{
    QStringList there;
    const bool index = own.endsWith(QLatin1String(".ntx"), Qt::CaseInsensitive);
    const QStringList suffixes =
        index ? QStringList{QLatin1String(kIndexTemp)} : QStringList{kStaged, kPrevious, kPutBack};
    for (const QString &suffix : suffixes)
        if (f.exists(own + suffix))
            there << QFileInfo(f.path(own + suffix)).fileName();
    return there;
}

} // namespace

void discardLeftovers(const FileFolder &f, const QStringList &names, const QString &heldBy)
{
    if (holdsJournal(f))
        return;
    const bool tried = unlisted(f.dir());
    const QStringList listed = tried ? QStringList() : QDir(f.dir()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &own : names) {
        std::optional<bool> held;
        const QStringList entries = tried ? leftoversTried(f, own) : listed;
        for (const QString &entry : entries) {
            if (!isLeftoverOf(entry, own))
                continue;
            if (!held) {
                const QString table = heldBy.isEmpty() ? io::withExt(f.path(own), QStringLiteral("dbf")) : f.path(heldBy);
                held = io::heldOpen(table);
            }
            if (!*held)
                f.discard(entry);
        }
    }
    f.syncFolder();
}

} // namespace pv::dbf
