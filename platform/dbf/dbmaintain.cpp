#include "platform/dbf/dbtable.h"

#include "platform/dbf/cp1252.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/folderlock.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QtEndian>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Whole-table work: create, pack, zap, indexes, copy out and append in.
namespace pv::dbf {

using namespace io;

namespace {

bool validName(const QString &n)
{
    if (n.isEmpty() || n.size() > 10 || !n.at(0).isLetter())
        return false;
    for (QChar c : n)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

} // namespace

bool DbTable::saveIndexes()
{
    bool ok = true;
    for (auto &idx : m_indexes)
        if (idx->dirty) {
            const FolderShare folder(idx->path);
            if (!folder.ok())
                status = folder.error();
            if (folder.ok() && idx->save(&status))
                idx->dirty = false;
            else
                ok = false;
        }
    return ok;
}

// Others who open the file meanwhile wait for the swap to end rather than
// being turned away: the replace lock says it is brief.
bool DbTable::exclusiveNow()
{
    if (!setLock(m_fd, F_WRLCK, kReplaceByte, 1))
        return false;
    if (!shared || setLock(m_fd, F_WRLCK, kOpenByte, 1))
        return true;
    setLock(m_fd, F_UNLCK, kReplaceByte, 1);
    return false;
}

void DbTable::releaseExclusive()
{
    setLock(m_fd, shared ? F_RDLCK : F_WRLCK, kOpenByte, 1);
    setLock(m_fd, F_UNLCK, kReplaceByte, 1);
}

// The new file is renamed into place already held: no other copy opens it
// before this server has it, as it held the old one.
bool DbTable::swapIn(const QByteArray &data)
{
    int fd = -1;
    if (!replaceFile(path, data, modeOf(path), &fd))
        return fail(QStringLiteral("Cannot write %1%2").arg(path, reason()));
    ::close(m_fd); // drops the old file and every lock on it
    m_fd = fd;
    m_locks.clear();
    m_flocked = false;
    // What the log held was for the old file.
    dropRewriteLog();
    return true;
}

namespace {

// The folder's entry for a file renamed into it reaches the disk, as the
// engine's fault hook allows.
bool syncFolderOf(const QString &file)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool ok = io::sync(dir);
    const int why = errno;
    ::close(dir);
    errno = why;
    return ok;
}

// A new description of the file held open as held, named name, opened with
// flags; -1 when the name no longer stands for it.
int reopen(const QString &name, int flags, int held)
{
    const int fd = openOwn(name, flags, nullptr, Names::Several);
    struct stat a {}, b {};
    if (fd >= 0
        && (::fstat(fd, &a) != 0 || ::fstat(held, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A snapshot made with cp -al, or a tool that joins identical files, gives
// a table other names. Before anything is written into it, it is copied
// beside itself and the copy renamed over its name: the other names keep
// their bytes. A crash at any step leaves under the name the old file or
// the whole copy, which holds the same records.
//
// The copy is made holding the replace byte alone; every write into a
// durable table holds it shared (holdForWrite), and looks again under it
// whether the file is still the table's. So no other copy's write lands in
// the old file after it was read: a copy that has the old file open finds
// its next write refused as replaced, as after a restore, and writes it
// again into a server opened anew. The servers of this process on the file
// go with the copy instead.
bool DbTable::ownFiles()
{
    if (!hasOtherNames(m_fd) && !hasOtherNames(m_memoFd))
        return true;
    if (!lockBriefly(m_fd, kReplaceByte))
        return fail(QStringLiteral("%1 is busy: another copy of Pellandrovick keeps writing to it").arg(path));
    const auto release = qScopeGuard([&] { setLock(m_fd, F_UNLCK, kReplaceByte, 1); });
    // Another copy made it its own while this one waited.
    if (replacedSinceOpen())
        return false;
    const std::vector<DbTable *> alike = othersOnThisFile();
    return ownCopy(&m_memoFd, memoPath(), false, alike) && ownCopy(&m_fd, path, true, alike);
}

bool DbTable::ownCopy(int *fd, const QString &name, bool table, const std::vector<DbTable *> &alike)
{
    if (!hasOtherNames(*fd))
        return true;
    struct stat old {};
    const qint64 size = ::fstat(*fd, &old) == 0 ? qint64(old.st_size) : -1;
    if (size < 0 || size > qint64(INT_MAX) - 1)
        return fail(QStringLiteral("%1 cannot be read to its end").arg(name));
    QByteArray data(size, '\0');
    if (readAt(*fd, data.data(), size, 0) != size)
        return fail(QStringLiteral("%1 cannot be read to its end").arg(name));
    // Rewrites the log holds for the old file are made in the copy: the
    // log names the file it was written for, and the copy is another.
    if (table)
        applyLoggedRewrites(data);
    int held = -1;
    if (!replaceFile(name, data, modeOf(name), &held)) {
        if (errno == EACCES || errno == EPERM) {
            const QString folder = QFileInfo(name).absolutePath();
            const QString why = QStringLiteral("%1 cannot be changed: a snapshot or another hard link also names "
                                               "it, and before its first change Pellandrovick copies it to a file of "
                                               "its own beside it, so that the other name keeps its contents, but ")
                                    .arg(path);
            // A folder whose sticky bit lets only a file's owner replace it.
            if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0)
                return fail(why
                            + QStringLiteral("the data folder %1 lets only the owner of %2 replace it. Nothing was "
                                             "written. Ask whoever looks after the folder to clear its sticky bit, "
                                             "or the owner of %2 to save once.")
                                  .arg(QDir::toNativeSeparators(folder), QFileInfo(name).fileName()));
            return fail(why
                        + QStringLiteral("you may not make files in the data folder %1. Nothing was written. Ask "
                                         "whoever looks after the folder to let you create files in it.")
                              .arg(QDir::toNativeSeparators(folder)));
        }
        return fail(QStringLiteral("Cannot write %1%2").arg(name, reason()));
    }
    // Its contents are the old file's: so are its times, and a backup
    // taken since is not told older than the data files.
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    (void)::futimens(held, times);
    if (table) {
        // The other servers' locks first, while no other copy can open
        // the new file: none of them can be refused.
        carryLocks(held);
        std::vector<std::pair<DbTable *, int>> moved;
        for (DbTable *t : alike) {
            const int mine = reopen(name, ::fcntl(t->m_fd, F_GETFL) & O_ACCMODE, held);
            if (mine < 0)
                continue; // left on the old file, it is told replaced at its next write
            t->carryLocks(mine);
            moved.emplace_back(t, mine);
        }
        setLock(held, shared ? F_RDLCK : F_WRLCK, kOpenByte, 1);
        for (auto &[t, mine] : moved) {
            setLock(mine, t->shared ? F_RDLCK : F_WRLCK, kOpenByte, 1);
            ::close(t->m_fd);
            t->m_fd = mine;
            if (t->m_logFd >= 0)
                ::close(t->m_logFd);
            t->m_logFd = -1;
            t->m_logged = false;
        }
    } else {
        setLock(held, F_UNLCK, kOpenByte, 1);
        setLock(held, F_UNLCK, kReplaceByte, 1);
        for (DbTable *t : alike)
            if (t->m_memoFd >= 0)
                if (const int mine = reopen(name, ::fcntl(t->m_memoFd, F_GETFL) & O_ACCMODE, held); mine >= 0) {
                    ::close(t->m_memoFd);
                    t->m_memoFd = mine;
                }
    }
    ::close(*fd);
    *fd = held;
    // Saves told written go into the copy: its name must outlive a crash.
    if (!syncFolderOf(name))
        return fail(QStringLiteral("Cannot write %1%2").arg(name, reason()));
    if (table)
        dropRewriteLog();
    return true;
}

void DbTable::carryLocks(int fd)
{
    // Nobody else has the new file yet: these cannot be refused.
    const short type = (!readOnly || !shared) ? F_WRLCK : F_RDLCK;
    if (m_flocked)
        setLock(fd, type, kRecordBase, 0);
    for (int r : m_locks)
        setLock(fd, type, kRecordBase + r, 1);
    if (m_appendHeld && shared)
        setLock(fd, F_WRLCK, kAppendByte, 1);
}

namespace {

bool sameFields(const std::vector<Field> &a, const std::vector<Field> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].def.name != b[i].def.name || a[i].def.type != b[i].def.type || a[i].def.width != b[i].def.width
            || a[i].def.decimals != b[i].def.decimals)
            return false;
    return true;
}

} // namespace

bool DbTable::aloneForSwap(const FolderShare &folder)
{
    if (!folder.ok())
        return fail(folder.error());
    if (!writable() || !flush())
        return false;
    // Swapped in over a set put in place since, the old file would undo it.
    if (shared && replacedSinceOpen())
        return false;
    if (!exclusiveNow())
        return fail(QStringLiteral("%1 is in use elsewhere").arg(path));
    return true;
}

bool DbTable::pack()
{
    status.clear();
    const FolderShare folder(path);
    if (!aloneForSwap(folder))
        return false;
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
    stampHeader(data, kept);
    ok = ok && swapIn(data);
    releaseExclusive();
    if (!ok)
        return fail(status.isEmpty() ? QStringLiteral("Cannot pack %1").arg(path) : status);
    rebuildIndexes();
    return goTop();
}

bool DbTable::zap()
{
    status.clear();
    const FolderShare folder(path);
    if (!aloneForSwap(folder))
        return false;
    QByteArray data(m_headerLen, '\0');
    bool ok = readAt(m_fd, data.data(), m_headerLen, 0) == m_headerLen;
    data.append('\x1a');
    stampHeader(data, 0);
    // The table first: should the memo file not follow, its old texts are
    // only unused, never read by records they do not belong to.
    ok = ok && swapIn(data);
    if (ok && m_memoFd >= 0) {
        QByteArray memo(kBlock, '\0');
        qToLittleEndian<quint32>(1, memo.data());
        memo[16] = 0x03;
        int mfd = -1;
        ok = replaceFile(memoPath(), memo, modeOf(memoPath()), &mfd);
        if (ok) {
            // Kept from its making: no name is opened again.
            setLock(mfd, F_UNLCK, kOpenByte, 1);
            setLock(mfd, F_UNLCK, kReplaceByte, 1);
            ::close(m_memoFd);
            m_memoFd = mfd;
        }
    }
    releaseExclusive();
    if (!ok)
        return fail(status.isEmpty() ? QStringLiteral("Cannot empty %1").arg(path) : status);
    rebuildIndexes();
    return goTop();
}

bool DbTable::replaceFrom(const QString &source)
{
    status.clear();
    if (hasMemo())
        return fail(QStringLiteral("Cannot replace %1, a table with memos").arg(path));
    QByteArray data;
    {
        DbTable src;
        if (!src.open(QFileInfo(source).absoluteFilePath(), false, true))
            return fail(src.status);
        if (!sameFields(src.fields, fields))
            return fail(QStringLiteral("%1 does not have the fields of %2").arg(src.path, path));
        const qint64 n = qint64(src.m_headerLen) + qint64(src.recCount()) * src.m_recLen;
        data.resize(n);
        if (readAt(src.m_fd, data.data(), n, 0) != n)
            return fail(QStringLiteral("%1 cannot be read to its end").arg(src.path));
        data.append('\x1a');
        stampHeader(data, quint32(src.recCount()));
    }
    const FolderShare folder(path);
    if (!aloneForSwap(folder))
        return false;
    const bool ok = swapIn(data);
    releaseExclusive();
    if (!ok)
        return false;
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
    const FolderShare folder(idx->path);
    if (!folder.ok())
        return fail(folder.error());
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

void DbTable::forEachVisible(const std::function<bool()> &fn)
{
    m_memoAhead = true;
    const int count = recCount();
    if (m_order > 0) {
        const std::vector<NtxEntry> entries = m_indexes[size_t(m_order - 1)]->entries;
        for (const NtxEntry &e : entries)
            if (loadRecord(int(e.recno), count) && visible() && !fn())
                break;
    } else {
        const int per = qMax(1, (256 * 1024) / m_recLen);
        QByteArray buf;
        bool going = true;
        for (int lo = 1; going && lo <= count; lo += per) {
            const int n = qMin(per, count - lo + 1);
            buf.resize(qsizetype(n) * m_recLen);
            const qint64 got = readAt(m_fd, buf.data(), buf.size(), qint64(m_headerLen) + qint64(lo - 1) * m_recLen);
            for (int k = 0; going && qint64(k + 1) * m_recLen <= got; ++k) {
                m_rec = QByteArray(buf.constData() + qsizetype(k) * m_recLen, m_recLen);
                m_orig = m_rec;
                m_memoCache.clear();
                m_pendingMemo.clear();
                m_dirty = false;
                m_recno = lo + k;
                m_eof = false;
                if (visible())
                    going = fn();
            }
        }
    }
    m_memoAhead = false;
    m_memoBuf.clear();
}

bool DbTable::copyTo(const QString &target, bool overwrite)
{
    status.clear();
    if (m_fd < 0 || !flush())
        return false;
    const QString abs = QFileInfo(target).absoluteFilePath();
    if (QFileInfo(abs).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        return fail(QStringLiteral("Cannot copy a table onto itself"));
    // What is copied is one moment's state of the table.
    const FolderShare folder(abs);
    if (!folder.ok())
        return fail(folder.error());
    std::vector<FieldDef> defs;
    for (const Field &f : fields)
        defs.push_back(f.def);
    if (!create(abs, defs, overwrite, &status))
        return false;
    DbTable out;
    if (!out.open(abs, false, false))
        return fail(out.status);
    if (out.fields.size() != fields.size())
        return fail(QStringLiteral("Cannot copy %1: its fields do not convert").arg(path));
    const int keepRec = m_eof ? 0 : m_recno;
    bool ok = true;
    forEachVisible([&] {
        ok = out.append();
        if (!ok)
            return false;
        // The target's layout may differ from ours (logical and date fields
        // stored wider than usual are created at their usual width), so each
        // field goes to its own place in the target's record.
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDef &a = fields[i].def;
            const FieldDef &b = out.fields[i].def;
            if (a.type == 'M')
                out.m_pendingMemo[int(i)] = get(int(i)).toString();
            else if (a.type == b.type && a.width == b.width)
                memcpy(out.m_rec.data() + 1 + out.fields[i].offset, m_rec.constData() + 1 + fields[i].offset,
                       size_t(a.width));
            else
                out.put(int(i), get(int(i)));
        }
        out.m_dirty = true;
        ok = out.flush();
        return ok;
    });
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
    // The scan takes the record count once, so appending a table to itself
    // does not chase its own new records.
    bool ok = true;
    src.forEachVisible([&] {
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
        return ok;
    });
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
    stampHeader(header, 0);
    qToLittleEndian<quint16>(quint16(header.size()), header.data() + 8);
    qToLittleEndian<quint16>(quint16(recLen), header.data() + 10);
    header[header.size() - 1] = '\r';
    header.append('\x1a');

    const QString target = resolvePath(filePath);
    const FolderShare folder(target);
    if (!folder.ok())
        return bad(folder.error());
    if (QFileInfo::exists(target)) {
        if (!overwrite)
            return bad(QStringLiteral("%1 exists").arg(target));
        // Refuse to replace a table that someone holds open.
        if (heldOpen(target))
            return bad(QStringLiteral("%1 is in use").arg(target));
    }
    if (memo) {
        QByteArray m(kBlock, '\0');
        qToLittleEndian<quint32>(1, m.data());
        m[16] = 0x03;
        const QString mp = withExt(target, QStringLiteral("dbt"));
        if (!replaceFile(mp, m, modeOf(mp)))
            return bad(QStringLiteral("Cannot write %1%2").arg(mp, reason()));
    }
    if (!replaceFile(target, header, modeOf(target)))
        return bad(QStringLiteral("Cannot write %1%2").arg(target, reason()));
    return true;
}

} // namespace pv::dbf
