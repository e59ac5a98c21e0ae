/*
 * Judges one finished edit of the theater setup grid and returns a verdict, with the caption and
 * text of any warning box. Row ends must be letter or number labels as the expansion checks define
 * them. A row end is also compared with the stored other end, and mixed kinds only warn. The
 * odd/even/all cell must hold B, O or E, and seat numbers must fit four digits. Theater and
 * section names are refused when dbf::unstorable reports characters, and any other column is
 * accepted.
 */
#include "seating/cellchecks.h"

#include "platform/dbf/dbserver.h"
#include "seating/expansion.h"

namespace pv::seating {

namespace {

// Trailing whitespace of any kind goes here, but the row checks trim only spaces, so a trailing
// tab is accepted and a leading one is not.
QString trimmedRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

CellCheck restored(const char *caption)
{
    return {CellVerdict::Refuse, QString::fromLatin1(caption), QStringLiteral("Previous value will be restored.")};
}

CellCheck mixedKinds()
{
    return {CellVerdict::Warn, QStringLiteral("Warning"),
            QStringLiteral("Row values must be both alpha or both numeric or the section will be ignored.")};
}

// A seat number field holds four digits.
bool isSeatNumber(const QString &typed)
{
    const QString v = typed.trimmed();
    if (v.isEmpty())
        return false;
    for (const QChar c : v)
        if (c < u'0' || c > u'9')
            return false;
    // Leading zeros pass here, so "0012" is taken as 12; a run of digits too long for an int fails
    // toInt and is refused.
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n <= 9999;
}

} // namespace

CellCheck checkSeatingCell(const QString &column, const QString &typed, bool useRowI, const QString &otherEnd)
{
    const QString col = column.trimmed().toUpper();
    if (col == u"FIRSTROW" || col == u"LASTROW") {
        const QString v = trimmedRight(typed);
        const bool alpha = ISVALIDALPHAROW(v, useRowI);
        if (!alpha && !ISVALIDNUMROW(v))
            return restored("Invalid Row value");
        const QString other = trimmedRight(otherEnd);
        // An empty other end leaves the block half filled, so there is no kind to compare yet.
        if (other.trimmed().isEmpty())
            return {};
        // The other end is judged by the kind of the typed end: typed "B" with a stored "12"
        // checks 12 as a letter row, fails, and warns while keeping the value.
        const bool sameKind = alpha ? ISVALIDALPHAROW(other, useRowI) : ISVALIDNUMROW(other);
        return sameKind ? CellCheck{} : mixedKinds();
    }
    if (col == u"ODDEVENALL") {
        const QString v = typed.trimmed();
        if (v != u"B" && v != u"O" && v != u"E")
            return restored("Invalid value");
    }
    if ((col == u"FIRSTSEAT" || col == u"LASTSEAT") && !isSeatNumber(typed))
        return restored("Invalid value");
    if (col == u"THEATER" || col == u"SECTION") {
        QStringList chars = dbf::unstorable(typed);
        if (!chars.isEmpty()) {
            // A NUL is shown by name, since it would print as nothing in the message box.
            chars.replaceInStrings(QString(QChar(0)), QStringLiteral("NUL"));
            const QString bad = chars.join(u' ');
            CellCheck refused = restored("Invalid value");
            refused.text = QStringLiteral("The seating table cannot hold these characters: %1\n%2").arg(bad, refused.text);
            return refused;
        }
    }
    return {};
}

} // namespace pv::seating
