#include "platform/dbf/folderlock.h"

#include "platform/dbf/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace pv::dbf {

namespace {

struct FolderState
{
    QString absolute;
    QString canonical;
    int fd = -1;
    pid_t owner = 0; // a forked child opens a description of its own
    int shared = 0;
    bool alone = false;
};

FolderState &state()
{
    static FolderState s;
    return s;
}

WaitHook &waitHook()
{
    static WaitHook h;
    return h;
}

bool inGuarded(const QString &filePath)
{
    const FolderState &s = state();
    if (s.absolute.isEmpty())
        return false;
    const QString dir = QFileInfo(filePath).absolutePath();
    return dir == s.absolute || dir == s.canonical;
}

// The lock file's descriptor, opened anew after a fork: a description
// shared with the parent would share its locks too.
int lockFd(QString *why)
{
    FolderState &s = state();
    if (s.fd >= 0 && s.owner == ::getpid())
        return s.fd;
    if (s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
        s.shared = 0;
        s.alone = false;
    }
    const QByteArray native = QFile::encodeName(QDir(s.absolute).filePath(kFolderLockFile));
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("Cannot open %1%2").arg(QString::fromLocal8Bit(native), io::reason());
        return -1;
    }
    s.fd = fd;
    s.owner = ::getpid();
    return fd;
}

} // namespace

void guardFolder(const QString &folder)
{
    FolderState &s = state();
    if (s.fd >= 0)
        ::close(s.fd);
    s = FolderState{};
    if (folder.isEmpty())
        return;
    s.absolute = QDir(folder).absolutePath();
    s.canonical = QDir(folder).canonicalPath();
}

bool inGuardedFolder(const QString &filePath) { return inGuarded(filePath); }

WaitHook setWaitHook(WaitHook hook) { return std::exchange(waitHook(), std::move(hook)); }

void notifyWait(const QString &what)
{
    if (waitHook())
        waitHook()(what);
}

FolderShare::FolderShare(const QString &filePath)
{
    if (!inGuarded(filePath))
        return;
    const int fd = lockFd(&m_error);
    if (fd < 0) {
        // A folder we cannot make the lock in is one no copy can replace.
        m_error.clear();
        return;
    }
    FolderState &s = state();
    if (s.alone || s.shared > 0) {
        ++s.shared;
        m_held = true;
        return;
    }
    if (!io::waitForLock(fd, F_RDLCK, 0, 1, kFolderWaitMs,
                 QStringLiteral("Waiting for another copy of Pellandrovick to finish restoring, updating or "
                                "backing up the data files…"))) {
        m_error = QStringLiteral("The data files are being restored, updated or backed up by another copy of "
                                 "Pellandrovick; try again when it has finished.");
        return;
    }
    ++s.shared;
    m_held = true;
}

FolderShare::~FolderShare()
{
    if (!m_held)
        return;
    FolderState &s = state();
    if (s.owner != ::getpid() || --s.shared > 0 || s.alone)
        return;
    io::setLock(s.fd, F_UNLCK, 0, 1);
}

FolderHold::~FolderHold() { release(); }

bool FolderHold::take(const QString &folder)
{
    m_error.clear();
    if (m_held)
        return true;
    if (!inGuarded(QDir(folder).filePath(kFolderLockFile)))
        return true;
    const int fd = lockFd(&m_error);
    if (fd < 0)
        return false;
    FolderState &s = state();
    if (s.alone)
        return true; // an outer hold of this process has it
    // Shared holds of this process are inside a write that cannot be
    // interrupted by this one.
    if (s.shared > 0) {
        m_error = QStringLiteral("The data files are being written.");
        return false;
    }
    if (!io::waitForLock(fd, F_WRLCK, 0, 1, kFolderWaitMs,
                 QStringLiteral("Waiting for another copy of Pellandrovick to finish writing the data files…"))) {
        m_error = errno == EAGAIN || errno == EACCES
                      ? QStringLiteral("Another copy of Pellandrovick keeps writing the data files.")
                      : QStringLiteral("The data folder cannot be locked%1").arg(io::reason());
        return false;
    }
    s.alone = true;
    m_held = true;
    return true;
}

void FolderHold::release()
{
    if (!m_held)
        return;
    m_held = false;
    FolderState &s = state();
    if (s.owner != ::getpid())
        return;
    s.alone = false;
    io::setLock(s.fd, s.shared > 0 ? F_RDLCK : F_UNLCK, 0, 1);
}

} // namespace pv::dbf
