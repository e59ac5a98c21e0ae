/*
 * Describes the two table layouts as static field lists and defines the classes that open them.
 * resolveOpen turns the optional open arguments into a folder, a name and flags. SeatingServer
 * opens the file through DBSERVER and looks up each described field's position once, so the
 * accessors go by enum index. SEATING and SEATLIST differ only in their TableKind and typed
 * accessors. fillSeatList expands blocks into seat-list records.
 */
#include "seating/tables.h"

#include "seating/expansion.h"

namespace pv::seating {

namespace {

// The enum order must match the order of kSeatingFields, because each value indexes m_positions.
enum SeatingField { F_THEATER, F_SECTION, F_FIRSTROW, F_LASTROW, F_FIRSTSEAT, F_LASTSEAT, F_ODDEVENALL, F_USEROWI };
// The order must match kSeatListFields.
enum SeatListField { L_SECTION, L_ROW, L_SEAT };

// Each entry gives name, caption, help context, type letter, width and decimals. A width of 4 on
// the numeric seat ends limits them to 9999.
const std::vector<FieldDesc> kSeatingFields = {
    {"THEATER", "Theater", "Seating_THEATER", 'C', 25, 0},
    {"SECTION", "Section", "Seating_SECTION", 'C', 25, 0},
    {"FIRSTROW", "Firstrow", "Seating_FIRSTROW", 'C', 3, 0},
    {"LASTROW", "Lastrow", "Seating_LASTROW", 'C', 3, 0},
    {"FIRSTSEAT", "Firstseat", "Seating_FIRSTSEAT", 'N', 4, 0},
    {"LASTSEAT", "Lastseat", "Seating_LASTSEAT", 'N', 4, 0},
    {"ODDEVENALL", "Oddevenall", "Seating_ODDEVENALL", 'C', 1, 0},
    {"USEROWI", "Userowi", "Seating_USEROWI", 'L', 1, 0},
};

const std::vector<FieldDesc> kSeatListFields = {
    {"SECTION", "Section", "SEATLIST_SECTION", 'C', 25, 0},
    {"ROW", "Row", "SEATLIST_ROW", 'C', 3, 0},
    {"SEAT", "Seat", "SEATLIST_SEAT", 'C', 4, 0},
};

// TableKind keeps a reference to its field list, so the lists are defined above the kinds and live
// as long as the program.
const TableKind kSeating{"SEATING.DBF", {"SEATING", "Seating", {}, "Seating"}, kSeatingFields};
const TableKind kSeatList{"SEATLIST.DBF", {"SEATLIST", "SEATLIST", {}, "SEATLIST"}, kSeatListFields};

std::vector<pv::dbf::FieldDef> toStructure(const std::vector<FieldDesc> &descs)
{
    std::vector<pv::dbf::FieldDef> out;
    out.reserve(descs.size());
    for (const FieldDesc &d : descs)
        out.push_back({QString::fromLatin1(d.name), d.type, d.width, d.decimals});
    return out;
}

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

} // namespace

// Without arguments, an open is exclusive, read-write, uses "DBFNTX" and keeps the default name in
// the default folder.
ResolvedOpen resolveOpen(const char *defaultName, const OpenArgs &args)
{
    ResolvedOpen r;
    r.name = QString::fromLatin1(defaultName);
    r.shared = args.shared.value_or(false);
    r.readOnly = args.readOnly.value_or(false);
    r.driver = args.driver.value_or(QStringLiteral("DBFNTX"));
    if (args.file) {
        // A given file takes the folder and name it names; what it leaves out
        // stays the default.
        const QString &f = *args.file;
        qsizetype cut = f.size();
        // The scan walks back to the last '/' or '\'. "pv/list.dbf" gives folder "pv/" and name
        // "list.dbf"; "pv/" keeps the default name; "list.dbf" keeps the default folder.
        while (cut > 0 && !isSeparator(f.at(cut - 1)))
            --cut;
        r.dbfPath = f.left(cut);
        if (cut < f.size())
            r.name = f.mid(cut);
    }
    return r;
}

SeatingServer::SeatingServer(const TableKind &kind, const ResolvedOpen &open)
    : DBSERVER(pv::dbf::FILESPEC(open.fullName()), open.shared, open.readOnly, open.driver),
      m_kind(kind), m_open(open)
{
    // After a failed open m_positions stays empty, so every get returns an empty value and every
    // put returns false.
    if (!STATUS().isEmpty())
        return;
    m_positions.reserve(m_kind.fields.size());
    for (const FieldDesc &d : m_kind.fields)
        m_positions.push_back(FIELDPOS(QString::fromLatin1(d.name)));
    GOTOP();
}

QVariant SeatingServer::get(int field) const
{
    if (field >= int(m_positions.size()) || m_positions[field] == 0)
        return {};
    return FIELDGET(m_positions[field]);
}

bool SeatingServer::put(int field, const QVariant &value)
{
    if (field >= int(m_positions.size()) || m_positions[field] == 0)
        return false;
    // Success is judged by whether FIELDPUT returns a valid value.
    return FIELDPUT(m_positions[field], value).isValid();
}

SEATING::SEATING(const OpenArgs &args) : SeatingServer(kSeating, resolveOpen(kSeating.fileName, args)) {}
const std::vector<FieldDesc> &SEATING::fieldDescs() { return kSeatingFields; }
std::vector<pv::dbf::FieldDef> SEATING::structure() { return toStructure(kSeatingFields); }
bool SEATING::CREATETABLE(const pv::dbf::FILESPEC &file, bool overwrite)
{
    return DBSERVER::CREATE(file, structure(), overwrite);
}

QString SEATING::THEATER() const { return get(F_THEATER).toString(); }
QString SEATING::SECTION() const { return get(F_SECTION).toString(); }
QString SEATING::FIRSTROW() const { return get(F_FIRSTROW).toString(); }
QString SEATING::LASTROW() const { return get(F_LASTROW).toString(); }
// Numeric fields come back as double and are rounded to the nearest int.
int SEATING::FIRSTSEAT() const { return qRound(get(F_FIRSTSEAT).toDouble()); }
int SEATING::LASTSEAT() const { return qRound(get(F_LASTSEAT).toDouble()); }
QString SEATING::ODDEVENALL() const { return get(F_ODDEVENALL).toString(); }
bool SEATING::USEROWI() const { return get(F_USEROWI).toBool(); }
bool SEATING::setTHEATER(const QString &v) { return put(F_THEATER, v); }
bool SEATING::setSECTION(const QString &v) { return put(F_SECTION, v); }
bool SEATING::setFIRSTROW(const QString &v) { return put(F_FIRSTROW, v); }
bool SEATING::setLASTROW(const QString &v) { return put(F_LASTROW, v); }
bool SEATING::setFIRSTSEAT(int v) { return put(F_FIRSTSEAT, double(v)); }
bool SEATING::setLASTSEAT(int v) { return put(F_LASTSEAT, double(v)); }
bool SEATING::setODDEVENALL(const QString &v) { return put(F_ODDEVENALL, v); }
bool SEATING::setUSEROWI(bool v) { return put(F_USEROWI, v); }

SeatingBlock SEATING::block() const
{
    return {SECTION(), FIRSTROW(), LASTROW(), FIRSTSEAT(), LASTSEAT(), ODDEVENALL(), USEROWI()};
}

SEATLIST::SEATLIST(const OpenArgs &args) : SeatingServer(kSeatList, resolveOpen(kSeatList.fileName, args)) {}
const std::vector<FieldDesc> &SEATLIST::fieldDescs() { return kSeatListFields; }
std::vector<pv::dbf::FieldDef> SEATLIST::structure() { return toStructure(kSeatListFields); }
bool SEATLIST::CREATETABLE(const pv::dbf::FILESPEC &file, bool overwrite)
{
    return DBSERVER::CREATE(file, structure(), overwrite);
}

QString SEATLIST::SECTION() const { return get(L_SECTION).toString(); }
QString SEATLIST::ROW() const { return get(L_ROW).toString(); }
QString SEATLIST::SEAT() const { return get(L_SEAT).toString(); }
bool SEATLIST::setSECTION(const QString &v) { return put(L_SECTION, v); }
bool SEATLIST::setROW(const QString &v) { return put(L_ROW, v); }
bool SEATLIST::setSEAT(const QString &v) { return put(L_SEAT, v); }

int fillSeatList(SEATLIST &list, const std::vector<SeatingBlock> &blocks)
{
    // A list that is not open, or that cannot be emptied, returns -1 before any record is written.
    if (!list.STATUS().isEmpty() || !list.ZAP())
        return -1;
    int written = 0;
    for (const SeatingBlock &b : blocks) {
        const QStringList rows = GETROWS(b.firstRow, b.lastRow, b.useRowI);
        // A block with no rows writes nothing and is not committed.
        if (rows.isEmpty())
            continue;
        // Seat ends arrive as texts, as the expansion reads them.
        const QStringList seats = GETSEATS(QString::number(b.firstSeat), QString::number(b.lastSeat),
                                           b.oddEvenAll.trimmed());
        for (const QString &row : rows) {
            for (const QString &seat : seats) {
                // The first failed append or field write returns -1 at once; earlier blocks have
                // already been through COMMIT.
                if (!list.APPEND() || !list.setSECTION(b.section) || !list.setROW(row) || !list.setSEAT(seat))
                    return -1;
                ++written;
            }
        }
        // One commit per block, after all of its records.
        if (!list.COMMIT())
            return -1;
    }
    return written;
}

} // namespace pv::seating
