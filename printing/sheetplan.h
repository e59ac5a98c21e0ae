#pragma once
// Which number goes to which position of which sheet. Any sheet can be asked
// for directly, so a print pass never replays the sheets before it.
#include <QString>
#include <QStringList>

#include <vector>

namespace pv::printing {

enum class Numbering { Consecutive, Booklet };

// One {number, page} pair of the booklet recalculation map.
struct MapEntry
{
    qint64 number = 0;
    int page = 0;
    bool operator==(const MapEntry &) const = default;
};
using NumberMap = std::vector<MapEntry>;

// A ticket to print: its position (1-based), its number and the start
// number text the number renderer reads for its leading zeros.
struct PlannedTicket
{
    int position = 0;
    qint64 number = 0;
    QString typedStart;
    bool operator==(const PlannedTicket &) const = default;
};

// Sheets first..last (1-based) that go out as one spooler job.
struct SpoolJob
{
    int firstSheet = 0;
    int lastSheet = 0;
};

class SheetPlan
{
public:
    SheetPlan() = default;

    // quantity tickets numbered from the typed start, consecutively or for
    // booklets. The booklet stride divides by the positions actually
    // printed, so every number lands exactly once whatever NSUB says.
    static SheetPlan numbered(int positionsPerSheet, qint64 quantity, const QString &typedStart,
                              Numbering numbering);

    // Booklet recalculation: positionsToPrint positions of the map from the
    // 1-based firstIndex on; numbers at or past start + quantity stay blank.
    static SheetPlan fromMap(int positionsPerSheet, const NumberMap &map, qint64 firstIndex,
                             qint64 positionsToPrint, qint64 quantity, const QString &typedStart);

    // One ticket per list entry, each with as many digits as its entry has
    // characters.
    static SheetPlan fromList(int positionsPerSheet, const QStringList &entries);

    int positionsPerSheet() const { return m_positions; }
    int sheetCount() const { return m_sheets; }
    // Tickets of sheet 1..sheetCount(); blank positions are left out.
    std::vector<PlannedTicket> sheet(int sheetNumber) const;

    // Without spooling every sheet is a job of its own; with it the whole
    // plan is one job.
    std::vector<SpoolJob> spoolJobs(bool spooled) const;

private:
    enum class Source { Numbers, Map, List };
    Source m_source = Source::Numbers;
    int m_positions = 1;
    int m_sheets = 0;
    qint64 m_slots = 0;      // positions that count (map and list)
    qint64 m_quantity = 0;
    qint64 m_startValue = 0;
    QString m_typedStart;
    Numbering m_numbering = Numbering::Consecutive;
    qint64 m_firstIndex = 1;
    NumberMap m_map;
    QStringList m_list;
};

// "1" left-filled with zeros to the entry's length: the start text that
// makes a listed number print with as many digits as were typed.
QString listStartPattern(const QString &entry);

} // namespace pv::printing
