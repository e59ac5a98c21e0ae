#include "platform/dbf/dbtable.h"

#include "platform/dbf/cp1252.h"
#include "platform/dbf/filespec.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv::dbf {

namespace {

// Locks live far beyond any real data so that other tools can still read
// the locked bytes of the file.
constexpr off_t kLockBase = 1000000000;
constexpr off_t kOpenByte = kLockBase;      // shared: read lock, exclusive: write lock
constexpr off_t kAppendByte = kLockBase + 1; // held while the record count changes
constexpr off_t kRecordBase = kLockBase + 2; // + record number
constexpr off_t kMemoAllocByte = kLockBase;  // in the .dbt
constexpr int kBlock = 512;
constexpr qint64 kMaxMemo = qint64(64) << 20;
constexpr quint32 kMemoRun = 128; // blocks claimed ahead by a writer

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

// Short waits for locks that others hold only for a moment.
bool lockBriefly(int fd, off_t start)
{
    for (int i = 0; i < 400; ++i) {
        if (setLock(fd, F_WRLCK, start, 1))
            return true;
        if (errno != EAGAIN && errno != EACCES)
            return false;
        QThread::usleep(5000);
    }
    return false;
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

QString withExt(const QString &path, const QString &ext)
{
    const QFileInfo fi(path);
    const QString dir = fi.path();
    const QString upper = fi.suffix().isEmpty() || fi.suffix().at(0).isLower() ? ext.toLower() : ext.toUpper();
    const QString name = fi.completeBaseName() + u'.' + upper;
    return resolvePath(dir == u"." && !path.startsWith(u"./") ? name : QDir(dir).filePath(name));
}

bool validName(const QString &n)
{
    if (n.isEmpty() || n.size() > 10 || !n.at(0).isLetter())
        return false;
    for (QChar c : n)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

// Writes data to a new file beside path and renames it into place.
bool replaceFile(const QString &path, const QByteArray &data, mode_t mode)
{
    QByteArray tmpl = QFile::encodeName(path) + ".XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    const bool ok = writeAt(fd, data.constData(), data.size(), 0) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(tmpl.constData());
        return false;
    }
    return true;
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

} // namespace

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
    const QByteArray native = QFile::encodeName(path);
    const bool wantWrite = !readOnly || !shared; // an exclusive hold needs a write lock
    int fd = ::open(native.constData(), (wantWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    auto bail = [&](const QString &why) {
        ::close(fd);
        return fail(why);
    };
    if (!setLock(fd, shared ? F_RDLCK : F_WRLCK, kOpenByte, 1))
        return bail(QStringLiteral("%1 is in use").arg(path));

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
        const int mfd = ::open(QFile::encodeName(mp).constData(), (wantWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (mfd < 0)
            return bail(QStringLiteral("Memo file %1 is missing").arg(mp));
        char mh[4];
        if (fileSize(mfd) < kBlock || readAt(mfd, mh, 4, 0) != 4 || qFromLittleEndian<quint32>(mh) < 1) {
            ::close(mfd);
            return bail(QStringLiteral("Memo file %1 is damaged").arg(mp));
        }
        m_memoFd = mfd;
    }
    m_fd = fd;
    status.clear();
    setEof();
    return true;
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

QString DbTable::readMemo(quint32 block) const
{
    if (block == 0 || m_memoFd < 0)
        return QString();
    // Most memos fit in their first block: read that, then ever larger runs.
    QByteArray text;
    QByteArray chunk;
    qint64 off = qint64(block) * kBlock;
    qint64 want = kBlock;
    while (text.size() < kMaxMemo) {
        chunk.resize(want);
        const qint64 got = readAt(m_memoFd, chunk.data(), want, off);
        if (got <= 0)
            break;
        const char *end = static_cast<const char *>(memchr(chunk.constData(), 0x1A, size_t(got)));
        if (end) {
            text.append(chunk.constData(), end - chunk.constData());
            break;
        }
        text.append(chunk.constData(), got);
        if (got < want)
            break; // end of file without a terminator
        off += got;
        want = qMin<qint64>(want * 4, 256 * kBlock);
    }
    return fromCp1252(text);
}

// A rewritten memo fills the rest of its old blocks with 0x1A, so the
// blocks it owns can still be counted: the block of the terminator and every
// following block made only of 0x1A.
quint32 DbTable::memoBlocksUsed(quint32 block) const
{
    if (block == 0 || m_memoFd < 0)
        return 0;
    const qint64 start = qint64(block) * kBlock;
    QByteArray chunk;
    qint64 want = kBlock;
    quint32 blocks = 0;
    for (qint64 off = start; off - start < kMaxMemo;) {
        // One byte more than the run, to see a terminator split across it.
        chunk.resize(want + 1);
        const qint64 got = readAt(m_memoFd, chunk.data(), want + 1, off);
        if (got <= 0)
            return 0;
        const qint64 scan = qMin<qint64>(got, want);
        const char *end = static_cast<const char *>(memchr(chunk.constData(), 0x1A, size_t(scan)));
        if (end) {
            const qint64 idx = end - chunk.constData();
            const qint64 at = off - start + idx;
            const int term = (idx + 1 < got && chunk[idx + 1] == 0x1A) ? 2 : 1;
            blocks = quint32((at + term + kBlock - 1) / kBlock);
            break;
        }
        if (got <= want)
            return 0; // no terminator: do not reuse what we cannot measure
        off += want;
        want = qMin<qint64>(want * 4, 256 * kBlock);
    }
    if (blocks == 0)
        return 0;
    const QByteArray filler(kBlock, '\x1a');
    QByteArray b(kBlock, '\0');
    while (blocks < 65536 && readAt(m_memoFd, b.data(), kBlock, start + qint64(blocks) * kBlock) == kBlock
           && b == filler)
        ++blocks;
    return blocks;
}

// Memo blocks are claimed from the file in runs, under a short lock, so that
// writing many records does not lock the memo file for every one.
quint32 DbTable::reserveMemoBlocks(quint32 n)
{
    if (m_memoResEnd - m_memoResStart >= n) {
        const quint32 at = m_memoResStart;
        m_memoResStart += n;
        return at;
    }
    if (shared && !lockBriefly(m_memoFd, kMemoAllocByte)) {
        fail(QStringLiteral("Memo file is locked"));
        return 0;
    }
    char mh[4];
    quint32 next = 0;
    if (readAt(m_memoFd, mh, 4, 0) == 4)
        next = qFromLittleEndian<quint32>(mh);
    const qint64 size = fileSize(m_memoFd);
    next = quint32(qMax<qint64>(qMax<qint64>(next, 1), (size + kBlock - 1) / kBlock));
    const quint32 start = next == m_memoResEnd ? m_memoResStart : next;
    const quint32 end = qMax(next, start + n) + kMemoRun;
    qToLittleEndian<quint32>(end, mh);
    const bool ok = end > start && writeAt(m_memoFd, mh, 4, 0);
    if (shared)
        setLock(m_memoFd, F_UNLCK, kMemoAllocByte, 1);
    if (!ok) {
        fail(QStringLiteral("Cannot write memo file"));
        return 0;
    }
    m_memoResStart = start + n;
    m_memoResEnd = end;
    return start;
}

// Gives back the claimed blocks nobody has used, when no one claimed after us.
void DbTable::releaseMemoBlocks()
{
    if (m_memoFd < 0 || m_memoResEnd == m_memoResStart || readOnly)
        return;
    if (shared && !lockBriefly(m_memoFd, kMemoAllocByte))
        return;
    char mh[4];
    if (readAt(m_memoFd, mh, 4, 0) == 4 && qFromLittleEndian<quint32>(mh) == m_memoResEnd) {
        qToLittleEndian<quint32>(m_memoResStart, mh);
        writeAt(m_memoFd, mh, 4, 0);
    }
    if (shared)
        setLock(m_memoFd, F_UNLCK, kMemoAllocByte, 1);
    m_memoResStart = m_memoResEnd = 0;
}

bool DbTable::writeMemos()
{
    std::vector<std::pair<int, QByteArray>> fresh;
    for (const auto &[i, text] : m_pendingMemo) {
        char *ptr = m_rec.data() + 1 + fields[size_t(i)].offset;
        if (text.isEmpty()) {
            memset(ptr, ' ', 10);
            continue;
        }
        QByteArray bytes(text.size() + 2, Qt::Uninitialized);
        const qsizetype n = toCp1252(text, bytes.data(), text.size());
        bytes[n] = 0x1A;
        bytes[n + 1] = 0x1A;
        bytes.truncate(n + 2);
        const quint32 need = quint32((bytes.size() + kBlock - 1) / kBlock);
        const quint32 old = memoPointer(ptr);
        const quint32 owned = old > 0 ? memoBlocksUsed(old) : 0;
        if (owned >= need) {
            // The old text's blocks hold the new one: rewrite in place.
            bytes.append(QByteArray(qsizetype(owned) * kBlock - bytes.size(), '\x1a'));
            if (!writeAt(m_memoFd, bytes.constData(), bytes.size(), qint64(old) * kBlock))
                return fail(QStringLiteral("Cannot write memo file"));
            continue;
        }
        fresh.emplace_back(i, std::move(bytes));
    }
    if (!fresh.empty()) {
        quint32 total = 0;
        for (const auto &f : fresh)
            total += quint32((f.second.size() + kBlock - 1) / kBlock);
        const quint32 next = reserveMemoBlocks(total);
        if (next == 0)
            return false;
        QByteArray buf;
        buf.reserve(qsizetype(total) * kBlock);
        quint32 at = next;
        for (auto &[i, bytes] : fresh) {
            const quint32 blocks = quint32((bytes.size() + kBlock - 1) / kBlock);
            const QByteArray ptr = QByteArray::number(at).rightJustified(10, ' ');
            memcpy(m_rec.data() + 1 + fields[size_t(i)].offset, ptr.constData(), 10);
            buf.append(bytes);
            buf.append(QByteArray(qsizetype(blocks) * kBlock - bytes.size(), '\0'));
            at += blocks;
        }
        if (!writeAt(m_memoFd, buf.constData(), buf.size(), qint64(next) * kBlock))
            return fail(QStringLiteral("Cannot write memo file"));
    }
    for (auto &[i, text] : m_pendingMemo)
        m_memoCache[i] = std::move(text);
    m_pendingMemo.clear();
    return true;
}

bool DbTable::flush()
{
    if (!m_dirty || m_fd < 0 || m_eof) {
        m_dirty = false;
        return true;
    }
    if (!m_pendingMemo.empty() && !writeMemos())
        return false;
    if (!writeAt(m_fd, m_rec.constData(), m_recLen, qint64(m_headerLen) + qint64(m_recno - 1) * m_recLen))
        return fail(QStringLiteral("Cannot write %1").arg(path));
    for (auto &idx : m_indexes) {
        const QByteArray oldKey = idx->expr.eval(m_orig.constData());
        const QByteArray newKey = idx->expr.eval(m_rec.constData());
        if (oldKey != newKey) {
            idx->remove(oldKey, quint32(m_recno));
            idx->insert(newKey, quint32(m_recno));
        }
    }
    m_orig = m_rec;
    m_dirty = false;
    refindPos();
    return true;
}

bool DbTable::writeHeaderCount(quint32 count)
{
    QByteArray b = dateBytes();
    b.resize(7);
    qToLittleEndian<quint32>(count, b.data() + 3);
    return writeAt(m_fd, b.constData(), 7, 1);
}

bool DbTable::append()
{
    status.clear();
    if (!writable() || !flush())
        return false;
    if (shared && !lockBriefly(m_fd, kAppendByte))
        return fail(QStringLiteral("Cannot lock %1 to append").arg(path));
    quint32 counted = 0;
    readCount(&counted);
    const int count = int(qMin<quint32>(counted, INT_MAX - 2));
    QByteArray rec = blankRecord();
    rec.append('\x1a');
    const bool ok = writeAt(m_fd, rec.constData(), rec.size(), qint64(m_headerLen) + qint64(count) * m_recLen)
                    && writeHeaderCount(quint32(count + 1));
    if (shared)
        setLock(m_fd, F_UNLCK, kAppendByte, 1);
    if (!ok)
        return fail(QStringLiteral("Cannot append to %1").arg(path));
    m_rec = blankRecord();
    m_orig = m_rec;
    m_memoCache.clear();
    m_pendingMemo.clear();
    m_recno = count + 1;
    m_eof = m_bof = false;
    for (auto &idx : m_indexes)
        idx->insert(idx->expr.eval(m_rec.constData()), quint32(m_recno));
    refindPos();
    return true;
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

bool DbTable::saveIndexes()
{
    bool ok = true;
    for (auto &idx : m_indexes)
        if (idx->dirty) {
            if (idx->save(&status))
                idx->dirty = false;
            else
                ok = false;
        }
    return ok;
}

bool DbTable::commit()
{
    if (m_fd < 0)
        return false;
    return flush() && saveIndexes();
}

bool DbTable::exclusiveNow()
{
    if (!shared)
        return true;
    return setLock(m_fd, F_WRLCK, kOpenByte, 1);
}

void DbTable::releaseExclusive()
{
    if (shared)
        setLock(m_fd, F_RDLCK, kOpenByte, 1);
}

// After a rename put new files in place, this server follows them.
bool DbTable::reopenAfterReplace()
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("Cannot reopen %1").arg(path));
    setLock(fd, shared ? F_RDLCK : F_WRLCK, kOpenByte, 1);
    ::close(m_fd); // drops the old file and every lock on it
    m_fd = fd;
    m_locks.clear();
    m_flocked = false;
    if (m_memoFd >= 0) {
        const int mfd = ::open(QFile::encodeName(memoPath()).constData(), O_RDWR | O_CLOEXEC);
        if (mfd >= 0) {
            ::close(m_memoFd);
            m_memoFd = mfd;
        }
    }
    return true;
}

bool DbTable::pack()
{
    status.clear();
    if (!writable() || !flush())
        return false;
    if (!exclusiveNow())
        return fail(QStringLiteral("%1 is in use elsewhere").arg(path));
    const int count = recCount();
    QByteArray data(m_headerLen, '\0');
    bool ok = readAt(m_fd, data.data(), m_headerLen, 0) == m_headerLen;
    QByteArray rec(m_recLen, '\0');
    quint32 kept = 0;
    for (int r = 1; ok && r <= count; ++r) {
        ok = readAt(m_fd, rec.data(), m_recLen, qint64(m_headerLen) + qint64(r - 1) * m_recLen) == m_recLen;
        if (ok && rec[0] != '*') {
            data.append(rec);
            ++kept;
        }
    }
    data.append('\x1a');
    const QByteArray date = dateBytes();
    memcpy(data.data() + 1, date.constData(), 3);
    qToLittleEndian<quint32>(kept, data.data() + 4);
    ok = ok && replaceFile(path, data, modeOf(path)) && reopenAfterReplace();
    if (!ok) {
        releaseExclusive();
        return fail(status.isEmpty() ? QStringLiteral("Cannot pack %1").arg(path) : status);
    }
    releaseExclusive();
    rebuildIndexes();
    return goTop();
}

bool DbTable::zap()
{
    status.clear();
    if (!writable() || !flush())
        return false;
    if (!exclusiveNow())
        return fail(QStringLiteral("%1 is in use elsewhere").arg(path));
    QByteArray data(m_headerLen, '\0');
    bool ok = readAt(m_fd, data.data(), m_headerLen, 0) == m_headerLen;
    data.append('\x1a');
    const QByteArray date = dateBytes();
    memcpy(data.data() + 1, date.constData(), 3);
    qToLittleEndian<quint32>(0, data.data() + 4);
    if (ok && m_memoFd >= 0) {
        QByteArray memo(kBlock, '\0');
        qToLittleEndian<quint32>(1, memo.data());
        memo[16] = 0x03;
        ok = replaceFile(memoPath(), memo, modeOf(memoPath()));
        m_memoResStart = m_memoResEnd = 0;
    }
    ok = ok && replaceFile(path, data, modeOf(path)) && reopenAfterReplace();
    releaseExclusive();
    if (!ok)
        return fail(status.isEmpty() ? QStringLiteral("Cannot empty %1").arg(path) : status);
    rebuildIndexes();
    return goTop();
}

bool DbTable::rebuildIndexes()
{
    const int count = recCount();
    QByteArray rec(m_recLen, '\0');
    for (auto &idx : m_indexes)
        idx->entries.clear();
    for (int r = 1; r <= count; ++r) {
        if (readAt(m_fd, rec.data(), m_recLen, qint64(m_headerLen) + qint64(r - 1) * m_recLen) != m_recLen)
            break;
        if (rec[0] == '*')
            continue;
        for (auto &idx : m_indexes)
            idx->entries.push_back({idx->expr.eval(rec.constData()), quint32(r)});
    }
    for (auto &idx : m_indexes)
        idx->finishBuild();
    return saveIndexes();
}

bool DbTable::close()
{
    if (m_fd < 0)
        return false;
    bool ok = flush();
    ok = saveIndexes() && ok;
    releaseMemoBlocks();
    m_indexes.clear();
    m_order = 0;
    if (m_memoFd >= 0)
        ::close(m_memoFd);
    ::close(m_fd); // releases every lock of this server
    m_fd = m_memoFd = -1;
    m_locks.clear();
    m_flocked = false;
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

bool DbTable::createIndex(const QString &indexPath, const QString &expr, bool unique)
{
    status.clear();
    if (m_fd < 0 || !flush())
        return false;
    auto idx = std::make_unique<NtxIndex>();
    idx->path = QFileInfo(indexPath).absoluteFilePath();
    idx->unique = unique;
    if (!idx->expr.parse(expr, fields, &status))
        return false;
    const int count = recCount();
    idx->entries.reserve(size_t(count));
    if (!filter) {
        // Read in large slices: building an index reads the whole table.
        const int per = qMax(1, (1 << 20) / m_recLen);
        QByteArray buf;
        for (int r = 1; r <= count; r += per) {
            const int n = qMin(per, count - r + 1);
            buf.resize(qsizetype(n) * m_recLen);
            const qint64 got = readAt(m_fd, buf.data(), buf.size(), qint64(m_headerLen) + qint64(r - 1) * m_recLen);
            for (int k = 0; k < n && qint64(k + 1) * m_recLen <= got; ++k) {
                const char *rec = buf.constData() + qsizetype(k) * m_recLen;
                if (rec[0] != '*')
                    idx->entries.push_back({idx->expr.eval(rec), quint32(r + k)});
            }
        }
    } else {
        for (int r = 1; r <= count; ++r)
            if (loadRecord(r, count) && visible())
                idx->entries.push_back({idx->expr.eval(m_rec.constData()), quint32(r)});
    }
    idx->finishBuild();
    if (!idx->save(&status))
        return false;
    idx->dirty = false;
    for (size_t i = 0; i < m_indexes.size(); ++i)
        if (m_indexes[i]->path == idx->path) {
            m_indexes[i] = std::move(idx);
            m_order = int(i + 1);
            return goTop();
        }
    m_indexes.push_back(std::move(idx));
    m_order = int(m_indexes.size());
    return goTop();
}

bool DbTable::setIndex(const QString &indexPath)
{
    status.clear();
    if (m_fd < 0 || !flush())
        return false;
    const QString abs = QFileInfo(indexPath).absoluteFilePath();
    auto idx = NtxIndex::load(abs, fields, quint32(recCount()), &status);
    if (!idx)
        return false;
    for (size_t i = 0; i < m_indexes.size(); ++i)
        if (m_indexes[i]->path == abs) {
            m_indexes[i] = std::move(idx);
            m_order = int(i + 1);
            return goTop();
        }
    m_indexes.push_back(std::move(idx));
    m_order = int(m_indexes.size());
    return goTop();
}

bool DbTable::setOrder(int order)
{
    if (m_fd < 0 || order < 0 || order > int(m_indexes.size()))
        return false;
    if (!flush())
        return false;
    m_order = order;
    refindPos();
    return true;
}

void DbTable::clearIndex()
{
    if (m_fd < 0)
        return;
    flush();
    saveIndexes();
    m_indexes.clear();
    m_order = 0;
}

bool DbTable::copyTo(const QString &target, bool overwrite)
{
    status.clear();
    if (m_fd < 0 || !flush())
        return false;
    const QString abs = QFileInfo(target).absoluteFilePath();
    if (QFileInfo(abs).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        return fail(QStringLiteral("Cannot copy a table onto itself"));
    std::vector<FieldDef> defs;
    for (const Field &f : fields)
        defs.push_back(f.def);
    if (!create(abs, defs, overwrite, &status))
        return false;
    DbTable out;
    if (!out.open(abs, false, false))
        return fail(out.status);
    const int keepRec = m_eof ? 0 : m_recno;
    bool ok = true;
    if (!seek(0, 1))
        setEof();
    for (; ok && !m_eof; skip(1)) {
        ok = out.append();
        if (!ok)
            break;
        memcpy(out.m_rec.data() + 1, m_rec.constData() + 1, size_t(m_recLen - 1));
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].def.type == 'M') {
                memset(out.m_rec.data() + 1 + fields[i].offset, ' ', 10);
                out.m_pendingMemo[int(i)] = get(int(i)).toString();
            }
        out.m_dirty = true;
        ok = out.flush();
    }
    if (!ok)
        status = out.status;
    ok = out.close() && ok;
    if (keepRec)
        goTo(keepRec);
    else
        setEof();
    return ok;
}

bool DbTable::appendFrom(const QString &source)
{
    status.clear();
    if (!writable() || !flush())
        return false;
    DbTable src;
    if (!src.open(QFileInfo(source).absoluteFilePath(), true, true))
        return fail(src.status);
    std::vector<std::pair<int, int>> map; // ours, theirs
    for (size_t i = 0; i < fields.size(); ++i) {
        const int j = src.fieldPos(fields[i].def.name);
        if (j >= 0)
            map.emplace_back(int(i), j);
    }
    // Appending a table to itself must not chase its own new records.
    const int last = src.recCount();
    bool ok = true;
    for (src.goTop(); ok && !src.eof() && src.recno() <= last; src.skip(1)) {
        ok = append();
        for (const auto &[i, j] : map) {
            if (!ok)
                break;
            const FieldDef &a = fields[size_t(i)].def;
            const FieldDef &b = src.fields[size_t(j)].def;
            if (a.type == b.type && a.type != 'M' && a.width == b.width && a.decimals == b.decimals) {
                memcpy(m_rec.data() + 1 + fields[size_t(i)].offset,
                       src.m_rec.constData() + 1 + src.fields[size_t(j)].offset, size_t(a.width));
                m_dirty = true;
            } else {
                put(i, src.get(j)); // a value that does not fit stays blank
                status.clear();
            }
        }
        ok = ok && flush();
    }
    return ok;
}

bool DbTable::create(const QString &filePath, const std::vector<FieldDef> &defs, bool overwrite, QString *error)
{
    auto bad = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (defs.empty() || defs.size() > 1000)
        return bad(QStringLiteral("A table needs fields"));
    QByteArray header(32 + 32 * int(defs.size()) + 1, '\0');
    int recLen = 1;
    bool memo = false;
    QStringList names;
    for (size_t i = 0; i < defs.size(); ++i) {
        FieldDef f = defs[i];
        f.name = f.name.trimmed().toUpper();
        const char t = char(QChar::toUpper(uchar(f.type)));
        if (!validName(f.name) || names.contains(f.name))
            return bad(QStringLiteral("Bad field name %1").arg(f.name));
        names << f.name;
        switch (t) {
        case 'C':
            if (f.width < 1 || f.width > 254)
                return bad(QStringLiteral("Bad width of %1").arg(f.name));
            f.decimals = 0;
            break;
        case 'N':
        case 'F':
            if (f.width < 1 || f.width > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
                return bad(QStringLiteral("Bad width of %1").arg(f.name));
            break;
        case 'L':
            f.width = 1;
            f.decimals = 0;
            break;
        case 'D':
            f.width = 8;
            f.decimals = 0;
            break;
        case 'M':
            f.width = 10;
            f.decimals = 0;
            memo = true;
            break;
        default:
            return bad(QStringLiteral("Bad type of %1").arg(f.name));
        }
        char *d = header.data() + 32 + 32 * int(i);
        const QByteArray n = f.name.toLatin1();
        memcpy(d, n.constData(), size_t(n.size()));
        d[11] = t;
        d[16] = char(f.width);
        d[17] = char(f.decimals);
        recLen += f.width;
    }
    if (recLen > 65535)
        return bad(QStringLiteral("Record too long"));
    header[0] = char(memo ? 0x83 : 0x03);
    const QByteArray date = dateBytes();
    memcpy(header.data() + 1, date.constData(), 3);
    qToLittleEndian<quint16>(quint16(header.size()), header.data() + 8);
    qToLittleEndian<quint16>(quint16(recLen), header.data() + 10);
    header[header.size() - 1] = '\r';
    header.append('\x1a');

    const QString target = resolvePath(filePath);
    if (QFileInfo::exists(target)) {
        if (!overwrite)
            return bad(QStringLiteral("%1 exists").arg(target));
        // Refuse to replace a table that someone holds open.
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = kOpenByte;
            fl.l_len = 1;
            const bool busy = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
            ::close(fd);
            if (busy)
                return bad(QStringLiteral("%1 is in use").arg(target));
        }
    }
    if (memo) {
        QByteArray m(kBlock, '\0');
        qToLittleEndian<quint32>(1, m.data());
        m[16] = 0x03;
        const QString mp = withExt(target, QStringLiteral("dbt"));
        if (!replaceFile(mp, m, 0644))
            return bad(QStringLiteral("Cannot write %1").arg(mp));
    }
    if (!replaceFile(target, header, QFileInfo::exists(target) ? modeOf(target) : 0644))
        return bad(QStringLiteral("Cannot write %1").arg(target));
    return true;
}

} // namespace pv::dbf
