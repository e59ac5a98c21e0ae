#pragma once
// Row and seat expansion of a seating block: the row labels and seat numbers
// of a block's tickets, and the checks of single row labels.
//
// Letter rows run "A".."Z", "AA".."ZZ", "AAA".."ZZZ" (one letter repeated);
// "I", "II" and "III" are rows only with the I permission. Number rows run
// "1".."999", seats "1".."9999". An end is trimmed of blanks and must then
// equal a label exactly (case counts, no leading zeros).
#include <QString>
#include <QStringList>

namespace pv::seating {

// Every row label between the two ends, both included, ascending whatever
// the order of the ends; empty when the ends are not two labels of one kind.
QStringList GETROWS(const QString &first, const QString &last, bool useRowI = false);

// Seat numbers between the two ends, both included, ascending. Mode "O" odd,
// "E" even; any other text (including "B" and lower case) means all seats.
QStringList GETSEATS(const QString &first, const QString &last,
                     const QString &mode = QStringLiteral("A"));

bool ISVALIDALPHAROW(const QString &row, bool useRowI = false);
bool ISVALIDNUMROW(const QString &row);

// The place of a label in its sequence, counted from 1; 0 when it is none.
int alphaRowPosition(const QString &row, bool useRowI);
int numberPosition(const QString &text, int highest);

} // namespace pv::seating
