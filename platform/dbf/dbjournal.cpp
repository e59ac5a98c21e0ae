#include "platform/dbf/dbtable.h"

#include "platform/dbf/filejournal.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/folderlock.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>

#include <map>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The rewrite log beside a durable table. A record rewritten in place is
// one write of up to 64 KB, which a crash or a power loss can tear: before
// it, the new record is appended to the log and synced. An open finds the
// log's records and writes them again, in order, so a torn one is made
// whole; once the table itself is synced the log is emptied.
//
// An entry: "PVR1", the table file's device and inode, its header and
// record length, the record number, the record, and a checksum of all that.
// The log is read from outside (it lies in a folder), so every entry is
// checked against the table it is replayed into, and only so much is read.
namespace pv::dbf {

using namespace io;

namespace {

constexpr char kMagic[4] = {'P', 'V', 'R', '1'};
constexpr int kEntryHead = 4 + 8 + 8 + 4 + 4 + 4;
// Past this the log is emptied before the next entry: the table is synced
// first, so nothing in it is needed any more.
constexpr qint64 kCheckpointAt = 256 * 1024;
// A log left by a crash is at most one entry past the checkpoint size;
// beyond that it is not this program's and is not read.
constexpr qint64 kReadLimit = kCheckpointAt + 2 * (kEntryHead + 4 + 65536);

struct Entry
{
    int recno = 0;
    QByteArray image;
};

// The entries of log for the file of st, header and record length, in
// order; reading stops at the first that is not whole, as a crash leaves
// the last one.
std::vector<Entry> readEntries(int logFd, const struct stat &st, int headerLen, int recLen, quint32 count)
{
    std::vector<Entry> out;
    const qint64 size = qMin(fileSize(logFd), kReadLimit);
    if (size <= 0)
        return out;
    QByteArray log(size, '\0');
    if (readAt(logFd, log.data(), size, 0) != size)
        return out;
    const char *p = log.constData();
    for (qint64 pos = 0; pos + kEntryHead + 4 <= size;) {
        const char *e = p + pos;
        if (memcmp(e, kMagic, 4) != 0)
            break;
        const quint32 len = qFromLittleEndian<quint32>(e + 24);
        if (len < 2 || len > 65535 || pos + kEntryHead + len + 4 > size)
            break;
        if (qFromLittleEndian<quint32>(e + kEntryHead + len) != checksum(e, kEntryHead + len))
            break;
        pos += kEntryHead + len + 4;
        // An entry for another file (the table was replaced since) or of
        // another shape is not this table's.
        const quint64 dev = qFromLittleEndian<quint64>(e + 4);
        const quint64 ino = qFromLittleEndian<quint64>(e + 12);
        const quint32 recno = qFromLittleEndian<quint32>(e + 28);
        if (dev != quint64(st.st_dev) || ino != quint64(st.st_ino) || qFromLittleEndian<quint32>(e + 20) != quint32(headerLen)
            || len != quint32(recLen) || recno < 1 || recno > count)
            continue;
        out.push_back({int(recno), QByteArray(e + kEntryHead, len)});
    }
    return out;
}

} // namespace

QString DbTable::rewriteLogPath() const
{
    return path + QLatin1String(kRewriteLogSuffix);
}

namespace {

// Whether the name stands for the file open as fd.
bool namedBy(int fd, const QString &name)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(QFile::encodeName(name).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

// The log's descriptor, kept while the name stands for it alone; -1 when
// there is none (and create is false) or none can be made here. A log a
// snapshot also names is never written: once the table is on the disk
// nothing in it is needed, and a log of its own takes its name.
int DbTable::rewriteLog(bool create)
{
    const QString logPath = rewriteLogPath();
    if (m_logFd >= 0 && !hasOtherNames(m_logFd) && namedBy(m_logFd, logPath))
        return m_logFd;
    if (m_logFd >= 0)
        ::close(m_logFd);
    m_logFd = -1;
    int fd = openOwn(logPath, O_RDWR, nullptr, Names::OwnLinked);
    bool linked = false;
    if (fd >= 0 && hasOtherNames(fd)) {
        ::close(fd);
        fd = -1;
        linked = true;
    }
    bool made = false;
    struct stat table {};
    // A link, a pipe or a second name of another file under the log's name
    // is never read or written: it makes way for a log of our own, which
    // whoever may write the table may write.
    if (fd < 0 && create && (linked || errno == ENOENT || !notOwn(logPath, Names::OwnLinked).isEmpty())
        && fstat(m_fd, &table) == 0) {
        if (linked && !sync(m_fd))
            return -1;
        fd = createOwn(logPath, table.st_mode & 0666);
        made = fd >= 0;
    }
    if (fd < 0)
        return -1;
    if (made) {
        givePermissions(fd, path, table.st_mode & 0666); // and the table's group
        // The log is of use after a crash only if its name survives it too.
        syncPath(QFileInfo(path).absolutePath(), true);
    }
    m_logFd = fd;
    return fd;
}

void DbTable::dropRewriteLog()
{
    if (m_logFd >= 0)
        ::close(m_logFd);
    m_logFd = -1;
    m_logged = false;
    const QString logPath = rewriteLogPath();
    const int fd = openOwn(logPath, O_RDWR, nullptr, Names::OwnLinked);
    if (fd < 0)
        return;
    if (!hasOtherNames(fd))
        (void)io::truncate(fd, 0);
    else if (namedBy(fd, logPath))
        ::unlink(QFile::encodeName(logPath).constData()); // the snapshot keeps its own name of it
    ::close(fd);
}

qint64 DbTable::logRewrite(const QByteArray &image)
{
    const int fd = rewriteLog(true);
    if (fd < 0) {
        // Made without the log, a rewrite torn by a crash would stay torn.
        const int why = errno;
        const QString planted = notOwn(rewriteLogPath(), Names::OwnLinked);
        errno = why;
        fail(planted.isEmpty() ? QStringLiteral("Cannot write %1%2").arg(rewriteLogPath(), reason()) : planted);
        return -1;
    }
    struct stat st {};
    qint64 at = fstat(m_fd, &st) == 0 ? fileSize(fd) : -1;
    if (at < 0) {
        fail(QStringLiteral("Cannot write %1%2").arg(rewriteLogPath(), reason()));
        return -1;
    }
    if (at >= kCheckpointAt) {
        // Past this an open would not read the entry: a rewrite that
        // cannot be logged where it is read is not made.
        if (!sync(m_fd) || !io::truncate(fd, 0)) {
            fail(QStringLiteral("Cannot write %1%2").arg(rewriteLogPath(), reason()));
            return -1;
        }
        at = 0;
    }
    QByteArray e(kEntryHead + image.size() + 4, '\0');
    char *p = e.data();
    memcpy(p, kMagic, 4);
    qToLittleEndian<quint64>(quint64(st.st_dev), p + 4);
    qToLittleEndian<quint64>(quint64(st.st_ino), p + 12);
    qToLittleEndian<quint32>(quint32(m_headerLen), p + 20);
    qToLittleEndian<quint32>(quint32(image.size()), p + 24);
    qToLittleEndian<quint32>(quint32(m_recno), p + 28);
    memcpy(p + kEntryHead, image.constData(), size_t(image.size()));
    qToLittleEndian<quint32>(checksum(p, kEntryHead + image.size()), p + kEntryHead + image.size());
    if (!writeAt(fd, e.constData(), e.size(), at) || !sync(fd)) {
        fail(QStringLiteral("Cannot write %1%2").arg(rewriteLogPath(), reason()));
        // Left in the log, the entry would make at the next open the
        // rewrite told as failed.
        const int why = errno;
        if (!strikeRewrites(at))
            unsettle();
        errno = why;
        return -1;
    }
    m_logged = true;
    return at;
}

bool DbTable::strikeRewrites(qint64 from)
{
    return io::truncate(m_logFd, from) && sync(m_logFd);
}

void DbTable::unsettle()
{
    m_unsettled = QStringLiteral("A change to %1 could neither be written nor taken back: it may show once the "
                                 "table is opened anew, and nothing more is written to it before that")
                      .arg(path);
}

bool DbTable::rewriteInPlace(qint64 at, bool *logged, bool *untouched)
{
    *logged = false;
    *untouched = true;
    if (m_rec == m_orig)
        return true;
    const bool blank = m_recno == m_blankAppended;
    m_blankAppended = 0;
    if (!durable || blank) {
        if (writeAt(m_fd, m_rec.constData(), m_recLen, at))
            return true;
        *untouched = false;
        return fail(QStringLiteral("Cannot write %1%2").arg(path, reason()));
    }
    // One rewrite at a time goes through the log, in the order of the log.
    if (shared && !lockBriefly(m_fd, kJournalByte))
        return fail(QStringLiteral("%1 is busy: another user keeps writing to it").arg(path));
    const auto unlock = qScopeGuard([&] {
        if (shared)
            setLock(m_fd, F_UNLCK, kJournalByte, 1);
    });
    // Every rewrite, a deletion mark's too, is on the disk in the log before
    // it is told as made; the record itself reaches the disk by the next
    // open or the close.
    const qint64 entry = logRewrite(m_rec);
    if (entry < 0) {
        *untouched = m_unsettled.isEmpty();
        return false;
    }
    if (writeAt(m_fd, m_rec.constData(), m_recLen, at)) {
        *logged = true;
        return true;
    }
    const int why = errno;
    // Told as failed, the rewrite must not be made by the log later: the old
    // record goes back, on the disk, and only then is the entry struck.
    // Should either fail, the entry stays to make the record whole at the
    // next open, and the record's new texts are not free to be given back.
    *untouched = overwriteAt(m_fd, m_orig.constData(), m_recLen, at) && sync(m_fd)
                 && strikeRewrites(entry);
    if (!*untouched)
        unsettle();
    errno = why;
    return fail(QStringLiteral("Cannot write %1%2").arg(path, reason()));
}

// At the open: the log's rewrites are written again. In the data folder any
// open does it; elsewhere (a backup folder) only an open for writing, so a
// folder that is only read stays as it is.
void DbTable::replayRewrites()
{
    if (readOnly && !inGuardedFolder(path))
        return;
    const int log = openOwn(rewriteLogPath(), O_RDONLY, nullptr, Names::OwnLinked);
    if (log < 0)
        return;
    const bool empty = fileSize(log) <= 0;
    ::close(log);
    if (empty)
        return;
    // A table with other names is written only once it is a file of its
    // own, which makes the log's rewrites in its copy: a reader leaves it
    // as it is, a writer mends it in its own copy now.
    if (hasOtherNames(m_fd)) {
        if (!readOnly && !tornRecords().isEmpty() && holdForWrite())
            releaseWrite();
        status.clear();
        return;
    }
    int fd = m_fd;
    if ((fcntl(m_fd, F_GETFL) & O_ACCMODE) != O_RDWR) {
        fd = openOwn(path, O_RDWR);
        struct stat a {}, b {};
        if (fd >= 0 && (fstat(fd, &a) != 0 || fstat(m_fd, &b) != 0 || a.st_ino != b.st_ino || a.st_dev != b.st_dev)) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0)
            return;
    }
    const auto done = qScopeGuard([&] {
        if (fd != m_fd)
            ::close(fd);
    });
    // Whoever logs a rewrite holds this until the rewrite is made.
    if (shared
        && !waitBriefly(fd, F_WRLCK, kJournalByte, QStringLiteral("Waiting for another copy of Pellandrovick to finish saving…")))
        return;
    const auto unlock = qScopeGuard([&] {
        if (shared)
            setLock(fd, F_UNLCK, kJournalByte, 1);
    });
    const int logFd = openOwn(rewriteLogPath(), O_RDONLY, nullptr, Names::OwnLinked);
    if (logFd < 0)
        return;
    const auto closeLog = qScopeGuard([&] { ::close(logFd); });
    struct stat st {};
    quint32 count = 0;
    if (fstat(fd, &st) != 0 || !readCount(&count))
        return;
    count = quint32(qBound<qint64>(0, (fileSize(fd) - m_headerLen) / m_recLen, count));
    for (const Entry &e : readEntries(logFd, st, m_headerLen, m_recLen, count))
        if (!writeAt(fd, e.image.constData(), m_recLen, qint64(m_headerLen) + qint64(e.recno - 1) * m_recLen))
            return; // tried again at the next open
    if (sync(fd))
        dropRewriteLog();
}

void DbTable::applyLoggedRewrites(QByteArray &data)
{
    // Only read: a log with other names is read as any file of ours is.
    const int log = openOwn(rewriteLogPath(), O_RDONLY, nullptr, Names::OwnLinked);
    if (log < 0)
        return;
    const auto closeLog = qScopeGuard([&] { ::close(log); });
    struct stat st {};
    if (fstat(m_fd, &st) != 0 || data.size() < m_headerLen)
        return;
    const quint32 count = quint32(qBound<qint64>(0, (data.size() - m_headerLen) / m_recLen,
                                                 qFromLittleEndian<quint32>(data.constData() + 4)));
    for (const Entry &e : readEntries(log, st, m_headerLen, m_recLen, count))
        memcpy(data.data() + m_headerLen + qint64(e.recno - 1) * m_recLen, e.image.constData(), size_t(m_recLen));
}

// Once the table is synced, nothing in the log is needed.
void DbTable::checkpointRewrites()
{
    m_logged = false;
    if (m_logFd < 0 || m_fd < 0)
        return;
    if (shared && !lockBriefly(m_fd, kJournalByte))
        return;
    if (sync(m_fd)) {
        // A log whose name went to another file is no longer ours to empty.
        if (!namedBy(m_logFd, rewriteLogPath())) {
            ::close(m_logFd);
            m_logFd = -1;
        } else if (!hasOtherNames(m_logFd)) {
            io::truncate(m_logFd, 0);
        } else {
            dropRewriteLog();
        }
    }
    if (shared)
        setLock(m_fd, F_UNLCK, kJournalByte, 1);
}

// Records that the log holds otherwise than the table does: a rewrite cut
// short that no open could make whole yet.
QString DbTable::tornRecords()
{
    const int log = openOwn(rewriteLogPath(), O_RDONLY, nullptr, Names::OwnLinked);
    if (log < 0)
        return {};
    const auto closeLog = qScopeGuard([&] { ::close(log); });
    if (fileSize(log) <= 0)
        return {};
    struct stat st {};
    if (fstat(m_fd, &st) != 0)
        return {};
    // Not in the middle of another copy's rewrite.
    const bool locked = shared
                        && waitBriefly(m_fd, F_RDLCK, kJournalByte,
                                       QStringLiteral("Waiting for another copy of Pellandrovick to finish saving…"));
    const auto unlock = qScopeGuard([&] {
        if (locked)
            setLock(m_fd, F_UNLCK, kJournalByte, 1);
    });
    std::map<int, QByteArray> last;
    for (Entry &e : readEntries(log, st, m_headerLen, m_recLen, quint32(recCount())))
        last[e.recno] = std::move(e.image);
    QByteArray rec(m_recLen, '\0');
    for (const auto &[recno, image] : last) {
        if (readAt(m_fd, rec.data(), m_recLen, qint64(m_headerLen) + qint64(recno - 1) * m_recLen) != m_recLen)
            return QStringLiteral("%1 cannot be read to its end").arg(path);
        if (rec != image)
            return QStringLiteral("Record %1 of %2 was cut short by an interrupted write; %3 holds it whole")
                .arg(recno)
                .arg(path, rewriteLogPath());
    }
    return {};
}

} // namespace pv::dbf
