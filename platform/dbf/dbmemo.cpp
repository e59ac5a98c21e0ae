#include "platform/dbf/dbtable.h"

#include "platform/dbf/cp1252.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filespec.h"

#include <QtEndian>

#include <cstring>
#include <fcntl.h>

// dBASE III memo file: 512-byte blocks, each text ended by 0x1A 0x1A.
namespace pv::dbf {

using namespace io;

QString DbTable::readMemo(quint32 block) const
{
    if (block == 0 || m_memoFd < 0)
        return QString();
    if (m_memoAhead) {
        // A scan reads memos mostly in file order: serve them from a run.
        const qint64 at = qint64(block) * kBlock;
        for (int pass = 0; pass < 2; ++pass) {
            if (at >= m_memoBufOff && at < m_memoBufOff + m_memoBuf.size()) {
                const char *p = m_memoBuf.constData() + (at - m_memoBufOff);
                const qint64 left = m_memoBufOff + m_memoBuf.size() - at;
                if (const void *end = memchr(p, 0x1A, size_t(qMin(left, memoLimit + 1)))) {
                    if (static_cast<const char *>(end) - p > memoLimit)
                        return memoTooLong();
                    return fromCp1252(p, static_cast<const char *>(end) - p);
                }
            }
            if (pass == 0) {
                m_memoBuf.resize(256 * kBlock);
                m_memoBuf.resize(qMax<qint64>(0, readAt(m_memoFd, m_memoBuf.data(), m_memoBuf.size(), at)));
                m_memoBufOff = at;
            }
        }
    }
    // Most memos fit in their first block: read that, then ever larger runs.
    QByteArray text;
    QByteArray chunk;
    qint64 off = qint64(block) * kBlock;
    qint64 want = kBlock;
    for (;;) {
        if (text.size() > memoLimit)
            return memoTooLong();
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
    if (text.size() > memoLimit)
        return memoTooLong();
    return fromCp1252(text);
}

// What is past the limit is damage, not text: the memo reads as empty, and
// the first such memo is reported once.
QString DbTable::memoTooLong() const
{
    if (memoDamage.isEmpty())
        memoDamage = QStringLiteral("Memo file %1 is damaged: a memo is longer than %2 bytes")
                         .arg(memoPath())
                         .arg(memoLimit);
    return QString();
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
    const qint64 sizeBlocks = (fileSize(m_memoFd) + kBlock - 1) / kBlock;
    // Writers claim runs just past the end of the file. A pointer further out
    // than any claim reaches is damage: trusted, it would grow the file by
    // up to two terabytes, so the file's own end is used instead.
    if (qint64(next) > sizeBlocks + kMaxMemo / kBlock + kMemoRun)
        next = 0;
    next = quint32(qMax<qint64>(qMax<qint64>(next, 1), sizeBlocks));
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

} // namespace pv::dbf
