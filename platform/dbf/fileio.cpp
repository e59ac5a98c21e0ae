#include "platform/dbf/fileio.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/folderlock.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <functional>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv::dbf {

namespace {
std::function<bool()> g_writeHook;
}

void setWriteHook(std::function<bool()> hook)
{
    g_writeHook = std::move(hook);
}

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

bool waitForLock(int fd, short type, off_t start, off_t len, int waitMs, const QString &what)
{
    using Clock = std::chrono::steady_clock;
    const auto begun = Clock::now();
    const auto deadline = begun + std::chrono::milliseconds(waitMs);
    bool told = false;
    bool ok = false;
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
    if (told) {
        const int saved = errno;
        notifyWait(QString());
        errno = saved;
    }
    return ok;
}

bool lockBriefly(int fd, off_t start)
{
    return waitForLock(fd, F_WRLCK, start, 1, kBriefWaitMs,
                       QStringLiteral("Waiting for another copy of Pellandrovick to finish saving…"));
}

bool heldOpen(const QString &tablePath)
{
    const int fd = ::open(QFile::encodeName(tablePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kOpenByte;
    fl.l_len = 1;
    const bool busy = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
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

bool writeAt(int fd, const char *buf, qint64 n, qint64 off)
{
    if (g_writeHook && !g_writeHook()) {
        errno = ENOSPC;
        return false;
    }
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
    return mkstemp(name.data());
}

// Closes fd in every case; on failure the replacement is gone and errno
// says why.
bool commitReplacement(int fd, const QByteArray &name, const QString &path, mode_t mode, bool written)
{
    const bool ok = written && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!ok || ::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        const int why = ok ? errno : saved;
        ::unlink(name.constData());
        errno = why;
        return false;
    }
    return true;
}
} // namespace

// Writes data to a new file beside path and renames it into place.
bool replaceFile(const QString &path, const QByteArray &data, mode_t mode)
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
    return commitReplacement(fd, name, path, mode, writeAt(fd, data.constData(), data.size(), 0));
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
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return st.st_mode & 07777;
    return 0644;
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
