#include "platform/dbf/filejournal.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/ntx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace pv::dbf {

bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

FileFolder::FileFolder(const QString &dir, FileStepHook hook) : m_dir(QDir(dir).absolutePath()), m_hook(std::move(hook)) {}

QString FileFolder::path(const QString &name) const
{
    if (QDir::isAbsolutePath(name))
        return resolvePath(name);
    return resolvePath(m_dir + QLatin1Char('/') + name);
}

bool FileFolder::exists(const QString &name) const { return QFileInfo::exists(path(name)); }

bool FileFolder::failed(const QString &name, const QString &why) const
{
    // The user knows the file by its own name, not by that of its copy.
    QString shown = QFileInfo(name).fileName();
    for (const QString &suffix : {kStaged, kPrevious})
        if (shown.endsWith(suffix) && shown.size() > suffix.size())
            shown.chop(suffix.size());
    m_error = why.isEmpty() ? QString() : shown + QStringLiteral(": ") + why;
    return false;
}

using io::systemError;

bool FileFolder::rename(const QString &from, const QString &to) const
{
    m_error.clear();
    if (!step(QStringLiteral("rename %1 %2").arg(from, to)))
        return false;
    const QString target = path(to);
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
    if (exists(name))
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


bool FileFolder::copy(const QString &from, const QString &to) const
{
    m_error.clear();
    if (!step(QStringLiteral("copy %1 %2").arg(from, to)))
        return false;
    QFile in(path(from));
    QFile out(path(to));
    if (!in.open(QIODevice::ReadOnly))
        return failed(from, in.errorString());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(to, out.errorString());
    // Written straight to the file, so that a failure keeps the system's reason.
    char buffer[1 << 16];
    for (qint64 at = 0;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return failed(from, in.errorString());
        if (n == 0)
            break;
        if (!io::writeAt(out.handle(), buffer, n, at))
            return failed(to, systemError());
        at += n;
    }
    // The copy is as old as its source, so that a later comparison of
    // dates sees the same file as the same age.
    struct stat st {};
    if (::fstat(in.handle(), &st) == 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        ::futimens(out.handle(), times);
    }
    return ::fsync(out.handle()) == 0 || failed(to, systemError());
}

TableHold::~TableHold()
{
    for (int fd : m_fds)
        ::close(fd);
}

bool TableHold::take(const QString &tablePath)
{
    const QByteArray native = QFile::encodeName(tablePath);
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // A file we may not write can still be tested, though not held.
        return errno == ENOENT || !io::heldOpen(tablePath);
    }
    if (!io::setLock(fd, F_WRLCK, io::kOpenByte, 1)) {
        ::close(fd);
        return false;
    }
    m_fds.push_back(fd);
    return true;
}

namespace {

QString serialise(const std::vector<JournalOp> &ops)
{
    QString s;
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

std::optional<std::vector<JournalOp>> parse(const QByteArray &data)
{
    std::vector<JournalOp> ops;
    bool ended = false;
    for (const QString &line : QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = line.split(QLatin1Char('\t'));
        if (p.at(0) == QLatin1String("END") && p.size() == 1)
            ended = true;
        else if (p.at(0) == QLatin1String("RENAME") && p.size() == 3)
            ops.push_back({JournalOp::Rename, p.at(1), p.at(2)});
        else if (p.at(0) == QLatin1String("CHECK") && p.size() == 3)
            ops.push_back({JournalOp::Check, p.at(1), {}, p.at(2).toInt()});
        else if (p.at(0) == QLatin1String("UNDO") && p.size() == 3)
            ops.push_back({JournalOp::Undo, p.at(1), p.at(2)});
        else if (p.at(0) == QLatin1String("ERASE") && p.size() == 2)
            ops.push_back({JournalOp::Erase, p.at(1)});
        else
            return std::nullopt;
    }
    if (!ended)
        return std::nullopt;
    return ops;
}

} // namespace

bool writeJournal(const FileFolder &f, const std::vector<JournalOp> &ops)
{
    if (!f.step(QStringLiteral("write %1").arg(kJournal)))
        return false;
    const QString staged = kJournal + kStaged;
    QFile out(f.path(staged));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return f.failed(kJournal, out.errorString());
    const QByteArray bytes = serialise(ops).toUtf8();
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    const QString why = written ? QString() : out.errorString();
    const bool synced = written && ::fsync(out.handle()) == 0;
    out.close();
    if (!synced || std::rename(QFile::encodeName(f.path(staged)).constData(),
                               QFile::encodeName(f.path(kJournal)).constData()) != 0) {
        const QString reason = why.isEmpty() ? systemError() : why;
        f.discard(staged);
        return f.failed(kJournal, reason);
    }
    f.syncFolder();
    return true;
}

namespace {

int countRecords(const FileFolder &f, const QString &file)
{
    DBSERVER t(FILESPEC(f.path(file)), false, true);
    if (!t.STATUS().isEmpty())
        return -1;
    int n = 0;
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        ++n;
    t.CLOSE();
    return n;
}

// Puts the old copies back over a refused table; a journal of their renames
// takes the place of the one that installed it.
bool undo(const FileFolder &f, const std::vector<JournalOp> &ops)
{
    std::vector<JournalOp> back;
    for (const JournalOp &op : ops) {
        if (op.kind != JournalOp::Undo)
            continue;
        const QString staged = op.b + kStaged;
        if (!f.copy(op.a, staged)) {
            f.discard(staged);
            for (const JournalOp &done : back)
                f.discard(done.a);
            return false;
        }
        back.push_back({JournalOp::Rename, staged, op.b});
    }
    return writeJournal(f, back) && runJournal(f, back) == JournalResult::Done;
}

} // namespace

JournalResult runJournal(const FileFolder &f, const std::vector<JournalOp> &ops)
{
    for (const JournalOp &op : ops) {
        if (op.kind == JournalOp::Undo)
            continue;
        if (op.kind == JournalOp::Rename) {
            // A missing source was renamed before the interruption.
            if (f.exists(op.a) && !f.rename(op.a, op.b))
                return JournalResult::Failed;
            f.syncFolder();
        } else if (op.kind == JournalOp::Check) {
            if (!f.step(QStringLiteral("check %1").arg(op.a)) || countRecords(f, op.a) < op.count) {
                // Left in place, the refused table would be merged again at the
                // next start and its copy would overwrite the user's old file.
                return undo(f, ops) ? JournalResult::Stopped : JournalResult::Failed;
            }
        } else if (!f.erase(op.a)) {
            // An erasure left undone loses nothing; the next start retries it.
            return JournalResult::Failed;
        }
    }
    f.syncFolder();
    f.discard(kJournal);
    f.syncFolder();
    return JournalResult::Done;
}

bool commitJournal(const FileFolder &f, const std::vector<JournalOp> &ops)
{
    if (!writeJournal(f, ops))
        return false;
    return runJournal(f, ops) == JournalResult::Done;
}

bool finishJournal(const FileFolder &f)
{
    f.discard(kJournal + kStaged);
    if (!f.exists(kJournal))
        return true;
    QFile in(f.path(kJournal));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const auto ops = parse(in.readAll());
    in.close();
    if (!ops) {
        // Only a complete journal is ever renamed into place; anything else
        // is not ours to act on.
        return false;
    }
    return runJournal(f, *ops) != JournalResult::Failed;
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
    if (!index && (rest == kStaged || rest == kPrevious))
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

} // namespace

void discardLeftovers(const FileFolder &f, const QStringList &names, const QString &heldBy)
{
    if (f.exists(kJournal))
        return;
    const QStringList entries = QDir(f.dir()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &own : names) {
        std::optional<bool> held;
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
