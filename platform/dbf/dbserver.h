#pragma once
// The table engine: dBASE III tables (.dbf) with dBASE III memo files (.dbt)
// and NTX index files, opened shared, exclusive or read-only, with record
// locks that hold between processes.
//
// Values: C and D fields read as QString padded to the field width, N as
// double, L as bool, M as QString (any length). An invalid QVariant is NIL.
// Text is Windows-1252 on disk and UTF-8 (QString) in memory.
//
// No operation throws. A failed open leaves STATUS() non-empty; every later
// call on that server fails quietly and touches no file.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "platform/dbf/filespec.h"

namespace pv::dbf {

struct FieldDef
{
    QString name;   // upper case, at most 10 characters
    char type = 'C'; // C, N, L, M or D
    int width = 0;
    int decimals = 0;
};

class DbTable; // engine internals

class DBSERVER
{
public:
    // Opens the table (and its .dbt when it has memo fields). The name is
    // resolved in the data folder without regard to case.
    DBSERVER(const FILESPEC &file, bool shared = true, bool readOnly = false,
             const QString &driver = QStringLiteral("DBFNTX"));
    virtual ~DBSERVER();
    DBSERVER(const DBSERVER &) = delete;
    DBSERVER &operator=(const DBSERVER &) = delete;

    // Creates a new empty table (and its memo file when a field is M).
    // Fails when the file exists and overwrite is false.
    static bool CREATE(const FILESPEC &file, const std::vector<FieldDef> &fields,
                       bool overwrite = false);

    // Empty while the server is usable; the reason of the last failure otherwise
    // (a failed open keeps it set).
    QString STATUS() const;
    bool isOpen() const;
    bool isReadOnly() const;
    bool isShared() const;
    QString fullPath() const;

    // Structure
    int FCOUNT() const;
    int FIELDPOS(const QString &name) const; // 1-based, 0 when absent
    QString FIELDNAME(int pos) const;
    FieldDef fieldDef(int pos) const;
    std::vector<FieldDef> fields() const;

    // Navigation; deleted records are hidden from all of it, and so are
    // records the filter rejects. With an order set, moves follow the order.
    bool GOTOP();
    bool GOBOTTOM();
    bool SKIP(int n = 1);
    bool GOTO(int recno);          // physical record number; may stand on a deleted one
    int RECNO() const;             // RECCOUNT()+1 at EOF
    int RECCOUNT() const;          // physical records, read from the file each time
    bool EOF_() const;
    bool BOF_() const;
    bool DELETED() const;
    // From the current record on, in the current order, makes current the
    // first record for which cond() is true; EOF when none is.
    bool LOCATE(const std::function<bool()> &cond);
    void SETFILTER(const std::function<bool()> &cond);
    void CLEARFILTER();

    // Field access on the current record. FIELDPUT cuts or pads text to the
    // width, right-aligns numbers with '.' as decimal point, and returns the
    // value stored (NIL when it failed: read-only, EOF, not a field).
    QVariant FIELDGET(const QString &name) const;
    QVariant FIELDGET(int pos) const;
    QVariant FIELDPUT(const QString &name, const QVariant &value);
    QVariant FIELDPUT(int pos, const QVariant &value);

    // Memos longer than this many bytes read as empty and count as damage;
    // MEMODAMAGE() explains the first one met since the table opened, and
    // damagedMemos() counts them all, so a reader can tell which of its
    // fields came back empty for damage.
    void setMemoLimit(qint64 bytes);
    QString MEMODAMAGE() const;
    int damagedMemos() const;
    // The memo fields of the current record whose text runs into blocks
    // where another memo of a live record starts (this record's or
    // another's), or starts where another does: damage that reads as text.
    // Each counts as a damaged memo and reads as empty from then on.
    QStringList overlappingMemos();
    // Reads the whole table: empty when every record is a record and every
    // memo of a live record lies in the memo file, ends within the limit and
    // owns its blocks; the first fault otherwise.
    QString checkWhole();

    // Editing. APPEND adds a blank record and makes it current.
    bool APPEND();
    // Holds off every other append until UNLOCKAPPEND, so that a look-up
    // and the append that depends on it are one step. Meanwhile APPEND's
    // record reaches the file whole at its COMMIT (or UNLOCKAPPEND) or not
    // at all; before that only this server sees it.
    bool LOCKAPPEND();
    bool UNLOCKAPPEND();
    bool DELETE();
    bool RECALL();
    // Writes pending changes and the header. Changes that a failed write
    // (here or at a move) could not write are dropped, never written later
    // by an unlock or the close: the user was told they failed.
    bool COMMIT();
    // Puts the current record back as it was last read or written: the
    // changes not yet written are dropped.
    void dropChanges();
    // Whether a write that failed may show all the same when the table is
    // next opened: the disk failed to take back what it had begun as well.
    // The server then writes nothing more; the next open settles the table
    // one way or the other.
    bool failedWriteMayShow() const;
    bool PACK();     // needs the file to itself
    bool ZAP();      // needs the file to itself
    // Puts the records of another table with the same fields and no memo in
    // place of this one's, all at once: the file is swapped while this
    // server keeps its hold, so no other copy opens it in between. Needs
    // the file to itself.
    bool replaceWith(const FILESPEC &source);
    bool CLOSE();    // writes, releases locks and ends the server
    // True once a write failed because a restore or a merge had put new
    // files in place of the open ones: the server writes nothing more, and
    // what it was to write belongs in a server opened anew, its record
    // found again there.
    bool replacedMeanwhile() const;

    // A durable table's writes reach the disk whole or not at all, a power
    // loss included: texts before the record that points at them, a record
    // rewritten in place logged first (and made whole at the next open when
    // a crash tore it), an append counted before its deletion mark is
    // lifted, and each COMMIT on the disk before it returns. A table opened
    // shared for writing is durable; a table held exclusively as the user's
    // own data asks for it, while copies being built and a job's scratch
    // tables skip the syncs it costs.
    void setDurable(bool durable);

    // Record locks, between processes and between servers of one process.
    bool RLOCK(int recno = 0); // 0: the current record
    bool UNLOCK(int recno = 0); // 0: all locks of this server
    bool FLOCK();

    // Indexes. A key expression joins fields with '+'; STR(field,width[,dec]),
    // UPPER(), TRIM() and DTOS() are understood. CREATEINDEX writes an NTX
    // file over all visible records and makes it the controlling order.
    bool CREATEINDEX(const FILESPEC &file, const QString &keyExpr, bool unique = false);
    bool SETINDEX(const FILESPEC &file); // adds an existing index and selects it
    bool SETORDER(int order);            // 0: file order
    int ORDER() const;
    void CLEARINDEX();                   // closes every index, file order

    // Copies the visible records, in the current order, to a new table with
    // the same fields (and memo file).
    bool COPYDB(const FILESPEC &target, bool overwrite = true);
    // Appends the visible records of another table, fields matched by name.
    bool APPENDDB(const FILESPEC &source);

private:
    std::unique_ptr<DbTable> d;
};

// How text reads back from a text field of the given width, untrimmed.
QString asStored(const QString &text, int width);
// The characters of text, each once and in order, that a text field cannot
// hold: those outside the tables' code page, NUL, and the end mark of a
// memo (U+001A), which would cut a memo short.
QStringList unstorable(const QString &text);
// Those characters named for a message ("\"Ł\", \"→\"", U+XXXX for one that
// does not print, the first dozen and how many more); empty when text can
// be stored whole.
QString unstorableNamed(const QString &text);

// For fault tests: called before each write the engine makes to a file;
// returning false fails that write as a full disk would. Empty: no hook.
// Returns the hook it replaces, as setFaultHook does.
std::function<bool()> setWriteHook(std::function<bool()> hook);
// For fault tests: asked before each write, sync and truncation the engine
// makes to a file, with which it is. NoSpace and IoError fail the call as a
// full or a failing disk would (a full disk does not stop an InPlace call: a
// write over bytes the file has, or a truncation); Torn ends the process at
// once, as a power loss would, after the first half of a write (before a
// sync). Empty: no hook.
enum class FileCall { Write, Sync, InPlace };
enum class WriteFault { None, NoSpace, IoError, Torn };
std::function<WriteFault(FileCall)> setFaultHook(std::function<WriteFault(FileCall)> hook);

// The run-wide exclusive setting; FALSE unless changed.
bool SetExclusive();
bool SetExclusive(bool exclusive);

} // namespace pv::dbf
