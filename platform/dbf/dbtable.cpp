#include "platform/dbf/dbtable.h"

#include "platform/dbf/cp1252.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/folderlock.h"

#include <QDate>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv::dbf {

using namespace io;

namespace {

double numberAt(const char *p, int width)
{
    QByteArray s = QByteArray(p, width).trimmed();
    if (s.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QByteArray fitText(QByteArray bytes, int width)
{
    if (bytes.size() > width)
        bytes.truncate(width);
    else if (bytes.size() < width)
        bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

// Every open table of this process: the servers on one file are one owner
// of it when it is made a file of its own.
std::mutex g_openMutex;
std::vector<DbTable *> &openTables()
{
    static std::vector<DbTable *> tables;
    return tables;
}

} // namespace

std::vector<DbTable *> DbTable::othersOnThisFile() const
{
    std::vector<DbTable *> alike;
    struct stat mine {};
    if (m_fd < 0 || ::fstat(m_fd, &mine) != 0)
        return alike;
    const std::lock_guard<std::mutex> lock(g_openMutex);
    for (DbTable *t : openTables()) {
        struct stat theirs {};
        // A server on the snapshot's own name stays with the snapshot.
        if (t != this && t->m_fd >= 0 && !t->replaced && t->path == path && ::fstat(t->m_fd, &theirs) == 0
            && theirs.st_dev == mine.st_dev && theirs.st_ino == mine.st_ino)
            alike.push_back(t);
    }
    return alike;
}

bool DbTable::holdForWrite()
{
    if (m_writeHolds > 0) {
        ++m_writeHolds;
        return true;
    }
    // A snapshot taken meanwhile names the file again: made its own once
    // more, then looked at again under the hold.
    for (int tries = 0; tries < 3; ++tries) {
        if (shared
            && !waitBriefly(m_fd, F_RDLCK, kReplaceByte,
                            QStringLiteral("Waiting for another copy of Pellandrovick to finish saving…")))
            return fail(QStringLiteral("%1 is busy: another copy of Pellandrovick keeps replacing it").arg(path));
        // Under the hold no other copy puts a new file in its place.
        if (durable && replacedSinceOpen()) {
            if (shared)
                setLock(m_fd, F_UNLCK, kReplaceByte, 1);
            return false;
        }
        if (!hasOtherNames(m_fd) && !hasOtherNames(m_memoFd)) {
            m_writeHolds = 1;
            return true;
        }
        // Let go before the own copy holds it alone: two copies each
        // turning a shared hold into a lone one would wait for each other.
        if (shared)
            setLock(m_fd, F_UNLCK, kReplaceByte, 1);
        if (!ownFiles())
            return false;
    }
    return fail(QStringLiteral("%1 keeps being given other names (hard links) while it is written: nothing was "
                               "written. Try again once the snapshot of the data folder is made.")
                    .arg(path));
}

void DbTable::releaseWrite()
{
    if (m_writeHolds > 0 && --m_writeHolds == 0 && shared && m_fd >= 0)
        setLock(m_fd, F_UNLCK, kReplaceByte, 1);
}

DbTable::~DbTable()
{
    close();
}

bool DbTable::fail(const QString &why)
{
    status = why;
    return false;
}

bool DbTable::writable()
{
    if (m_fd < 0)
        return fail(QStringLiteral("The table is not open"));
    if (readOnly)
        return fail(QStringLiteral("The table is open read-only"));
    if (!m_unsettled.isEmpty())
        return fail(m_unsettled);
    return true;
}

bool DbTable::replacedSinceOpen()
{
    const auto same = [](int fd, const QString &name) {
        struct stat open {}, named {};
        return fd < 0
               || (::fstat(fd, &open) == 0 && ::stat(QFile::encodeName(name).constData(), &named) == 0
                   && open.st_dev == named.st_dev && open.st_ino == named.st_ino);
    };
    if (!replaced && same(m_fd, path) && same(m_memoFd, memoPath()))
        return false;
    replaced = true;
    fail(QStringLiteral("%1 was replaced by a restore or an update of the data files since it was opened; nothing "
                        "was written to it.")
             .arg(path));
    return true;
}

bool DbTable::hasMemo() const
{
    for (const Field &f : fields)
        if (f.def.type == 'M')
            return true;
    return false;
}

QString DbTable::memoPath() const
{
    return withExt(path, QStringLiteral("dbt"));
}

int DbTable::fieldPos(const QString &name) const
{
    const auto it = m_byName.constFind(name);
    if (it != m_byName.constEnd())
        return it.value();
    return m_byName.value(name.trimmed().toUpper(), -1);
}

bool DbTable::open(const QString &filePath, bool sharedMode, bool readOnlyMode)
{
    path = QFileInfo(filePath).absoluteFilePath();
    shared = sharedMode;
    readOnly = readOnlyMode;
    // The table and its memo are opened as one set, never across a restore.
    const FolderShare folder(path);
    if (!folder.ok())
        return fail(folder.error());
    const QByteArray native = QFile::encodeName(path);
    const bool wantWrite = !readOnly || !shared; // an exclusive hold needs a write lock
    int fd = -1;
    if (!openLocked(native, wantWrite, &fd))
        return false;
    auto bail = [&](const QString &why) {
        ::close(fd);
        return fail(why);
    };

    // Validate everything before any write can happen.
    const qint64 size = fileSize(fd);
    char head[32];
    if (size < 32 || readAt(fd, head, 32, 0) != 32)
        return bail(QStringLiteral("%1 is not a table").arg(path));
    m_version = quint8(head[0]);
    if (m_version != 0x03 && m_version != 0x83)
        return bail(QStringLiteral("%1 is not a dBASE III table").arg(path));
    const quint32 count = qFromLittleEndian<quint32>(head + 4);
    m_headerLen = qFromLittleEndian<quint16>(head + 8);
    m_recLen = qFromLittleEndian<quint16>(head + 10);
    if (m_headerLen < 65 || m_headerLen > size || m_recLen < 2)
        return bail(QStringLiteral("%1 has a damaged header").arg(path));
    QByteArray header(m_headerLen, '\0');
    if (readAt(fd, header.data(), m_headerLen, 0) != m_headerLen)
        return bail(QStringLiteral("%1 has a damaged header").arg(path));
    fields.clear();
    m_byName.clear();
    int offset = 0;
    bool terminated = false;
    for (int at = 32; at < m_headerLen; at += 32) {
        if (header[at] == '\r') {
            terminated = true;
            break;
        }
        if (at + 32 > m_headerLen)
            break;
        const char *d = header.constData() + at;
        Field f;
        f.def.name = QString::fromLatin1(d, qstrnlen(d, 11)).trimmed().toUpper();
        f.def.type = char(QChar::toUpper(uchar(d[11])));
        f.def.width = uchar(d[16]);
        f.def.decimals = uchar(d[17]);
        switch (f.def.type) {
        case 'C':
            f.def.width += f.def.decimals * 256; // wide text fields
            f.def.decimals = 0;
            break;
        case 'N':
        case 'F':
            if (f.def.width > 20 || f.def.decimals > f.def.width)
                return bail(QStringLiteral("%1 has a damaged field").arg(path));
            break;
        case 'L':
        case 'D':
            f.def.decimals = 0;
            break;
        case 'M':
            if (f.def.width != 10)
                return bail(QStringLiteral("%1 has a damaged field").arg(path));
            break;
        default:
            return bail(QStringLiteral("%1 has a field of unknown type").arg(path));
        }
        if (f.def.name.isEmpty() || f.def.width < 1)
            return bail(QStringLiteral("%1 has a damaged field").arg(path));
        f.offset = offset;
        offset += f.def.width;
        if (!m_byName.contains(f.def.name))
            m_byName.insert(f.def.name, int(fields.size()));
        fields.push_back(f);
    }
    if (!terminated || fields.empty() || offset + 1 != m_recLen)
        return bail(QStringLiteral("%1 has a damaged header").arg(path));
    if (qint64(m_headerLen) + qint64(count) * m_recLen > size)
        return bail(QStringLiteral("%1 is shorter than its record count").arg(path));

    if (hasMemo()) {
        const QString mp = memoPath();
        QString why;
        const int mfd = openOwn(mp, wantWrite ? O_RDWR : O_RDONLY, &why, Names::Several);
        if (mfd < 0 && errno == ENOENT)
            return bail(QStringLiteral("Memo file %1 is missing").arg(mp));
        if (mfd < 0)
            return bail(QStringLiteral("Cannot open memo file %1: %2").arg(mp, why));
        char mh[4];
        if (fileSize(mfd) < kBlock || readAt(mfd, mh, 4, 0) != 4 || qFromLittleEndian<quint32>(mh) < 1) {
            ::close(mfd);
            return bail(QStringLiteral("Memo file %1 is damaged").arg(mp));
        }
        m_memoFd = mfd;
    }
    m_fd = fd;
    durable = shared && !readOnly;
    {
        const std::lock_guard<std::mutex> lock(g_openMutex);
        openTables().push_back(this);
    }
    // A table with other names is made its own at its first write, not
    // here: an open that writes nothing changes no file.
    status.clear();
    replayRewrites();
    setEof();
    return true;
}

// Opens the file and takes its open lock. A copy that swaps the file for a
// new one (a pack) holds it alone only for that: it is waited for, and the
// new file opened.
bool DbTable::openLocked(const QByteArray &native, bool wantWrite, int *out)
{
    for (int tries = 0;; ++tries) {
        QString why;
        const int fd = openOwn(path, wantWrite ? O_RDWR : O_RDONLY, &why, Names::Several);
        if (fd < 0)
            return fail(QStringLiteral("Cannot open %1: %2").arg(path, why));
        if (setLock(fd, shared ? F_RDLCK : F_WRLCK, kOpenByte, 1)) {
            *out = fd;
            return true;
        }
        bool again = false;
        if (tries < 100) {
            if (othersHold(fd, F_RDLCK, kReplaceByte)) {
                again = waitBriefly(fd, F_RDLCK, kReplaceByte,
                                    QStringLiteral("Waiting for another copy of Pellandrovick to finish saving…"));
            } else {
                // The swap may have ended between the two looks: then the
                // name stands for a new file.
                struct stat mine {}, named {};
                again = fstat(fd, &mine) == 0 && ::stat(native.constData(), &named) == 0
                        && (mine.st_ino != named.st_ino || mine.st_dev != named.st_dev);
            }
        }
        ::close(fd);
        if (!again)
            return fail(QStringLiteral("%1 is in use").arg(path));
    }
}

bool DbTable::readCount(quint32 *count) const
{
    char b[4];
    if (m_fd < 0 || readAt(m_fd, b, 4, 4) != 4)
        return false;
    *count = qFromLittleEndian<quint32>(b);
    return true;
}

int DbTable::recCount() const
{
    quint32 c = 0;
    if (!readCount(&c))
        return 0;
    // Never trust a count beyond what the file holds.
    const qint64 size = fileSize(m_fd);
    const qint64 fit = size > m_headerLen ? (size - m_headerLen) / m_recLen : 0;
    return int(qMin<qint64>(qMin<qint64>(c, fit), INT_MAX - 2));
}

QByteArray DbTable::blankRecord() const
{
    return QByteArray(m_recLen, ' ');
}

void DbTable::setEof()
{
    m_recno = recCount() + 1;
    m_rec = blankRecord();
    m_orig = m_rec;
    m_memoCache.clear();
    m_pendingMemo.clear();
    m_dirty = false;
    m_eof = true;
    m_ipos = positions();
}

bool DbTable::loadRecord(int r, int count)
{
    m_memoCache.clear();
    m_pendingMemo.clear();
    m_dirty = false;
    if (r < 1 || r > (count < 0 ? recCount() : count)) {
        setEof();
        return false;
    }
    m_rec = blankRecord();
    readAt(m_fd, m_rec.data(), m_recLen, qint64(m_headerLen) + qint64(r - 1) * m_recLen);
    m_orig = m_rec;
    m_recno = r;
    m_eof = false;
    return true;
}

bool DbTable::visible()
{
    if (m_eof || m_rec[0] == '*')
        return false;
    return !filter || filter();
}

qsizetype DbTable::positions() const
{
    if (m_order > 0)
        return qsizetype(m_indexes[size_t(m_order - 1)]->entries.size());
    return recCount();
}

int DbTable::recnoAt(qsizetype pos) const
{
    if (m_order > 0)
        return int(m_indexes[size_t(m_order - 1)]->entries[size_t(pos)].recno);
    return int(pos + 1);
}

qsizetype DbTable::currentPos() const
{
    if (m_eof)
        return positions();
    return m_order > 0 ? m_ipos : m_recno - 1;
}

bool DbTable::seek(qsizetype pos, int dir, const std::function<bool()> &also)
{
    const qsizetype n = positions();
    if (m_order > 0) {
        const int count = recCount();
        for (; pos >= 0 && pos < n; pos += dir) {
            const int r = recnoAt(pos);
            if (loadRecord(r, count) && visible() && (!also || also())) {
                m_ipos = pos;
                return true;
            }
        }
        return false;
    }
    // File order: read a run of records at once; each is still tested as
    // the current record, so the filter sees it as usual.
    // The run grows while the scan goes on: a skip usually stops at once.
    const qsizetype most = qMax<qsizetype>(1, (64 * 1024) / m_recLen);
    qsizetype per = 1;
    QByteArray buf;
    while (pos >= 0 && pos < n) {
        const qsizetype lo = dir > 0 ? pos : qMax<qsizetype>(0, pos - per + 1);
        const qsizetype hi = dir > 0 ? qMin<qsizetype>(n, pos + per) : pos + 1;
        buf.resize((hi - lo) * m_recLen);
        const qint64 got = readAt(m_fd, buf.data(), buf.size(), qint64(m_headerLen) + qint64(lo) * m_recLen);
        if (got < buf.size())
            memset(buf.data() + qMax<qint64>(got, 0), ' ', size_t(buf.size() - qMax<qint64>(got, 0)));
        for (; pos >= lo && pos < hi; pos += dir) {
            m_rec = QByteArray(buf.constData() + (pos - lo) * m_recLen, m_recLen);
            m_orig = m_rec;
            m_memoCache.clear();
            m_pendingMemo.clear();
            m_dirty = false;
            m_recno = int(pos + 1);
            m_eof = false;
            if (visible() && (!also || also())) {
                m_ipos = pos;
                return true;
            }
        }
        per = qMin(most, per * 4);
    }
    return false;
}

void DbTable::refindPos()
{
    if (m_order <= 0)
        return;
    if (m_eof) {
        m_ipos = positions();
        return;
    }
    const NtxIndex &idx = *m_indexes[size_t(m_order - 1)];
    const QByteArray key = idx.expr.eval(m_orig.constData());
    const qsizetype p = idx.find(key, quint32(m_recno));
    m_ipos = p >= 0 ? p : idx.lowerBound(key, quint32(m_recno));
}

bool DbTable::goTop()
{
    if (m_fd < 0)
        return false;
    if (!flush())
        return false;
    if (!seek(0, 1)) {
        setEof();
        m_bof = true;
        return true;
    }
    m_bof = false;
    return true;
}

bool DbTable::goBottom()
{
    if (m_fd < 0)
        return false;
    if (!flush())
        return false;
    if (!seek(positions() - 1, -1)) {
        setEof();
        m_bof = true;
        return true;
    }
    m_bof = false;
    return true;
}

bool DbTable::skip(int n)
{
    if (m_fd < 0)
        return false;
    if (!flush())
        return false;
    if (n == 0) {
        if (!m_eof)
            loadRecord(m_recno);
        return true;
    }
    m_bof = false;
    const int dir = n > 0 ? 1 : -1;
    for (int k = 0; k < std::abs(n); ++k) {
        if (dir > 0) {
            if (m_eof)
                break;
            qsizetype from = currentPos();
            // A record that is not in the order stands just before lowerBound.
            if (m_order > 0) {
                const NtxIndex &idx = *m_indexes[size_t(m_order - 1)];
                if (from >= qsizetype(idx.entries.size()) || idx.entries[size_t(from)].recno != quint32(m_recno))
                    --from;
            }
            if (!seek(from + 1, 1)) {
                setEof();
                break;
            }
        } else {
            const qsizetype from = currentPos();
            if (!seek(from - 1, -1)) {
                if (!seek(0, 1))
                    setEof();
                m_bof = true;
                break;
            }
        }
    }
    return true;
}

bool DbTable::goTo(int r)
{
    if (m_fd < 0)
        return false;
    if (!flush())
        return false;
    m_bof = false;
    if (!loadRecord(r))
        return false;
    refindPos();
    return true;
}

bool DbTable::locate(const std::function<bool()> &cond)
{
    if (m_fd < 0)
        return false;
    if (!flush())
        return false;
    if (m_eof)
        return false;
    if (seek(currentPos(), 1, cond))
        return true;
    setEof();
    return false;
}

QVariant DbTable::get(int i) const
{
    if (m_fd < 0 || i < 0 || i >= int(fields.size()))
        return {};
    const Field &f = fields[size_t(i)];
    const char *p = m_rec.constData() + 1 + f.offset;
    switch (f.def.type) {
    case 'C':
    case 'D': {
        QString s = fromCp1252(p, f.def.width);
        s.replace(QChar(0), QChar(u' '));
        return s;
    }
    case 'N':
    case 'F':
        return numberAt(p, f.def.width);
    case 'L':
        return *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
    case 'M': {
        if (m_eof)
            return QString();
        if (auto it = m_pendingMemo.find(i); it != m_pendingMemo.end())
            return it->second;
        if (auto it = m_memoCache.find(i); it != m_memoCache.end())
            return it->second;
        const QString text = readMemo(memoPointer(p));
        m_memoCache[i] = text;
        return text;
    }
    }
    return {};
}

QVariant DbTable::put(int i, const QVariant &value)
{
    if (!writable())
        return {};
    if (m_eof) {
        fail(QStringLiteral("No current record"));
        return {};
    }
    if (i < 0 || i >= int(fields.size())) {
        fail(QStringLiteral("No such field"));
        return {};
    }
    const Field &f = fields[size_t(i)];
    char *p = m_rec.data() + 1 + f.offset;
    QVariant result;
    switch (f.def.type) {
    case 'C':
    case 'D': {
        if (f.def.type == 'D' && value.typeId() == QMetaType::QDate) {
            const QByteArray b = fitText(value.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1(), 8);
            memcpy(p, b.constData(), 8);
            result = QString::fromLatin1(b);
            break;
        }
        const QString text = value.toString();
        bool lossless = true;
        const qsizetype n = toCp1252(text, p, f.def.width, &lossless);
        memset(p + n, ' ', size_t(f.def.width - n));
        // The common case, a text of exactly the width, needs no new string.
        if (lossless && text.size() == f.def.width)
            result = text;
        else
            result = fromCp1252(p, f.def.width);
        break;
    }
    case 'N':
    case 'F': {
        double v = 0;
        bool ok = false;
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty()) {
                memset(p, ' ', size_t(f.def.width));
                result = 0.0;
                break;
            }
            v = t.toDouble(&ok); // C locale whatever the run-wide one is
        } else if (value.isValid() && value.typeId() != QMetaType::Bool) {
            v = value.toDouble(&ok);
        }
        if (!ok || !std::isfinite(v)) {
            fail(QStringLiteral("%1 needs a number").arg(f.def.name));
            return {};
        }
        bool fits = false;
        const QByteArray b = formatNumber(v, f.def.width, f.def.decimals, &fits);
        if (!fits) {
            fail(QStringLiteral("%1 does not fit in %2").arg(v).arg(f.def.name));
            return {};
        }
        memcpy(p, b.constData(), size_t(f.def.width));
        result = numberAt(p, f.def.width);
        break;
    }
    case 'L': {
        bool b = false;
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toUpper();
            b = t == u"T" || t == u"Y" || t == u".T." || t == u"TRUE";
        } else {
            b = value.toBool();
        }
        *p = b ? 'T' : 'F';
        result = b;
        break;
    }
    case 'M': {
        const QString t = value.toString();
        // What could not be read back is not written.
        if (t.size() > memoLimit) {
            fail(QStringLiteral("%1 is too long for its memo").arg(f.def.name));
            return {};
        }
        m_pendingMemo[i] = t;
        m_memoCache.erase(i);
        result = t;
        break;
    }
    default:
        return {};
    }
    m_dirty = true;
    return result;
}

bool DbTable::flush()
{
    Written w;
    if (!flushRecord(&w))
        return false;
    keepWritten(w);
    return true;
}

bool DbTable::flushRecord(Written *w)
{
    if (!m_dirty || m_fd < 0 || m_eof) {
        m_dirty = false;
        return true;
    }
    const FolderShare folder(path);
    if (!folder.ok()) {
        fail(folder.error());
        return flushFailed(MemoRun{}, true);
    }
    if (!holdForWrite())
        return flushFailed(MemoRun{}, true);
    const auto held = qScopeGuard([&] { releaseWrite(); });
    const bool memos = !m_pendingMemo.empty();
    if (memos && !writeMemos(&w->replaced, &w->stored))
        return flushFailed(w->stored, true);
    // On a durable table a crash leaves the record as it was or as it is
    // now: its new texts are on disk before it points at them, and its old
    // ones are listed as free only once it is sure to stay.
    w->ordered = memos && (durable || m_appendPending);
    if (w->ordered && !sync(m_memoFd)) {
        fail(QStringLiteral("Cannot write memo file %1%2").arg(memoPath(), reason()));
        return flushFailed(w->stored, true);
    }
    const bool appending = m_appendPending;
    // A durable table's indexes are written before the record: a record
    // whose index could not be written is not written either.
    const QByteArray before = appending ? QByteArray() : m_orig;
    rekey(before, m_rec);
    if (durable && !saveIndexes()) {
        rekey(m_rec, before);
        return flushFailed(w->stored, true);
    }
    const qint64 at = qint64(m_headerLen) + qint64(m_recno - 1) * m_recLen;
    bool untouched = true;
    bool written = false;
    if (appending) {
        written = writeAppended(m_recno, m_rec, true);
        if (!written)
            fail(QStringLiteral("Cannot append to %1%2").arg(path, reason()));
    } else {
        written = rewriteInPlace(at, &w->logged, &untouched);
    }
    if (!written) {
        rekey(m_rec, before);
        if (durable)
            saveIndexes(); // at worst a stale index, rebuilt wherever it is used
        return flushFailed(w->stored, untouched);
    }
    m_appendPending = false;
    w->appended = appending;
    m_orig = m_rec;
    m_dirty = false;
    refindPos();
    return true;
}

void DbTable::keepWritten(const Written &w)
{
    // Synced, or logged: a crash no longer brings back the record that
    // pointed at the old texts.
    if (!w.replaced.empty() && (!w.ordered || w.logged || sync(m_fd)))
        releaseMemoRuns(w.replaced);
}

// Moves each index entry of the current record from the key of record
// image from to that of to; an empty image stands for no entry.
void DbTable::rekey(const QByteArray &from, const QByteArray &to)
{
    for (auto &idx : m_indexes) {
        const QByteArray fromKey = from.isEmpty() ? QByteArray() : idx->expr.eval(from.constData());
        const QByteArray toKey = to.isEmpty() ? QByteArray() : idx->expr.eval(to.constData());
        if (!from.isEmpty() && !to.isEmpty() && fromKey == toKey)
            continue;
        if (!from.isEmpty())
            idx->remove(fromKey, quint32(m_recno));
        if (!to.isEmpty())
            idx->insert(toKey, quint32(m_recno));
    }
}

// A write that failed drops its changes: written later, by a move, an
// unlock or the close, they would make a save that the user was told had
// failed. An append is dropped whole, its texts given back: once the
// append lock is let go, trying it again could add it twice.
bool DbTable::flushFailed(const MemoRun &stored, bool recordUntouched)
{
    if (stored.blocks > 0 && recordUntouched)
        releaseMemoRuns({stored});
    if (m_appendPending) {
        m_appendPending = false;
        setEof();
        return false;
    }
    m_rec = m_orig;
    m_pendingMemo.clear();
    m_memoCache.clear();
    m_dirty = false;
    return false;
}

bool DbTable::writeHeaderCount(quint32 count)
{
    QByteArray b(8, '\0');
    stampHeader(b, count);
    return writeAt(m_fd, b.constData() + 1, 7, 1);
}

// Past the count a record is nobody's, but a reader that reads up to the end
// mark shows whatever stands before it. So the record goes in marked deleted,
// with the end mark behind it; then the count takes it in, and only then is
// the mark lifted. A kill at any point leaves nothing that a reader of
// either kind shows; a failure puts back the old count, size and end mark.
bool DbTable::writeAppended(int recno, const QByteArray &record, bool synced)
{
    const qint64 at = qint64(m_headerLen) + qint64(recno - 1) * m_recLen;
    QByteArray rec = record;
    const char flag = rec[0];
    rec[0] = '*';
    rec.append('\x1a');
    bool counted = false;
    // Synced between the steps (when asked), a power loss cannot keep a
    // later one without the one before: the mark lifted beyond the count
    // would show the record to a reader that reads up to the end mark, and
    // to no other.
    if (writeAt(m_fd, rec.constData(), rec.size(), at) && (!synced || sync(m_fd))) {
        counted = writeHeaderCount(quint32(recno));
        if (counted && (!synced || sync(m_fd)) && writeAt(m_fd, &flag, 1, at))
            return true;
    }
    const int why = errno;
    // These bytes lie within the file's old size, so a full disk does not
    // stop them. Should they fail all the same, the record stays marked
    // deleted, which no reader shows.
    QByteArray count(8, '\0');
    stampHeader(count, quint32(recno - 1));
    const char end = '\x1a';
    const bool countBack = !counted || overwriteAt(m_fd, count.constData() + 4, 4, 4);
    // Once the end mark is back, a file left longer loses nothing.
    if (countBack && overwriteAt(m_fd, &end, 1, at))
        io::truncate(m_fd, at + 1);
    errno = why;
    return false;
}

bool DbTable::append()
{
    status.clear();
    if (!writable() || !flush())
        return false;
    if (m_appendHeld) {
        quint32 counted = 0;
        if (!readCount(&counted) || counted >= quint32(INT_MAX - 2))
            return fail(QStringLiteral("Cannot append to %1").arg(path));
        m_rec = blankRecord();
        m_orig = m_rec;
        m_memoCache.clear();
        m_pendingMemo.clear();
        m_recno = int(counted) + 1;
        m_eof = m_bof = false;
        m_appendPending = true;
        m_dirty = true;
        m_ipos = positions();
        return true;
    }
    const FolderShare folder(path);
    if (!folder.ok())
        return fail(folder.error());
    if (!holdForWrite())
        return false;
    const auto held = qScopeGuard([&] { releaseWrite(); });
    if (shared && !lockBriefly(m_fd, kAppendByte))
        return fail(QStringLiteral("Cannot lock %1 to append").arg(path));
    quint32 counted = 0;
    readCount(&counted);
    const int count = int(qMin<quint32>(counted, INT_MAX - 2));
    const bool ok = writeAppended(count + 1, blankRecord(), false);
    const int why = ok ? 0 : errno; // a full disk, most often
    if (shared)
        setLock(m_fd, F_UNLCK, kAppendByte, 1);
    if (!ok)
        return fail(QStringLiteral("Cannot append to %1: %2").arg(path, QString::fromLocal8Bit(strerror(why))));
    m_rec = blankRecord();
    m_orig = m_rec;
    m_memoCache.clear();
    m_pendingMemo.clear();
    m_recno = count + 1;
    m_blankAppended = m_recno;
    m_eof = m_bof = false;
    for (auto &idx : m_indexes)
        idx->insert(idx->expr.eval(m_rec.constData()), quint32(m_recno));
    refindPos();
    return true;
}

// No other append can have come after it: the append lock is held, or the
// table is held alone. These bytes lie within the file, as a failed
// append's are put back.
bool DbTable::unappend(int recno)
{
    const qint64 at = qint64(m_headerLen) + qint64(recno - 1) * m_recLen;
    for (auto &idx : m_indexes)
        idx->remove(idx->expr.eval(m_rec.constData()), quint32(recno));
    saveIndexes();
    const char deleted = '*';
    QByteArray count(8, '\0');
    stampHeader(count, quint32(recno - 1));
    const char end = '\x1a';
    // Marked deleted on the disk, the record shows to no reader, whatever
    // of the rest fails.
    const bool gone = overwriteAt(m_fd, &deleted, 1, at) && sync(m_fd);
    if (gone && overwriteAt(m_fd, count.constData() + 4, 4, 4) && overwriteAt(m_fd, &end, 1, at))
        io::truncate(m_fd, at + 1);
    setEof();
    return gone;
}

bool DbTable::lockAppend()
{
    status.clear();
    if (!writable() || !flush())
        return false;
    if (m_appendHeld)
        return true;
    if (shared && !lockBriefly(m_fd, kAppendByte))
        return fail(QStringLiteral("%1 is busy: another user is adding to it").arg(path));
    m_appendHeld = true;
    return true;
}

bool DbTable::unlockAppend()
{
    if (m_fd < 0 || !m_appendHeld)
        return false;
    const bool ok = flush();
    if (shared)
        setLock(m_fd, F_UNLCK, kAppendByte, 1);
    m_appendHeld = false;
    return ok;
}

bool DbTable::setDeleted(bool del)
{
    if (!writable())
        return false;
    if (m_eof)
        return fail(QStringLiteral("No current record"));
    m_rec[0] = del ? '*' : ' ';
    m_dirty = true;
    return flush();
}

bool DbTable::commit()
{
    if (m_fd < 0)
        return false;
    // The record and the sync that makes it kept go to one file.
    std::optional<FolderShare> folder;
    if (m_dirty && !m_eof)
        folder.emplace(path);
    const bool holding = folder && folder->ok();
    if (holding && !holdForWrite()) {
        flushFailed(MemoRun{}, true);
        return false;
    }
    const auto held = qScopeGuard([&] {
        if (holding)
            releaseWrite();
    });
    Written w;
    if (!flushRecord(&w))
        return false;
    // An append is told as kept only once its lifted mark is on the disk.
    if (w.appended && durable && !sync(m_fd)) {
        fail(QStringLiteral("Cannot write %1%2").arg(path, reason()));
        if (!unappend(m_recno))
            unsettle();
        else if (w.stored.blocks > 0)
            releaseMemoRuns({w.stored});
        return false;
    }
    keepWritten(w);
    return saveIndexes();
}

void DbTable::dropChanges()
{
    // An append not yet in the file keeps its turn: it is nobody's record.
    if (m_fd < 0 || m_eof || m_appendPending)
        return;
    m_rec = m_orig;
    m_pendingMemo.clear();
    m_memoCache.clear();
    m_dirty = false;
}

bool DbTable::close()
{
    if (m_fd < 0)
        return false;
    bool ok = flush();
    ok = saveIndexes() && ok;
    // An unsettled log is left for the next open to settle.
    if (m_logged && m_unsettled.isEmpty())
        checkpointRewrites();
    m_indexes.clear();
    m_order = 0;
    if (m_logFd >= 0)
        ::close(m_logFd);
    m_logFd = -1;
    if (m_memoFd >= 0)
        ::close(m_memoFd);
    {
        const std::lock_guard<std::mutex> lock(g_openMutex);
        auto &tables = openTables();
        tables.erase(std::remove(tables.begin(), tables.end(), this), tables.end());
    }
    ::close(m_fd); // releases every lock of this server
    m_fd = m_memoFd = -1;
    m_locks.clear();
    m_flocked = false;
    m_appendHeld = m_appendPending = false;
    m_eof = m_bof = true;
    return ok;
}

bool DbTable::rlock(int r)
{
    status.clear();
    if (m_fd < 0)
        return false;
    if (r == 0) {
        if (m_eof)
            return fail(QStringLiteral("No current record"));
        r = m_recno;
    }
    if (r < 1 || r > recCount())
        return fail(QStringLiteral("No record %1").arg(r));
    if (m_flocked || m_locks.count(r))
        return true;
    const short type = (!readOnly || !shared) ? F_WRLCK : F_RDLCK;
    if (!setLock(m_fd, type, kRecordBase + r, 1))
        return fail(QStringLiteral("Record %1 is locked by another user").arg(r));
    m_locks.insert(r);
    if (r == m_recno && !m_dirty)
        loadRecord(r); // see what the last holder wrote
    return true;
}

bool DbTable::unlock(int r)
{
    if (m_fd < 0)
        return false;
    if (!flush())
        return false;
    if (r == 0) {
        setLock(m_fd, F_UNLCK, kRecordBase, 0);
        m_locks.clear();
        m_flocked = false;
        return true;
    }
    if (!m_locks.erase(r))
        return false;
    return setLock(m_fd, F_UNLCK, kRecordBase + r, 1);
}

bool DbTable::flock()
{
    status.clear();
    if (m_fd < 0)
        return false;
    const short type = (!readOnly || !shared) ? F_WRLCK : F_RDLCK;
    if (!setLock(m_fd, type, kRecordBase, 0))
        return fail(QStringLiteral("%1 is locked by another user").arg(path));
    m_flocked = true;
    return true;
}

} // namespace pv::dbf
