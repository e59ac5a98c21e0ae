#include "platform/dbf/folderlock.h"

#include "platform/dbf/fileio.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/filespec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <climits>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pv::dbf {

namespace {

struct FolderState
{
    QString absolute;
    QString canonical;
    QByteArray lockPath;
    QByteArray journalPath;
    int fd = -1;
    // The folder the descriptor was opened in, and its byte of the lock file.
    dev_t folderDev = 0;
    ino_t folderIno = 0;
    off_t byte = 0;
    bool common = false;    // kFolderCommonByte is locked too (one name)
    bool writable = false;  // the descriptor can take the lock alone
    QString writeRefusal;   // why it was opened for reading only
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

WaitPump &waitPump()
{
    static WaitPump p;
    return p;
}

NoticeHook &noticeHook()
{
    static NoticeHook h;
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

void dropFd()
{
    FolderState &s = state();
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
    s.shared = 0;
    s.alone = false;
}

// A descriptor of a forked child's parent is not this process's: a
// description shared with the parent would share its locks too.
void forgetParentsFd()
{
    FolderState &s = state();
    if (s.fd >= 0 && s.owner != ::getpid())
        dropFd();
}

QString reasonOf(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const QString kReadOnly = QStringLiteral("The data folder is on a read-only file system.");

const QString kNotOurs = QStringLiteral(
    "%1 in the data folder is not the program's lock file (%2): move it away, so that the copies of Pellandrovick "
    "that use the folder can keep out of each other's way.");

// Opens the lock file, made where missing; every user who shares the folder
// must be able to take it alone, so it is made writable for all (it holds
// no data). Symbolic links and anything but a plain file are refused.
int openLockFile(QString *why)
{
    FolderState &s = state();
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Looked at before the lock file: a folder swapped meanwhile is
        // seen when the lock is taken (stillNamed).
        struct stat folder {};
        if (::stat(QFile::encodeName(s.absolute).constData(), &folder) != 0) {
            *why = QStringLiteral("The data folder cannot be found: %1.").arg(reasonOf(errno));
            return -1;
        }
        bool made = false;
        int fd = ::open(s.lockPath.constData(), O_RDWR | flags);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(s.lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
            if (fd < 0 && errno == EEXIST)
                continue; // made by another copy meanwhile
            made = fd >= 0;
            if (fd < 0) {
                *why = errno == EROFS
                           ? kReadOnly
                           : QStringLiteral("The lock file %1 cannot be made in the data folder: %2. Every user of "
                                            "Pellandrovick must be able to write in the data folder.")
                                 .arg(kFolderLockFile, reasonOf(errno));
                return -1;
            }
        }
        bool writable = fd >= 0;
        QString refusal;
        if (fd < 0) {
            const int writeError = errno;
            if (writeError == ELOOP || writeError == EISDIR || writeError == ENXIO) {
                *why = kNotOurs.arg(kFolderLockFile, writeError == EISDIR ? QStringLiteral("it is a folder")
                                                                          : reasonOf(writeError));
                return -1;
            }
            fd = ::open(s.lockPath.constData(), O_RDONLY | flags);
            if (fd < 0) {
                *why = QStringLiteral("The lock file %1 of the data folder cannot be opened: %2.")
                           .arg(kFolderLockFile, reasonOf(errno));
                return -1;
            }
            refusal = writeError == EROFS
                          ? kReadOnly
                          : QStringLiteral("The lock file %1 of the data folder may not be written by this user (%2): "
                                           "it must be writable for every user of the data folder.")
                                .arg(kFolderLockFile, reasonOf(writeError));
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            *why = kNotOurs.arg(kFolderLockFile, QStringLiteral("it is not a plain file"));
            return -1;
        }
        // The umask left a new file, or an older copy of the program left
        // one, writable for its owner only.
        if (writable && (made || (st.st_uid == ::geteuid() && st.st_nlink == 1)) && (st.st_mode & 0666) != 0666)
            ::fchmod(fd, (st.st_mode & 07777) | 0666);
        s.fd = fd;
        s.folderDev = folder.st_dev;
        s.folderIno = folder.st_ino;
        s.byte = folderLockByte(folder.st_ino);
        s.writable = writable;
        s.writeRefusal = refusal;
        s.owner = ::getpid();
        return fd;
    }
    *why = QStringLiteral("The lock file %1 of the data folder keeps being replaced.").arg(kFolderLockFile);
    return -1;
}

// True while the descriptor still names the lock file of the folder, in the
// folder it was opened in: one removed or replaced meanwhile no longer keeps
// other copies out, nor does the old folder's byte once another folder (its
// snapshot moved back, say) has taken the folder's name.
// Whether the folder's name names another folder (or none) than the one
// the lock file was opened in.
bool folderRenamed()
{
    const FolderState &s = state();
    struct stat folder {};
    return ::stat(QFile::encodeName(s.absolute).constData(), &folder) != 0 || folder.st_dev != s.folderDev
           || folder.st_ino != s.folderIno;
}

bool stillNamed(int fd)
{
    const FolderState &s = state();
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(s.lockPath.constData(), &named) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino && !folderRenamed();
}

// Sets the lock this process holds, on every byte it was taken on.
void setHeld(short type)
{
    FolderState &s = state();
    io::setLock(s.fd, type, s.byte, 1);
    if (s.common)
        io::setLock(s.fd, type, kFolderCommonByte, 1);
}

// Whether another copy has the folder alone, on a byte this one looks at.
bool othersAlone()
{
    const FolderState &s = state();
    return io::othersHold(s.fd, F_RDLCK, s.byte) || (s.common && io::othersHold(s.fd, F_RDLCK, kFolderCommonByte));
}

enum class Taken { Yes, NoFile, Busy, Failed };

// Takes the lock of type on the folder's lock file, waiting up to waitMs,
// on the file the folder names now.
Taken takeLock(short type, int waitMs, const QString &what, QString *why)
{
    FolderState &s = state();
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (s.fd < 0 && openLockFile(why) < 0)
            return Taken::NoFile;
        if (type == F_WRLCK && !s.writable) {
            *why = s.writeRefusal;
            return Taken::Failed;
        }
        // The common byte first, by every copy alike, then the folder's own.
        struct stat st {};
        s.common = ::fstat(s.fd, &st) == 0 && st.st_nlink == 1;
        const auto begun = std::chrono::steady_clock::now();
        bool locked = !s.common || io::waitForLock(s.fd, type, kFolderCommonByte, 1, waitMs, what);
        if (locked) {
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                     - begun);
            locked = io::waitForLock(s.fd, type, s.byte, 1, int(qMax<qint64>(0, waitMs - spent.count())), what);
            if (!locked && s.common) {
                const int error = errno;
                io::setLock(s.fd, F_UNLCK, kFolderCommonByte, 1);
                errno = error;
            }
        }
        if (!locked) {
            const int error = errno;
            if (error == EAGAIN || error == EACCES)
                return Taken::Busy;
            *why = QStringLiteral("The data folder cannot be locked: %1.").arg(reasonOf(error));
            return Taken::Failed;
        }
        if (stillNamed(s.fd))
            return Taken::Yes;
        setHeld(F_UNLCK);
        dropFd();
    }
    *why = QStringLiteral("The lock file %1 of the data folder keeps being replaced.").arg(kFolderLockFile);
    return Taken::Failed;
}

bool journalThere() { return nameThere(QFile::decodeName(state().journalPath)); }

bool readOnlyFileSystem()
{
    struct statvfs v {};
    return ::statvfs(QFile::encodeName(state().absolute).constData(), &v) == 0 && (v.f_flag & ST_RDONLY);
}

const QString kBeingReplaced = QStringLiteral(
    "The data files are being restored, updated or backed up by another copy of Pellandrovick; try again when it "
    "has finished.");

const QString kWaitForWriters =
    QStringLiteral("Waiting for another copy of Pellandrovick to finish writing the data files…");

// With the lock held alone: finishes or undoes what a replacement cut short
// left, as a start would, and tells the user. False, with why, when the
// journal stays.
bool recoverHere(QString *why)
{
    FolderState &s = state();
    const bool wasAlone = std::exchange(s.alone, true); // the journal's own opens nest
    const Recovered r = recoverJournal(FileFolder(s.absolute));
    s.alone = wasAlone;
    const QString notice = recoveryNotice(r);
    if (r.how == Recovery::Finished || r.how == Recovery::Undone) {
        // A journal kept only for erasures that fail again changes nothing.
        if (r.acted && noticeHook())
            noticeHook()(notice);
        return true;
    }
    if (r.how == Recovery::None)
        return true;
    *why = notice;
    return false;
}

QString cannotRecover(const QString &why)
{
    return QStringLiteral("A restore or a merge of the data files was cut short, and this copy of Pellandrovick cannot "
                          "finish it: %1 The data files are not read or saved until it is done.")
        .arg(why);
}

} // namespace

QString guardFolder(const QString &folder)
{
    FolderState &s = state();
    QString before = s.absolute;
    if (s.fd >= 0)
        ::close(s.fd);
    s = FolderState{};
    if (folder.isEmpty())
        return before;
    s.absolute = QDir(folder).absolutePath();
    s.canonical = QDir(folder).canonicalPath();
    s.lockPath = QFile::encodeName(listedPath(QDir(s.absolute).filePath(kFolderLockFile)));
    s.journalPath = QFile::encodeName(listedPath(QDir(s.absolute).filePath(kJournal)));
    return before;
}

bool inGuardedFolder(const QString &filePath) { return inGuarded(filePath); }

off_t folderLockByte(quint64 folderInode)
{
    // Far from the common byte, and inside off_t whatever the number.
    constexpr quint64 kSpan = quint64(1) << 61;
    return off_t(kSpan + folderInode % kSpan);
}

WaitHook setWaitHook(WaitHook hook) { return std::exchange(waitHook(), std::move(hook)); }

void notifyWait(const QString &what)
{
    if (waitHook())
        waitHook()(what);
}

WaitPump setWaitPump(WaitPump pump) { return std::exchange(waitPump(), std::move(pump)); }

void pauseForWait(int ms)
{
    if (waitPump())
        waitPump()(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

NoticeHook setNoticeHook(NoticeHook hook) { return std::exchange(noticeHook(), std::move(hook)); }

namespace {

// The lock file's descriptor follows its folder wherever it is moved: its
// link under /proc names the path it has now.
QString heldFolderPath()
{
    const FolderState &s = state();
    char link[PATH_MAX];
    const QByteArray fdPath = "/proc/self/fd/" + QByteArray::number(s.fd);
    const ssize_t n = ::readlink(fdPath.constData(), link, sizeof link);
    if (n <= 0 || size_t(n) >= sizeof link)
        return {};
    // A removed file reads "<path> (deleted)", still under its folder's
    // last path; whatever that path names is taken only if it is the folder.
    const QString dir = QFileInfo(QFile::decodeName(QByteArray(link, int(n)))).absolutePath();
    struct stat folder {};
    if (::stat(QFile::encodeName(dir).constData(), &folder) != 0 || folder.st_dev != s.folderDev
        || folder.st_ino != s.folderIno)
        return {};
    return dir;
}

const QString kFolderPutBack = QStringLiteral(
    "%1: another folder was put under the data folder's name while this copy of Pellandrovick had the data files to "
    "itself; it stopped there, and changed nothing in the folder now under that name.");

const QString kFolderMoved = QStringLiteral(
    "%1: the data folder was moved away, or a folder above it renamed, while this copy of Pellandrovick had the data "
    "files to itself; it stopped there. Nothing is under that name now.");

// Whether anything at all is under the data folder's name.
bool nameTaken()
{
    struct stat st {};
    return ::lstat(QFile::encodeName(state().absolute).constData(), &st) == 0;
}

} // namespace

HeldFolderMove heldFolderMove()
{
    const FolderState &s = state();
    if (!s.alone || s.fd < 0 || s.owner != ::getpid() || !folderRenamed())
        return {};
    return {true, heldFolderPath(), nameTaken()};
}

QString folderHoldLost()
{
    const FolderState &s = state();
    if (!s.alone || s.fd < 0 || s.owner != ::getpid() || stillNamed(s.fd))
        return {};
    if (folderRenamed())
        return (nameTaken() ? kFolderPutBack : kFolderMoved).arg(QDir::toNativeSeparators(s.absolute));
    // Named as a failed step names its file, ahead of the reason.
    return QStringLiteral("%1: the lock file of the data folder was removed or replaced while this copy of "
                          "Pellandrovick had the data files to itself, so other copies were no longer kept out of "
                          "them; it stopped there.")
        .arg(kFolderLockFile);
}

FolderShare::FolderShare(const QString &filePath)
{
    if (!inGuarded(filePath))
        return;
    forgetParentsFd();
    FolderState &s = state();
    if (s.alone || s.shared > 0) {
        ++s.shared;
        m_held = true;
        return;
    }
    QString why;
    switch (takeLock(F_RDLCK, kFolderWaitMs,
                     QStringLiteral("Waiting for another copy of Pellandrovick to finish restoring, updating or "
                                    "backing up the data files…"),
                     &why)) {
    case Taken::Yes: break;
    case Taken::NoFile:
        // No copy can lock this folder, nor replace its set; it is read as
        // it stands unless a replacement was cut short in it.
        if (journalThere())
            m_error = cannotRecover(why);
        return;
    case Taken::Busy:
        m_error = kBeingReplaced;
        return;
    case Taken::Failed: m_error = why; return;
    }
    // One look per lock newly taken: a set whose replacement was cut short
    // is finished, or undone, before anything of it is read or written.
    if (journalThere()) {
        setHeld(F_UNLCK);
        const Taken alone = takeLock(F_WRLCK, kFolderWaitMs, kWaitForWriters, &why);
        if (alone != Taken::Yes) {
            m_error = cannotRecover(alone == Taken::Busy ? QStringLiteral("other copies keep the data files open.")
                                                         : why);
            return;
        }
        const bool recovered = recoverHere(&why);
        // Kept, now shared: each byte held alone turns shared in one step.
        setHeld(recovered ? F_RDLCK : F_UNLCK);
        if (!recovered) {
            m_error = why;
            return;
        }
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
    setHeld(F_UNLCK);
}

FolderHold::~FolderHold() { release(); }

bool FolderHold::take(const QString &folder, int waitMs)
{
    m_error.clear();
    if (m_held)
        return true;
    if (!inGuarded(QDir(folder).filePath(kFolderLockFile)))
        return true;
    forgetParentsFd();
    FolderState &s = state();
    if (s.alone)
        return true; // an outer hold of this process has it
    // Shared holds of this process are inside a write that cannot be
    // interrupted by this one.
    if (s.shared > 0) {
        m_error = QStringLiteral("The data files are being written.");
        return false;
    }
    QString why;
    const Taken taken = takeLock(F_WRLCK, waitMs, kWaitForWriters, &why);
    if (taken != Taken::Yes) {
        // Where no copy can write, there is nothing to keep out.
        if (taken != Taken::Busy && readOnlyFileSystem()) {
            if (journalThere())
                m_error = cannotRecover(kReadOnly);
            return m_error.isEmpty();
        }
        // Held alone by another, the lock refuses a shared one too.
        m_error = taken != Taken::Busy ? why
                  : othersAlone()      ? kBeingReplaced
                                       : QStringLiteral("Another copy of Pellandrovick keeps writing the data files.");
        return false;
    }
    s.alone = true;
    m_held = true;
    if (journalThere() && !recoverHere(&m_error)) {
        release();
        return false;
    }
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
    setHeld(s.shared > 0 ? F_RDLCK : F_UNLCK);
}

} // namespace pv::dbf
