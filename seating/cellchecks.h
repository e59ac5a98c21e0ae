#pragma once
// The checks of the theater setup grid when a cell edit ends: the two row
// ends, the odd/even/all letter, and whether the seat numbers and names are
// values their fields can hold. A refused value never reaches the table;
// row ends of different kinds are kept with a warning, since such a block
// yields no tickets.
#include <QString>

namespace pv::seating {

enum class CellVerdict { Accept, Warn, Refuse };

struct CellCheck
{
    CellVerdict verdict = CellVerdict::Accept;
    QString caption; // of the warning box, when there is one
    QString text;
};

// column: the field name of the edited cell; typed: the editor's text;
// useRowI: the row's "Use Row 'i'"; otherEnd: the stored value of the other
// row end (for the row columns).
CellCheck checkSeatingCell(const QString &column, const QString &typed, bool useRowI, const QString &otherEnd);

} // namespace pv::seating
