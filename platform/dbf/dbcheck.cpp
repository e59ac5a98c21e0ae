#include "platform/dbf/dbtable.h"

#include "platform/dbf/fileio.h"

#include <algorithm>
#include <cstring>

// A whole read of a table before it is trusted to replace another: every
// record and every memo it points to, beyond what opening it checks.
namespace pv::dbf {

using namespace io;

namespace {

struct MemoExtent
{
    quint32 first; // block of the memo's start
    quint32 end;   // block after the one holding its terminator
    int recno;
};

enum class Pointer { None, Block, Damaged };

Pointer readPointer(const char *p, quint32 *block)
{
    bool nonzero = false;
    for (int i = 0; i < 10; ++i) {
        if (p[i] >= '1' && p[i] <= '9')
            nonzero = true;
        else if (p[i] != '0' && p[i] != ' ' && p[i] != '\0')
            return Pointer::Damaged;
    }
    *block = memoPointer(p);
    if (*block > 0)
        return Pointer::Block;
    // Blanks, or zeros as some writers leave for no memo; else out of range.
    return nonzero ? Pointer::Damaged : Pointer::None;
}

} // namespace

QString DbTable::checkWhole()
{
    if (m_fd < 0)
        return status.isEmpty() ? QStringLiteral("The table is not open") : status;
    if (!flush())
        return status;
    if (const QString torn = tornRecords(); !torn.isEmpty())
        return torn;
    const int count = recCount();
    const qint64 memoSize = m_memoFd >= 0 ? fileSize(m_memoFd) : 0;
    std::vector<int> memoFields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].def.type == 'M')
            memoFields.push_back(int(i));

    std::vector<MemoExtent> extents;
    const int per = qMax(1, (256 * 1024) / m_recLen);
    QByteArray buf;
    QByteArray text;
    for (int lo = 1; lo <= count; lo += per) {
        const int n = qMin(per, count - lo + 1);
        buf.resize(qsizetype(n) * m_recLen);
        if (readAt(m_fd, buf.data(), buf.size(), qint64(m_headerLen) + qint64(lo - 1) * m_recLen) != buf.size())
            return QStringLiteral("%1 cannot be read to its end").arg(path);
        for (int k = 0; k < n; ++k) {
            const char *rec = buf.constData() + qsizetype(k) * m_recLen;
            const int recno = lo + k;
            if (rec[0] != ' ' && rec[0] != '*')
                return QStringLiteral("%1 has a damaged record %2").arg(path).arg(recno);
            // A deleted record's blocks may be handed to another memo.
            if (rec[0] == '*')
                continue;
            for (int i : memoFields) {
                quint32 block = 0;
                switch (readPointer(rec + 1 + fields[size_t(i)].offset, &block)) {
                case Pointer::None: continue;
                case Pointer::Damaged:
                    return QStringLiteral("%1 has a damaged memo pointer in record %2").arg(path).arg(recno);
                case Pointer::Block: break;
                }
                const qint64 at = qint64(block) * kBlock;
                if (at >= memoSize)
                    return QStringLiteral("A memo of record %1 of %2 lies beyond the end of %3")
                        .arg(recno)
                        .arg(path, memoPath());
                // The text runs to its terminator, at most the limit, within the file.
                const qint64 most = qMin<qint64>(memoLimit + 1, memoSize - at);
                qint64 length = -1;
                bool zeros = false;
                for (qint64 off = 0; off < most && length < 0 && !zeros;) {
                    const qint64 want = qMin<qint64>(most - off, 64 * kBlock);
                    text.resize(want);
                    const qint64 got = readAt(m_memoFd, text.data(), want, at + off);
                    if (got <= 0)
                        break;
                    const void *end = memchr(text.constData(), 0x1A, size_t(got));
                    const qint64 upto = end ? static_cast<const char *>(end) - text.constData() : got;
                    zeros = memchr(text.constData(), 0, size_t(upto)) != nullptr;
                    if (end)
                        length = off + upto;
                    off += got;
                }
                // What a block overwritten with zeros leaves is no text.
                if (zeros)
                    return QStringLiteral("A memo of record %1 of %2 holds zeros in %3")
                        .arg(recno)
                        .arg(path, memoPath());
                if (length < 0 || length > memoLimit)
                    return QStringLiteral("A memo of record %1 of %2 has no end in %3")
                        .arg(recno)
                        .arg(path, memoPath());
                extents.push_back({block, quint32(block + length / kBlock + 1), recno});
            }
        }
    }
    // Each memo owns its blocks: two that share one belong to another file.
    std::sort(extents.begin(), extents.end(), [](const MemoExtent &a, const MemoExtent &b) { return a.first < b.first; });
    for (size_t i = 1; i < extents.size(); ++i)
        if (extents[i].first < extents[i - 1].end && extents[i].recno == extents[i - 1].recno)
            return QStringLiteral("Two memos of record %1 of %2 overlap in %3").arg(extents[i].recno).arg(path, memoPath());
        else if (extents[i].first < extents[i - 1].end)
            return QStringLiteral("Memos of records %1 and %2 of %3 overlap in %4")
                .arg(extents[i - 1].recno)
                .arg(extents[i].recno)
                .arg(path, memoPath());
    return {};
}

} // namespace pv::dbf
