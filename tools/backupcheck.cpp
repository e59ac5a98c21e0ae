/*
 * Decides whether the table at path may replace the user's copy, returning the first fault found
 * or an empty string. layoutOf builds the expected fields from each kind's own table definitions.
 * tableFault then checks, in order: that the engine opened the file, that every required field
 * exists, that each expected field present has a compatible type, and finally that the whole file
 * reads.
 */
#include "tools/backupcheck.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filespec.h"
#include "seating/tables.h"
#include "tables/formats.h"
#include "tables/layouts.h"

#include <QFileInfo>

#include <vector>

namespace pv::tools {

namespace {

struct Expected
{
    QString name;
    char type;
};

// Wording for the field type in fault messages; a letter outside the five listed is shown as "of
// type" plus the letter itself.
QString typeName(char type)
{
    switch (type) {
    case 'C': return QStringLiteral("text");
    case 'N':
    case 'F': return QStringLiteral("a number");
    case 'L': return QStringLiteral("a logical value");
    case 'D': return QStringLiteral("a date");
    case 'M': return QStringLiteral("a memo");
    }
    return QStringLiteral("of type %1").arg(QLatin1Char(type));
}

// The fields the program reads of each kind, and those it cannot do without.
struct Layout
{
    QString what;
    std::vector<Expected> fields;
    QStringList required;
    qint64 memoLimit = 0;
};

// Only the layout kind sets a memo limit; the other kinds keep 0, so tableFault skips setMemoLimit
// for them.
Layout layoutOf(TableKind kind)
{
    Layout l;
    switch (kind) {
    case TableKind::Layouts:
        l.what = QStringLiteral("a layout table");
        for (const tables::FieldRow &r : tables::LAYOUTS::fieldRows())
            l.fields.push_back({QString::fromLatin1(r.name), r.type});
        l.required = {QStringLiteral("LODE"), QStringLiteral("FOID")};
        l.memoLimit = tables::LAYOUTS::kMemoLimit;
        break;
    case TableKind::Formats:
        l.what = QStringLiteral("a stock-format table");
        for (const tables::FieldRow &r : tables::FORMATS::fieldRows())
            l.fields.push_back({QString::fromLatin1(r.name), r.type});
        l.required = {QStringLiteral("FOID")};
        break;
    case TableKind::Seating:
        l.what = QStringLiteral("a seating table");
        for (const dbf::FieldDef &d : seating::SEATING::structure())
            l.fields.push_back({d.name, d.type});
        l.required = {QStringLiteral("THEATER"), QStringLiteral("SECTION"), QStringLiteral("FIRSTROW"),
                      QStringLiteral("LASTROW"), QStringLiteral("FIRSTSEAT"), QStringLiteral("LASTSEAT"),
                      QStringLiteral("ODDEVENALL")};
        break;
    }
    return l;
}

// 'N' and 'F' count as one type, so a number field stored as 'F' passes where 'N' is expected, and
// the reverse.
bool sameType(char a, char b)
{
    auto number = [](char t) { return t == 'N' || t == 'F'; };
    return a == b || (number(a) && number(b));
}

} // namespace

QString tableFault(const QString &path, TableKind kind)
{
    const Layout layout = layoutOf(kind);
    const QString name = QFileInfo(path).fileName();
    dbf::DBSERVER t(dbf::FILESPEC(path), true, true);
    // The engine names files by their full path; the user knows the names.
    auto local = [&](QString why) {
        // For example, "/media/usb/layout.dbf is shorter than its record count" becomes
        // "layout.dbf is shorter than its record count"; only the table's own folder prefix is
        // removed.
        why.replace(QFileInfo(t.fullPath()).absolutePath() + QLatin1Char('/'), QString());
        return why;
    };
    if (!t.STATUS().isEmpty())
        return local(t.STATUS());
    // FIELDPOS returns 0 for an absent field, so a missing required field is reported before any
    // type mismatch.
    for (const QString &field : layout.required)
        if (t.FIELDPOS(field) == 0)
            return QStringLiteral("%1 is not %2: it has no field %3").arg(name, layout.what, field);
    for (const Expected &e : layout.fields) {
        const int pos = t.FIELDPOS(e.name);
        // An expected field the table lacks is passed over unless it is required; only a present
        // field of the wrong type is a fault.
        if (pos > 0 && !sameType(t.fieldDef(pos).type, e.type))
            return QStringLiteral("%1 is not %2: its field %3 is not %4")
                .arg(name, layout.what, e.name, typeName(e.type));
    }
    if (layout.memoLimit > 0)
        t.setMemoLimit(layout.memoLimit);
    // The whole-file read runs only once the fields pass, and the table is closed before its
    // message is returned.
    const QString fault = t.checkWhole();
    t.CLOSE();
    return local(fault);
}

} // namespace pv::tools
