#include "platform/dbf/dbtable.h"

#include "platform/dbf/cp1252.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filespec.h"

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
                    return memoText(p, static_cast<const char *>(end) - p);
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
    const qint64 start = qint64(block) * kBlock;
    qint64 off = start;
    qint64 want = kBlock;
    for (;;) {
        if (text.size() > memoLimit)
            return memoTooLong();
        chunk.resize(want);
        const qint64 got = readAt(m_memoFd, chunk.data(), want, off);
        // A file cut short: what is left of the memo may end anywhere, or
        // nothing of it may be left.
        if (got <= 0)
            return off == start ? memoPastEnd() : memoCutShort();
        const char *end = static_cast<const char *>(memchr(chunk.constData(), 0x1A, size_t(got)));
        if (end) {
            text.append(chunk.constData(), end - chunk.constData());
            break;
        }
        text.append(chunk.constData(), got);
        if (got < want)
            return memoCutShort();
        off += got;
        want = qMin<qint64>(want * 4, 256 * kBlock);
    }
    if (text.size() > memoLimit)
        return memoTooLong();
    return memoText(text.constData(), text.size());
}

// No text holds a NUL: zeros are what a block overwritten by a disk fault,
// or left unwritten by a crash on a file system that kept the size, holds.
// Read on, such a memo runs through the zeros into whatever follows.
QString DbTable::memoText(const char *p, qsizetype n) const
{
    if (memchr(p, 0, size_t(n)))
        return memoDamaged(QStringLiteral("a memo holds zeros in place of its text"));
    return fromCp1252(p, n);
}

// Damage is not text: the memo reads as empty, and the first damaged memo
// since the table opened is reported.
QString DbTable::memoDamaged(const QString &what) const
{
    ++memoDamageCount;
    if (memoDamage.isEmpty())
        memoDamage = QStringLiteral("Memo file %1 is damaged: %2").arg(memoPath(), what);
    return QString();
}

QString DbTable::memoTooLong() const
{
    return memoDamaged(QStringLiteral("a memo is longer than %1 bytes").arg(memoLimit));
}

QString DbTable::memoCutShort() const
{
    return memoDamaged(QStringLiteral("it ends inside a memo"));
}

QString DbTable::memoPastEnd() const
{
    return memoDamaged(QStringLiteral("a memo starts at or past its end"));
}

// The blocks a memo's text takes: up to the block of its terminator.
quint32 DbTable::memoBlocksUsed(quint32 block) const
{
    if (block == 0 || m_memoFd < 0)
        return 0;
    const qint64 start = qint64(block) * kBlock;
    QByteArray chunk;
    qint64 want = kBlock;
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
            return quint32((at + term + kBlock - 1) / kBlock);
        }
        if (got <= want)
            return 0; // no terminator: do not free what we cannot measure
        off += want;
        want = qMin<qint64>(want * 4, 256 * kBlock);
    }
    return 0;
}

QStringList DbTable::overlappingMemos()
{
    if (m_fd < 0 || m_memoFd < 0 || m_eof)
        return {};
    std::vector<int> memoFields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].def.type == 'M')
            memoFields.push_back(int(i));
    struct Start
    {
        quint32 block;
        int recno, field;
    };
    // Where every memo of a live record starts: a deleted record's blocks
    // may have gone to another memo since.
    std::vector<Start> starts;
    const int count = recCount();
    const int per = qMax(1, (256 * 1024) / m_recLen);
    QByteArray buf;
    for (int lo = 1; lo <= count; lo += per) {
        const int n = qMin(per, count - lo + 1);
        buf.resize(qsizetype(n) * m_recLen);
        if (readAt(m_fd, buf.data(), buf.size(), qint64(m_headerLen) + qint64(lo - 1) * m_recLen) != buf.size())
            return {};
        for (int k = 0; k < n; ++k) {
            const int recno = lo + k;
            // The current record as this server holds it, not as the file may.
            const char *rec = recno == m_recno ? m_rec.constData() : buf.constData() + qsizetype(k) * m_recLen;
            if (rec[0] == '*')
                continue;
            for (int i : memoFields)
                if (const quint32 block = memoPointer(rec + 1 + fields[size_t(i)].offset))
                    starts.push_back({block, recno, i});
        }
    }
    QStringList damaged;
    for (int i : memoFields) {
        if (m_pendingMemo.count(i))
            continue;
        const quint32 block = memoPointer(m_rec.constData() + 1 + fields[size_t(i)].offset);
        if (block == 0)
            continue;
        // A memo without an end is damage its read reports.
        const quint32 used = memoBlocksUsed(block);
        if (used == 0)
            continue;
        const qint64 end = qint64(block) + used;
        const bool overlaps = std::any_of(starts.begin(), starts.end(), [&](const Start &s) {
            return !(s.recno == m_recno && s.field == i) && s.block >= block && s.block < end;
        });
        if (!overlaps)
            continue;
        memoDamaged(QStringLiteral("a memo runs into the blocks of another"));
        m_memoCache[i] = QString();
        damaged << fields[size_t(i)].def.name;
    }
    return damaged;
}

namespace {

// Runs of blocks that no record points to any more are listed in the memo
// file's first block, past the bytes dBASE readers look at: a tag, the
// next-free block the list was written with, the runs and a checksum. A
// list whose next-free differs was written before another program changed
// the file and is not trusted.
constexpr int kListAt = 32;
constexpr char kListTag[4] = {'P', 'V', 'F', 'L'};
constexpr int kListHead = 4 + 4 + 2;
constexpr int kListMax = (kBlock - kListAt - kListHead - 4) / 8;

struct MemoHeader
{
    QByteArray block;
    quint32 next = 0;
    std::vector<MemoRun> free;
};

MemoHeader readMemoHeader(int fd)
{
    MemoHeader h;
    h.block = QByteArray(kBlock, '\0');
    readAt(fd, h.block.data(), kBlock, 0);
    const char *b = h.block.constData();
    h.next = qFromLittleEndian<quint32>(b);
    const char *l = b + kListAt;
    if (memcmp(l, kListTag, 4) != 0 || qFromLittleEndian<quint32>(l + 4) != h.next)
        return h;
    const int count = qFromLittleEndian<quint16>(l + 8);
    if (count > kListMax)
        return h;
    const int len = kListHead + 8 * count;
    if (qFromLittleEndian<quint32>(l + len) != checksum(l, len))
        return h;
    for (int k = 0; k < count; ++k) {
        const MemoRun r{qFromLittleEndian<quint32>(l + kListHead + 8 * k),
                        qFromLittleEndian<quint32>(l + kListHead + 8 * k + 4)};
        if (r.start < 1 || r.blocks < 1 || qint64(r.start) + r.blocks > h.next) {
            h.free.clear();
            return h;
        }
        h.free.push_back(r);
    }
    return h;
}

// Sorted, joined where runs touch, and the largest kept when too many.
void tidy(std::vector<MemoRun> &runs)
{
    std::sort(runs.begin(), runs.end(), [](const MemoRun &a, const MemoRun &b) { return a.start < b.start; });
    std::vector<MemoRun> out;
    for (const MemoRun &r : runs) {
        if (!out.empty() && qint64(out.back().start) + out.back().blocks >= r.start) {
            const qint64 end = qMax<qint64>(qint64(out.back().start) + out.back().blocks, qint64(r.start) + r.blocks);
            out.back().blocks = quint32(end - out.back().start);
        } else {
            out.push_back(r);
        }
    }
    if (int(out.size()) > kListMax) {
        std::sort(out.begin(), out.end(), [](const MemoRun &a, const MemoRun &b) { return a.blocks > b.blocks; });
        out.resize(kListMax);
        std::sort(out.begin(), out.end(), [](const MemoRun &a, const MemoRun &b) { return a.start < b.start; });
    }
    runs = std::move(out);
}

bool writeMemoHeader(int fd, MemoHeader &h)
{
    char *b = h.block.data();
    qToLittleEndian<quint32>(h.next, b);
    char *l = b + kListAt;
    memcpy(l, kListTag, 4);
    qToLittleEndian<quint32>(h.next, l + 4);
    qToLittleEndian<quint16>(quint16(h.free.size()), l + 8);
    for (size_t k = 0; k < h.free.size(); ++k) {
        qToLittleEndian<quint32>(h.free[k].start, l + kListHead + 8 * k);
        qToLittleEndian<quint32>(h.free[k].blocks, l + kListHead + 8 * k + 4);
    }
    const int len = kListHead + 8 * int(h.free.size());
    qToLittleEndian<quint32>(checksum(l, len), l + len);
    return writeAt(fd, b, kBlock, 0);
}

} // namespace

// Whether no record, deleted ones included, points into the n blocks at
// start, nor holds a text that runs into them.
bool DbTable::memoRunUnused(quint32 start, quint32 n) const
{
    std::vector<int> memoAt;
    for (const Field &f : fields)
        if (f.def.type == 'M')
            memoAt.push_back(1 + f.offset);
    const qint64 count = recCount();
    const qint64 per = qMax<qint64>(1, (256 * 1024) / m_recLen);
    QByteArray buf;
    quint32 below = 0;
    for (qint64 r = 0; r < count; r += per) {
        const qint64 k = qMin(per, count - r);
        buf.resize(k * m_recLen);
        if (readAt(m_fd, buf.data(), buf.size(), qint64(m_headerLen) + r * m_recLen) != buf.size())
            return false;
        for (qint64 i = 0; i < k; ++i)
            for (int at : memoAt) {
                const quint32 p = memoPointer(buf.constData() + i * m_recLen + at);
                if (p == 0)
                    continue;
                if (p >= start && qint64(p) < qint64(start) + n)
                    return false;
                if (p < start)
                    below = qMax(below, p);
            }
    }
    if (below == 0)
        return true;
    const quint32 used = memoBlocksUsed(below);
    return used > 0 && qint64(below) + used <= start;
}

// Writes whole blocks where no record points: in a listed free run checked
// to be unused, else past the end. Only then does the header count them as
// taken, so a failure or a crash never leaves it claiming what was not
// written. Returns the first block, 0 on failure.
quint32 DbTable::storeMemoBlocks(const QByteArray &data)
{
    const quint32 blocks = quint32(data.size() / kBlock);
    if (shared && !lockBriefly(m_memoFd, kMemoAllocByte)) {
        fail(QStringLiteral("Memo file %1 is locked by another user").arg(memoPath()));
        return 0;
    }
    const auto unlock = qScopeGuard([&] {
        if (shared)
            setLock(m_memoFd, F_UNLCK, kMemoAllocByte, 1);
    });
    MemoHeader h = readMemoHeader(m_memoFd);
    const qint64 size = fileSize(m_memoFd);
    const qint64 sizeBlocks = (size + kBlock - 1) / kBlock;
    // A next-free block far past the file's end is damage: trusted, it
    // would grow the file by up to two terabytes.
    const qint64 next = qint64(h.next) > sizeBlocks + kMaxMemo / kBlock ? 0 : h.next;
    const quint32 end = quint32(qMax<qint64>(qMax<qint64>(next, sizeBlocks), 1));
    quint32 at = 0;
    for (size_t k = 0; k < h.free.size();) {
        MemoRun &r = h.free[k];
        // A run at the end of the file may grow past it.
        const bool tail = qint64(r.start) + r.blocks >= end;
        if (r.blocks < blocks && !tail) {
            ++k;
            continue;
        }
        if (!memoRunUnused(r.start, blocks)) {
            h.free.erase(h.free.begin() + qsizetype(k)); // not ours to hand out
            continue;
        }
        at = r.start;
        const quint32 taken = qMin(blocks, r.blocks);
        r.start += taken;
        r.blocks -= taken;
        if (r.blocks == 0)
            h.free.erase(h.free.begin() + qsizetype(k));
        break;
    }
    const bool atEnd = at == 0;
    if (atEnd)
        at = end;
    h.next = quint32(qMax<qint64>(end, qint64(at) + blocks));
    if (!writeAt(m_memoFd, data.constData(), data.size(), qint64(at) * kBlock)
        || !writeMemoHeader(m_memoFd, h)) {
        const QString why = reason();
        // What a full disk took of the new blocks is given back.
        if (qint64(at) + blocks > sizeBlocks && size >= 0)
            io::truncate(m_memoFd, size);
        fail(QStringLiteral("Cannot write memo file %1%2").arg(memoPath(), why));
        return 0;
    }
    return at;
}

// Lists blocks that no record points to any more, for later texts.
void DbTable::releaseMemoRuns(const std::vector<MemoRun> &runs)
{
    if (runs.empty() || m_memoFd < 0 || readOnly)
        return;
    if (shared && !lockBriefly(m_memoFd, kMemoAllocByte))
        return; // the blocks stay unused: nothing is lost but space
    MemoHeader h = readMemoHeader(m_memoFd);
    const qint64 limit = qMax<qint64>(h.next, (fileSize(m_memoFd) + kBlock - 1) / kBlock);
    for (const MemoRun &r : runs)
        if (r.start >= 1 && r.blocks >= 1 && qint64(r.start) + r.blocks <= limit)
            h.free.push_back(r);
    tidy(h.free);
    writeMemoHeader(m_memoFd, h);
    if (shared)
        setLock(m_memoFd, F_UNLCK, kMemoAllocByte, 1);
}

// Texts are never written over the ones the record points to: each goes
// to blocks nobody uses, and the old blocks are listed in *replaced, to be
// given back once the record points elsewhere. *stored is the new run.
bool DbTable::writeMemos(std::vector<MemoRun> *replaced, MemoRun *stored)
{
    QByteArray buf;
    std::vector<std::pair<int, quint32>> placed; // field, block within buf
    for (const auto &[i, text] : m_pendingMemo) {
        char *ptr = m_rec.data() + 1 + fields[size_t(i)].offset;
        if (const quint32 old = memoPointer(ptr))
            if (const quint32 n = memoBlocksUsed(old))
                replaced->push_back({old, n});
        if (text.isEmpty()) {
            memset(ptr, ' ', 10);
            continue;
        }
        QByteArray bytes(text.size() + 2, Qt::Uninitialized);
        const qsizetype n = toCp1252(text, bytes.data(), text.size());
        bytes[n] = 0x1A;
        bytes[n + 1] = 0x1A;
        bytes.truncate(n + 2);
        placed.emplace_back(i, quint32(buf.size() / kBlock));
        buf.append(bytes);
        buf.append(QByteArray((kBlock - bytes.size() % kBlock) % kBlock, '\0'));
    }
    if (!buf.isEmpty()) {
        const quint32 at = storeMemoBlocks(buf);
        if (at == 0)
            return false;
        *stored = {at, quint32(buf.size() / kBlock)};
        for (const auto &[i, rel] : placed) {
            const QByteArray ptr = QByteArray::number(at + rel).rightJustified(10, ' ');
            memcpy(m_rec.data() + 1 + fields[size_t(i)].offset, ptr.constData(), 10);
        }
    }
    for (auto &[i, text] : m_pendingMemo)
        m_memoCache[i] = std::move(text);
    m_pendingMemo.clear();
    return true;
}

} // namespace pv::dbf
