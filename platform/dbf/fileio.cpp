#include "platform/dbf/fileio.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/folderlock.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pv::dbf {

namespace {
std::function<bool()> g_writeHook;
std::function<WriteFault(FileCall)> g_faultHook;
}

std::function<bool()> setWriteHook(std::function<bool()> hook)
{
    return std::exchange(g_writeHook, std::move(hook));
}

std::function<WriteFault(FileCall)> setFaultHook(std::function<WriteFault(FileCall)> hook)
{
    return std::exchange(g_faultHook, std::move(hook));
}

namespace io {
namespace {

// Whether a test fails this call, with errno set; a torn write ends the
// process after the first half of buf.
bool injectedFailure(FileCall call, int fd, const char *buf, qint64 n, qint64 off)
{
    WriteFault fault = WriteFault::None;
    if (call == FileCall::Write && g_writeHook && !g_writeHook())
        fault = WriteFault::NoSpace;
    else if (g_faultHook)
        fault = g_faultHook(call);
    switch (fault) {
    case WriteFault::None:
        return false;
    case WriteFault::NoSpace:
        if (call == FileCall::InPlace)
            return false;
        errno = ENOSPC;
        return true;
    case WriteFault::IoError:
        errno = EIO;
        return true;
    case WriteFault::Torn:
        if (buf)
            (void)!::pwrite(fd, buf, size_t(n / 2), off_t(off));
        std::_Exit(0);
    }
    return false;
}

} // namespace
} // namespace io

} // namespace pv::dbf

namespace pv::dbf::io {

bool setLock(int fd, short type, off_t start, off_t len)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    int r;
    do {
        r = fcntl(fd, F_OFD_SETLK, &fl);
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

namespace {

int g_budgets = 0;
qint64 g_budgetMs = 0;
qint64 g_budgetLeftMs = 0;
int g_actionMs = 0;
bool g_waiting = false; // input meanwhile is no new action: it goes nowhere

int actionMs() { return g_actionMs > 0 ? g_actionMs : kBriefWaitMs; }

} // namespace

BriefWaitBudget::BriefWaitBudget() : BriefWaitBudget(actionMs()) {}

BriefWaitBudget::BriefWaitBudget(int ms)
{
    if (g_budgets++ == 0)
        g_budgetLeftMs = g_budgetMs = ms;
}

BriefWaitBudget::~BriefWaitBudget() { --g_budgets; }

void newUserAction()
{
    if (!g_waiting)
        g_budgetLeftMs = g_budgetMs;
}

int setActionWaitMs(int ms) { return std::exchange(g_actionMs, ms); }

bool waitForLock(int fd, short type, off_t start, off_t len, int waitMs, const QString &what)
{
    using Clock = std::chrono::steady_clock;
    const auto begun = Clock::now();
    // Only the time spent waiting counts against the action's.
    qint64 allowed = qMin(waitMs, actionMs());
    if (g_budgets > 0)
        allowed = qBound<qint64>(0, g_budgetLeftMs, allowed);
    const auto deadline = begun + std::chrono::milliseconds(allowed);
    bool told = false;
    bool ok = false;
    const bool outer = !std::exchange(g_waiting, true);
    for (int pause = 1;; pause = qMin(pause * 2, 20)) {
        if (setLock(fd, type, start, len)) {
            ok = true;
            break;
        }
        if (errno != EAGAIN && errno != EACCES)
            break;
        const auto now = Clock::now();
        if (now >= deadline) {
            errno = EAGAIN;
            break;
        }
        // A wait the user would notice is shown; the program's windows stay
        // alive through every pause.
        if (!told && now - begun >= std::chrono::milliseconds(250)) {
            notifyWait(what);
            told = true;
        }
        pauseForWait(pause);
    }
    const int saved = errno;
    if (told)
        notifyWait(QString());
    if (outer)
        g_waiting = false;
    if (g_budgets > 0)
        g_budgetLeftMs -= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun).count();
    errno = saved;
    return ok;
}

bool waitBriefly(int fd, short type, off_t start, const QString &what)
{
    return waitForLock(fd, type, start, 1, kBriefWaitMs, what);
}

bool lockBriefly(int fd, off_t start)
{
    return waitBriefly(fd, F_WRLCK, start, QStringLiteral("Waiting for another copy of Pellandrovick to finish saving…"));
}

bool othersHold(int fd, short type, off_t start)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool heldOpen(const QString &tablePath)
{
    // Whatever is not a plain file there is no table anyone holds; a
    // snapshot's second name of one is.
    const int fd = openOwn(tablePath, O_RDONLY, nullptr, Names::Several);
    if (fd < 0)
        return false;
    const bool busy = othersHold(fd, F_WRLCK, kOpenByte);
    ::close(fd);
    return busy;
}

qint64 readAt(int fd, char *buf, qint64 n, qint64 off)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, buf + done, size_t(n - done), off_t(off + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += r;
    }
    return done;
}

namespace {

bool writeAll(int fd, const char *buf, qint64 n, qint64 off)
{
    errno = 0;
    qint64 done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(fd, buf + done, size_t(n - done), off_t(off + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += r;
    }
    return true;
}

} // namespace

bool writeAt(int fd, const char *buf, qint64 n, qint64 off)
{
    return !injectedFailure(FileCall::Write, fd, buf, n, off) && writeAll(fd, buf, n, off);
}

bool overwriteAt(int fd, const char *buf, qint64 n, qint64 off)
{
    return !injectedFailure(FileCall::InPlace, fd, buf, n, off) && writeAll(fd, buf, n, off);
}

bool truncate(int fd, qint64 size)
{
    if (injectedFailure(FileCall::InPlace, fd, nullptr, 0, 0))
        return false;
    int r;
    do {
        r = ::ftruncate(fd, off_t(size));
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

bool sync(int fd)
{
    if (injectedFailure(FileCall::Sync, fd, nullptr, 0, 0))
        return false;
    int r;
    do {
        r = ::fsync(fd);
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

quint32 checksum(const char *p, qsizetype n)
{
    quint32 h = 2166136261u; // FNV-1a
    for (qsizetype i = 0; i < n; ++i)
        h = (h ^ quint8(p[i])) * 16777619u;
    return h;
}

QString systemError() { return QString::fromLocal8Bit(strerror(errno)); }

QString reason()
{
    if (errno == 0)
        return QString();
    return QStringLiteral(": ") + systemError();
}

qint64 fileSize(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

quint32 memoPointer(const char *p)
{
    quint64 v = 0;
    bool any = false;
    for (int i = 0; i < 10; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            v = v * 10 + quint64(c - '0');
            any = true;
        } else if (c != ' ' && c != '\0') {
            return 0;
        }
    }
    return any && v < 0xFFFFFFFFu ? quint32(v) : 0;
}

QString withExt(const QString &path, const QString &ext)
{
    const QFileInfo fi(path);
    const QString dir = fi.path();
    const QString upper = fi.suffix().isEmpty() || fi.suffix().at(0).isLower() ? ext.toLower() : ext.toUpper();
    const QString name = fi.completeBaseName() + u'.' + upper;
    return resolvePath(dir == u"." && !path.startsWith(u"./") ? name : QDir(dir).filePath(name));
}

namespace {
// A new file beside path for its replacement; its descriptor, or -1.
int createReplacement(const QString &path, QByteArray &name)
{
    name = QFile::encodeName(path) + kReplaceTemp + "XXXXXX";
    return mkostemp(name.data(), O_CLOEXEC);
}

// Closes fd in every case but one: with heldFd, once renamed, it is kept
// there, held as replaceFile says. On failure the replacement is gone and
// errno says why.
bool commitReplacement(int fd, const QByteArray &name, const QString &path, mode_t mode, bool written,
                       int *heldFd = nullptr, bool synced = true)
{
    bool ok = written && givePermissions(fd, path, mode) && (!synced || sync(fd));
    // Nobody knows the new file yet: these cannot be refused.
    if (ok && heldFd)
        ok = setLock(fd, F_WRLCK, kOpenByte, 1) && setLock(fd, F_WRLCK, kReplaceByte, 1);
    if (!ok || ::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        const int why = errno;
        ::close(fd);
        ::unlink(name.constData());
        errno = why;
        return false;
    }
    if (heldFd)
        *heldFd = fd;
    else
        ::close(fd);
    return true;
}
} // namespace

// Writes data to a new file beside path and renames it into place.
bool replaceFile(const QString &path, const QByteArray &data, mode_t mode, int *heldFd, bool synced)
{
    const FolderShare folder(path);
    if (!folder.ok()) {
        errno = EAGAIN;
        return false;
    }
    QByteArray name;
    const int fd = createReplacement(path, name);
    if (fd < 0)
        return false;
    return commitReplacement(fd, name, path, mode, writeAt(fd, data.constData(), data.size(), 0), heldFd, synced);
}

QString newReplacement(const QString &path)
{
    QByteArray name;
    const int fd = createReplacement(path, name);
    if (fd < 0)
        return {};
    ::close(fd);
    return QFile::decodeName(name);
}

bool renameIntoPlace(const QString &replacement, const QString &path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(replacement);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        ::unlink(name.constData());
        errno = why;
        return false;
    }
    return commitReplacement(fd, name, path, mode, true);
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const QString lockFile = QDir(QFileInfo(path).absolutePath()).filePath(kFolderLockFile);
    if (::lstat(QFile::encodeName(lockFile).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 0666;
    return 0644;
}

bool givePermissions(int fd, const QString &path, mode_t mode)
{
    struct stat old {}, mine {};
    // The group first: a change of group may clear mode bits.
    if (::lstat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode) && ::fstat(fd, &mine) == 0
        && mine.st_gid != old.st_gid)
        (void)!::fchown(fd, uid_t(-1), old.st_gid);
    return ::fchmod(fd, mode) == 0;
}

namespace {

// Whether the file of st belongs to this user or to the owner of the
// folder holding path: nobody else can have made the program's files there.
bool ownedHere(const struct stat &st, const QString &path)
{
    struct stat folder {};
    return st.st_uid == ::geteuid()
           || (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0
               && st.st_uid == folder.st_uid);
}

constexpr char kOthersLink[] = "one of several names of a file that another user owns (a hard link)";

// What the file of st at path is when the program does not open it, or
// nothing.
QString plantedAs(const struct stat &st, Names names, const QString &path)
{
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a named pipe");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("a device or another special file");
    if (names == Names::One && st.st_nlink != 1)
        return QStringLiteral("one of several names of one file (a hard link)");
    if (names == Names::OwnLinked && st.st_nlink != 1 && !ownedHere(st, path))
        return QLatin1String(kOthersLink);
    return {};
}

// Every text names the file and says what it is, and what it advises
// hides nothing of the user's.
QString notOwnText(const QString &path, const QString &what)
{
    const QString name = QFileInfo(path).fileName();
    if (what == u"a symbolic link") {
        // A link the user or the folder's owner made (tables kept on
        // another disk) is theirs to mend; anyone else's is left alone.
        struct stat link {};
        const bool theirs = ::lstat(QFile::encodeName(path).constData(), &link) == 0 && ownedHere(link, path);
        if (theirs)
            return QStringLiteral("%1 is a symbolic link: Pellandrovick opens only the file itself. Replace the link "
                                  "with the file it points to.")
                .arg(name);
        return QStringLiteral("%1 is a symbolic link made by another user: Pellandrovick neither follows nor changes "
                              "it.")
            .arg(name);
    }
    if (what == QLatin1String(kOthersLink))
        return QStringLiteral("%1 is %2: Pellandrovick neither reads nor changes it.").arg(name, what);
    if (what.startsWith(u"one of several"))
        return QStringLiteral("%1 is %2: Pellandrovick makes this file itself and uses it under one name only, so it "
                              "leaves this one as it is.")
            .arg(name, what);
    return QStringLiteral("%1 is %2, not a plain file: Pellandrovick opens only plain files and leaves this one as it "
                          "is.")
        .arg(name, what);
}

int refuseOwn(const QString &path, const QString &what, QString *why)
{
    if (why)
        *why = notOwnText(path, what);
    errno = EPERM;
    return -1;
}

// A case-sensitive folder may hold two names the program takes for one.
QString twinText(const QString &path, const QString &twin)
{
    return QStringLiteral("%1 and %2 are two files in one folder whose names differ only in case: Pellandrovick "
                          "takes file names without regard to case, cannot tell which one is meant, and leaves both "
                          "as they are. Rename or move the one that does not belong there.")
        .arg(std::min(QFileInfo(path).fileName(), QFileInfo(twin).fileName()),
             std::max(QFileInfo(path).fileName(), QFileInfo(twin).fileName()));
}

// The spelling the folder lists path under; empty, with *why and errno
// set, when two listed names differ from it only in case.
QString oneName(const QString &path, QString *why)
{
    QString twin;
    const QString listed = listedPath(path, &twin);
    if (twin.isEmpty())
        return listed;
    if (why)
        *why = twinText(listed, twin);
    errno = EEXIST;
    return {};
}

} // namespace

QString notOwn(const QString &given, Names names)
{
    QString why;
    const QString path = oneName(given, &why);
    if (path.isEmpty())
        return why;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const QString what = plantedAs(st, names, path);
    return what.isEmpty() ? QString() : notOwnText(path, what);
}

int openOwn(const QString &given, int flags, QString *why, Names names)
{
    const QString path = oneName(given, why);
    if (path.isEmpty())
        return -1;
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (why)
            *why = error == ELOOP ? notOwnText(path, QStringLiteral("a symbolic link")) : systemError();
        errno = error;
        return -1;
    }
    struct stat st {};
    const QString planted =
        ::fstat(fd, &st) == 0 ? plantedAs(st, names, path) : QStringLiteral("a file that cannot be looked at");
    if (!planted.isEmpty()) {
        ::close(fd);
        return refuseOwn(path, planted, why);
    }
    (void)!::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool hasOtherNames(int fd)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 1;
}

bool hasOtherNames(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

int createOwn(const QString &given, mode_t mode, QString *why)
{
    const QString path = oneName(given, why);
    if (path.isEmpty())
        return -1;
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) != 0 && errno != ENOENT) {
        const int error = errno;
        if (why)
            *why = QStringLiteral("%1 is in the way and cannot be removed: %2")
                       .arg(QFileInfo(path).fileName(), systemError());
        errno = error;
        return -1;
    }
    // An exclusive create follows no link: whatever was put back under the
    // name meanwhile makes it fail.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        const int error = errno;
        if (why)
            *why = error == EEXIST ? QStringLiteral("%1 keeps being put back by someone else")
                                         .arg(QFileInfo(path).fileName())
                                   : systemError();
        errno = error;
        return -1;
    }
    // Past the umask: every user of a shared folder may need to write it.
    (void)!::fchmod(fd, mode);
    return fd;
}

namespace {

int g_noReplaceUnsupported = 0;
int g_renameFlagsUnsupported = 0;

// What a file system answers for a call it does not have.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

} // namespace

int setNoReplaceUnsupported(int error) { return std::exchange(g_noReplaceUnsupported, error); }

int setRenameFlagsUnsupported(int error) { return std::exchange(g_renameFlagsUnsupported, error); }

bool makeFolder(const QString &path, QString *why)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0777) == 0)
        return true;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::lstat(p.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        *why = S_ISLNK(st.st_mode) ? QStringLiteral("a symbolic link of that name is there, not a folder")
                                   : QStringLiteral("a file of that name is there, not a folder");
        errno = EEXIST;
        return false;
    }
    errno = error;
    *why = systemError();
    return false;
}

bool renameNew(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    const int injected = g_noReplaceUnsupported;
    const int flagsRefused = injected ? injected : g_renameFlagsUnsupported;
    if (!flagsRefused
        && ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int error = flagsRefused ? flagsRefused : errno;
    if (!unsupported(error)) {
        errno = error;
        return false;
    }
    // A file system that cannot rename without replacing may still link.
    if (!injected && ::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    error = injected ? injected : errno;
    if (!unsupported(error)) {
        errno = error;
        return false;
    }
    struct stat st {};
    const bool seen = ::lstat(target.constData(), &st) == 0;
    if (!seen && errno != ENOENT)
        return false;
    // A name the folder only seems to hold (see nameThere) is free.
    if (seen && nameThere(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

// The header's date of last change; asking the calendar is slow enough to
// show in a run of appends, so the answer is kept for a minute.
QByteArray dateBytes()
{
    static qint64 minute = -1;
    static QByteArray b(3, '\0');
    const qint64 now = qint64(::time(nullptr)) / 60;
    if (now != minute) {
        const QDate d = QDate::currentDate();
        b[0] = char(qBound(0, d.year() - 1900, 255));
        b[1] = char(d.month());
        b[2] = char(d.day());
        minute = now;
    }
    return b;
}

void stampHeader(QByteArray &header, quint32 count)
{
    const QByteArray date = dateBytes();
    memcpy(header.data() + 1, date.constData(), 3);
    qToLittleEndian<quint32>(count, header.data() + 4);
}

} // namespace pv::dbf::io
