#include "seating/expansion.h"

namespace pv::seating {

namespace {

// Only blanks are trimmed: a tab or a newline keeps a text from being a label.
QString trimBlanks(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

int lettersPerRound(bool useRowI) { return useRowI ? 26 : 25; }

QString alphaLabel(int position, bool useRowI)
{
    const int n = lettersPerRound(useRowI);
    // Example without I: position 34 gives repeat 33/25+1 = 2 and index 33%25 = 8; that index is
    // at or past the skipped I, becomes 9, and yields "JJ".
    const int repeat = (position - 1) / n + 1;
    int index = (position - 1) % n; // place of the letter among the allowed ones
    if (!useRowI && index >= 'I' - 'A')
        ++index;
    return QString(repeat, QChar(QLatin1Char(char('A' + index))));
}

} // namespace

int alphaRowPosition(const QString &row, bool useRowI)
{
    const QString t = trimBlanks(row);
    if (t.isEmpty() || t.size() > 3)
        return 0;
    const QChar c = t.at(0);
    if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
        return 0;
    for (const QChar other : t)
        if (other != c)
            return 0;
    if (!useRowI && c == QLatin1Char('I'))
        return 0;
    int index = c.unicode() - 'A';
    if (!useRowI && c > QLatin1Char('I'))
        --index;
    return int(t.size() - 1) * lettersPerRound(useRowI) + index + 1;
}

int numberPosition(const QString &text, int highest)
{
    const QString t = trimBlanks(text);
    // Nine digits at most keep value*10 inside an int; a leading zero, and so "0" itself, is never
    // a label.
    if (t.isEmpty() || t.size() > 9 || t.at(0) == QLatin1Char('0'))
        return 0;
    int value = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + (c.unicode() - '0');
    }
    return value <= highest ? value : 0;
}

QStringList GETROWS(const QString &first, const QString &last, bool useRowI)
{
    QStringList rows;
    int a = alphaRowPosition(first, useRowI);
    int b = alphaRowPosition(last, useRowI);
    // Letter ends are tried first, and both ends are read as numbers only when one is not a letter
    // label, so a letter end paired with a number end yields an empty list.
    if (a && b) {
        if (a > b)
            std::swap(a, b);
        rows.reserve(b - a + 1);
        for (int p = a; p <= b; ++p)
            rows.append(alphaLabel(p, useRowI));
        return rows;
    }
    a = numberPosition(first, 999);
    b = numberPosition(last, 999);
    if (a && b) {
        if (a > b)
            std::swap(a, b);
        rows.reserve(b - a + 1);
        for (int p = a; p <= b; ++p)
            rows.append(QString::number(p));
    }
    return rows;
}

QStringList GETSEATS(const QString &first, const QString &last, const QString &mode)
{
    QStringList seats;
    int a = numberPosition(first, 9999);
    int b = numberPosition(last, 9999);
    if (!a || !b)
        return seats;
    if (a > b)
        std::swap(a, b);
    int step = 1;
    if (mode == QLatin1String("O") || mode == QLatin1String("E")) {
        const int wantRemainder = mode == QLatin1String("O") ? 1 : 0;
        // Example: "3" to "10" with "E" starts at 4 and gives 4, 6, 8, 10; "4" to "4" with "O"
        // moves a to 5, past b, and gives nothing.
        if (a % 2 != wantRemainder)
            ++a;
        step = 2;
    }
    seats.reserve((b - a) / step + 1);
    for (int p = a; p <= b; p += step)
        seats.append(QString::number(p));
    return seats;
}

bool ISVALIDALPHAROW(const QString &row, bool useRowI)
{
    return alphaRowPosition(row, useRowI) != 0;
}

bool ISVALIDNUMROW(const QString &row)
{
    return numberPosition(row, 999) != 0;
}

} // namespace pv::seating
