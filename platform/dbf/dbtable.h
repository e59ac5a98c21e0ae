#pragma once
// Engine internals behind DBSERVER: one open .dbf (and .dbt), its record
// buffer, its open indexes and its locks.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/ntx.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace pv::dbf {

class FolderShare;

struct MemoRun
{
    quint32 start = 0;
    quint32 blocks = 0;
};

class DbTable
{
public:
    DbTable() = default;
    ~DbTable();
    DbTable(const DbTable &) = delete;
    DbTable &operator=(const DbTable &) = delete;

    bool open(const QString &path, bool shared, bool readOnly);
    bool isOpen() const { return m_fd >= 0; }

    QString status;
    // A write that failed may show all the same (see DBSERVER).
    bool unsettled() const { return !m_unsettled.isEmpty(); }
    // Memos longer than this read as damage (empty, reported in memoDamage).
    qint64 memoLimit = io::kMaxMemo;
    mutable QString memoDamage;
    mutable int memoDamageCount = 0; // every damaged memo read, the first included
    QString path;
    bool readOnly = false;
    bool shared = true;
    // Writes reach the disk whole or not at all, across a power loss too
    // (see DBSERVER::setDurable); on by default for a table opened shared.
    bool durable = false;
    // A write found the file, or its memo file, replaced since the open.
    bool replaced = false;

    std::vector<Field> fields;
    int fieldPos(const QString &name) const; // 0-based, -1 when absent

    // Navigation
    bool goTop();
    bool goBottom();
    bool skip(int n);
    bool goTo(int recno);
    bool locate(const std::function<bool()> &cond);
    int recno() const { return m_recno; }
    int recCount() const;
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool deleted() const { return !m_eof && m_rec.size() > 0 && m_rec[0] == '*'; }
    std::function<bool()> filter;

    QVariant get(int field) const;
    QVariant put(int field, const QVariant &value);

    bool append();
    // While held, no one else appends, and an append reaches the file only
    // when it is written: memos, then the record, then the count; a failure
    // leaves the table as it was.
    bool lockAppend();
    bool unlockAppend();
    bool setDeleted(bool del);
    bool commit();
    void dropChanges();
    bool pack();
    bool zap();
    // Puts the records of the table at source (same fields, no memo) in
    // place of this one's, keeping this server's hold throughout.
    bool replaceFrom(const QString &source);
    bool close();

    bool rlock(int recno);
    bool unlock(int recno);
    bool flock();

    bool createIndex(const QString &path, const QString &expr, bool unique);
    bool setIndex(const QString &path);
    bool setOrder(int order);
    int order() const { return m_order; }
    void clearIndex();

    bool copyTo(const QString &target, bool overwrite);
    // Makes each visible record current in turn, in the current order, until
    // fn returns false; the record count is taken once, at the start.
    void forEachVisible(const std::function<bool()> &fn);
    bool appendFrom(const QString &source);
    // Empty when every record and every memo it points to reads whole.
    QString checkWhole();
    // See DBSERVER::overlappingMemos.
    QStringList overlappingMemos();

    // The log of record rewrites beside a table: its name, the table's
    // path with this added.
    static constexpr char kRewriteLogSuffix[] = ".pvr";

    static bool create(const QString &path, const std::vector<FieldDef> &fields, bool overwrite,
                       QString *error);

private:
    bool fail(const QString &why);
    bool writable();
    // Whether the name now stands for another file than the one open: a
    // restore or a merge put new files in place meanwhile, finished perhaps
    // by this very write's look at the folder. Writing on would go into a
    // file nobody reads again. Asked by the writes of the user's own data,
    // the durable tables; copies being built are nobody else's.
    bool replacedSinceOpen();
    bool flush();
    bool loadRecord(int recno, int count = -1); // count: the record count when known
    void setEof();
    bool visible();
    bool hasMemo() const;
    QString memoPath() const;

    // Positions: file order uses recno-1, an index its entry number.
    qsizetype positions() const;
    int recnoAt(qsizetype pos) const;
    qsizetype currentPos() const;
    // First visible record (for which also() holds) at pos or beyond, in dir.
    bool seek(qsizetype pos, int dir, const std::function<bool()> &also = {});
    void refindPos();

    QByteArray blankRecord() const;
    QString readMemo(quint32 block) const;
    QString memoDamaged(const QString &what) const;
    QString memoText(const char *p, qsizetype n) const;
    QString memoTooLong() const;
    QString memoCutShort() const;
    QString memoPastEnd() const;
    quint32 memoBlocksUsed(quint32 block) const;
    bool writeMemos(std::vector<MemoRun> *replaced, MemoRun *stored);
    bool memoRunUnused(quint32 start, quint32 n) const;
    quint32 storeMemoBlocks(const QByteArray &data);
    void releaseMemoRuns(const std::vector<MemoRun> &runs);
    // What a flush wrote, for the commit to finish or take back.
    struct Written
    {
        bool appended = false;
        bool ordered = false; // its texts were synced before the record
        bool logged = false;  // the rewrite went through the log
        MemoRun stored;                // the new texts' blocks
        std::vector<MemoRun> replaced; // the old texts' blocks, free once the record is kept
    };
    bool flushRecord(Written *w);
    // Lists the old texts' blocks as free, once the record no longer points at them.
    void keepWritten(const Written &w);
    // Drops what a failed flush left pending; the new texts' blocks are given
    // back when no record can point at them.
    bool flushFailed(const MemoRun &stored, bool recordUntouched);
    bool writeHeaderCount(quint32 count);
    // Puts record in the file as record recno, one past the count, and takes
    // it into the count; all or nothing. With sync, in an order that a
    // power loss cannot undo half of.
    bool writeAppended(int recno, const QByteArray &record, bool sync);
    // Takes the record just appended as recno out of the file again, on the
    // disk; false when it may still show.
    bool unappend(int recno);
    bool readCount(quint32 *count) const;
    bool openLocked(const QByteArray &native, bool wantWrite, int *fd);
    // Holds the file alone for a swap: pending changes written, every other
    // server out, the folder shared by the caller's folder.
    bool aloneForSwap(const FolderShare &folder);
    // Swaps the file for data (header and records), holding the file all along.
    bool swapIn(const QByteArray &data);
    // Makes the table and its memo file files of their own before anything
    // is written into them, when they have other names (dbmaintain.cpp).
    // Every server of this process on the same file goes with it to the new
    // one: they are one owner, and never wait for or refuse each other.
    bool ownFiles();
    bool ownCopy(int *fd, const QString &name, bool table, const std::vector<DbTable *> &alike);
    // Takes the locks this server holds on the table onto fd, its new file.
    void carryLocks(int fd);
    // The other open servers of this process on this table's file, by the
    // same name.
    std::vector<DbTable *> othersOnThisFile() const;
    // Held for the length of each write into the table: no other copy makes
    // the file its own meanwhile, and the file is, under it, the table's
    // (not replaced, no other names). Nested holds count.
    bool holdForWrite();
    void releaseWrite();
    int m_writeHolds = 0;
    bool rebuildIndexes();
    bool saveIndexes();
    void rekey(const QByteArray &from, const QByteArray &to);
    bool exclusiveNow();
    void releaseExclusive();

    // The rewrite log (dbjournal.cpp): a record rewritten in place is first
    // logged and synced there, so that a write torn by a crash is made whole
    // at the next open.
    QString rewriteLogPath() const;
    int rewriteLog(bool create);
    // Writes the current record over its old self at offset at; on a
    // durable table through the log. *untouched: a failure left the file's
    // record as it was.
    bool rewriteInPlace(qint64 at, bool *logged, bool *untouched);
    // The offset of the entry written for image; -1, with status set, when
    // it cannot be written, and then the rewrite is not made.
    qint64 logRewrite(const QByteArray &image);
    // Takes the log's entries from that offset on out of it, on the disk;
    // false when they may still be there.
    bool strikeRewrites(qint64 from);
    // A failed write could not be taken back: it may show at the next open,
    // and this server writes nothing more, lest a later write go where the
    // next open puts the failed one.
    void unsettle();
    void replayRewrites();
    // Empties the log, or takes its name away when a snapshot also names
    // it: what it holds is for a file no longer written, or on the disk.
    void dropRewriteLog();
    // Writes the log's rewrites for the table's file into data, its bytes.
    void applyLoggedRewrites(QByteArray &data);
    void checkpointRewrites();
    QString tornRecords();

    int m_fd = -1;
    int m_memoFd = -1;
    int m_logFd = -1;
    bool m_logged = false; // rewrites logged since the last checkpoint
    QString m_unsettled;   // why nothing more is written (see unsettle)
    int m_headerLen = 0;
    int m_recLen = 0;
    quint8 m_version = 3;
    QHash<QString, int> m_byName;

    int m_recno = 0;
    bool m_eof = true;
    bool m_bof = true;
    QByteArray m_rec;  // current record as on disk, with pending changes
    QByteArray m_orig; // current record as last read or written
    bool m_dirty = false;
    std::map<int, QString> m_pendingMemo;
    mutable std::map<int, QString> m_memoCache;
    bool m_memoAhead = false; // during a scan: memos read in runs
    mutable QByteArray m_memoBuf;
    mutable qint64 m_memoBufOff = 0;

    std::vector<std::unique_ptr<NtxIndex>> m_indexes;
    int m_order = 0;
    qsizetype m_ipos = 0;

    bool m_appendHeld = false;
    bool m_appendPending = false; // the current record is not in the file yet
    // The blank record this server appended and has not yet written: a
    // write torn there leaves it half filled, as a crash before the write
    // leaves it blank, so it needs no log.
    int m_blankAppended = 0;

    std::set<int> m_locks;
    bool m_flocked = false;
};

} // namespace pv::dbf
