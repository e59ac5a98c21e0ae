/*
 * Turns the constant FieldRow lists of the table classes into descriptions at run time. fieldSpec
 * builds one FIELDSPEC with its caption and help context, fieldDescList wraps one per row for
 * FIELDDESC, and fieldDefs gives the bare column definitions used to create a file.
 */
#include "tables/fieldspec.h"

namespace pv::tables {

QString fieldCaption(const QString &name)
{
    if (name.isEmpty())
        return name;
    // Only the first character is raised and the rest are lowered, so "X10UP" becomes "X10up".
    return name.left(1).toUpper() + name.mid(1).toLower();
}

FIELDSPEC fieldSpec(const FieldRow &row, const QString &helpPrefix)
{
    const QString name = QString::fromLatin1(row.name);
    FIELDSPEC spec;
    spec.label = HYPERLABEL{name, fieldCaption(name), QString(), helpPrefix + name};
    spec.type = row.type;
    spec.width = row.width;
    spec.decimals = row.decimals;
    return spec;
}

std::vector<FieldDescEntry> fieldDescList(std::span<const FieldRow> rows, const QString &helpPrefix)
{
    std::vector<FieldDescEntry> list;
    list.reserve(rows.size());
    for (const FieldRow &row : rows) {
        const QString name = QString::fromLatin1(row.name);
        // The symbol and the name are both the column name, and the spec's picture stays empty.
        list.push_back(FieldDescEntry{name, name, fieldSpec(row, helpPrefix)});
    }
    return list;
}

std::vector<pv::dbf::FieldDef> fieldDefs(std::span<const FieldRow> rows)
{
    std::vector<pv::dbf::FieldDef> defs;
    defs.reserve(rows.size());
    for (const FieldRow &row : rows)
        defs.push_back(pv::dbf::FieldDef{QString::fromLatin1(row.name), row.type, row.width, row.decimals});
    return defs;
}

} // namespace pv::tables
