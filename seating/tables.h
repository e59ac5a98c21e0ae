#pragma once
// The seating table "SEATING.DBF" (one seating block per record) and the seat
// list "SEATLIST.DBF" (one record per ticket of the current theater job).
// Both open exclusively unless told otherwise, in natural order, with no index.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "platform/dbf/dbserver.h"

namespace pv::seating {

// One column: its field description as data.
struct FieldDesc
{
    const char *name;
    const char *caption;
    const char *helpContext;
    char type;
    int width;
    int decimals;
};

struct HyperLabel
{
    QString name;
    QString caption;
    QString description;
    QString helpContext;
};

// The optional arguments of an open, in the order callers pass them.
struct OpenArgs
{
    std::optional<QString> file;
    std::optional<bool> shared;
    std::optional<bool> readOnly;
    std::optional<QString> driver;
};

// What a table class needs to know of its file.
struct TableKind
{
    const char *fileName;
    HyperLabel label;
    const std::vector<FieldDesc> &fields;
};

// Where and how an open lands, worked out before the file is touched.
struct ResolvedOpen
{
    QString dbfPath; // folder with trailing separator, empty: the data folder
    QString name;
    bool shared = false;
    bool readOnly = false;
    QString driver;
    QString fullName() const { return dbfPath + name; }
};
ResolvedOpen resolveOpen(const char *defaultName, const OpenArgs &args);

// The common part of the two classes: open rules and field binding.
class SeatingServer : public pv::dbf::DBSERVER
{
public:
    // A new list on every call, one entry per field in file order.
    std::vector<FieldDesc> FIELDDESC() const { return m_kind.fields; }
    QStringList INDEXLIST() const { return {}; }
    const HyperLabel &hyperLabel() const { return m_kind.label; }
    QString CDBFPATH() const { return m_open.dbfPath; }
    QString CNAME() const { return m_open.name; }
    // Fields bound at the open; empty after a failed open.
    int boundFieldCount() const { return int(m_positions.size()); }

protected:
    SeatingServer(const TableKind &kind, const ResolvedOpen &open);
    QVariant get(int field) const;
    bool put(int field, const QVariant &value);

private:
    TableKind m_kind;
    ResolvedOpen m_open;
    std::vector<int> m_positions; // file position of each FIELDDESC entry
};

// A seating block as the seat-list builder reads it.
struct SeatingBlock
{
    QString section;
    QString firstRow;
    QString lastRow;
    int firstSeat = 0;
    int lastSeat = 0;
    QString oddEvenAll;
    bool useRowI = false;
};

class SEATING : public SeatingServer
{
public:
    explicit SEATING(const OpenArgs &args = {});
    static const std::vector<FieldDesc> &fieldDescs();
    static std::vector<pv::dbf::FieldDef> structure();
    // Makes an empty seating table.
    static bool CREATETABLE(const pv::dbf::FILESPEC &file, bool overwrite = false);

    QString THEATER() const;
    QString SECTION() const;
    QString FIRSTROW() const;
    QString LASTROW() const;
    int FIRSTSEAT() const;
    int LASTSEAT() const;
    QString ODDEVENALL() const;
    bool USEROWI() const;
    bool setTHEATER(const QString &v);
    bool setSECTION(const QString &v);
    bool setFIRSTROW(const QString &v);
    bool setLASTROW(const QString &v);
    bool setFIRSTSEAT(int v);
    bool setLASTSEAT(int v);
    bool setODDEVENALL(const QString &v);
    bool setUSEROWI(bool v);

    // The current record as the seat-list builder reads it.
    SeatingBlock block() const;
};

class SEATLIST : public SeatingServer
{
public:
    explicit SEATLIST(const OpenArgs &args = {});
    static const std::vector<FieldDesc> &fieldDescs();
    static std::vector<pv::dbf::FieldDef> structure();
    static bool CREATETABLE(const pv::dbf::FILESPEC &file, bool overwrite = false);

    QString SECTION() const;
    QString ROW() const;
    QString SEAT() const;
    bool setSECTION(const QString &v);
    bool setROW(const QString &v);
    bool setSEAT(const QString &v);
};

// Empties the open seat list and writes one record per row and seat of the
// blocks, in block order, rows outer and seats inner. Returns the number of
// records written, or -1 when the list could not be written.
int fillSeatList(SEATLIST &list, const std::vector<SeatingBlock> &blocks);

} // namespace pv::seating
