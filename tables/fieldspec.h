#pragma once
// Field descriptions of the program's own tables: one row of data per column
// ({name, type, width, decimals}) from which the label, caption and help
// context of every field follow.
#include <QString>

#include <span>
#include <vector>

#include "platform/dbf/dbserver.h"

namespace pv::tables {

// A symbol with its caption, description and help context.
struct HYPERLABEL
{
    QString symbol;
    QString caption;
    QString description;
    QString helpContext;
};

// How one column is described: its label, type letter, width and decimals.
struct FIELDSPEC
{
    HYPERLABEL label;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    QString picture; // display picture; empty for every field of our tables
};

// One column as written in a table class's field list.
struct FieldRow
{
    const char *name;
    char type;
    int width;
    int decimals;
};

// One entry of FIELDDESC: {symbol, name as text, description}.
struct FieldDescEntry
{
    QString symbol;
    QString name;
    FIELDSPEC spec;
};

// A described field bound to its column of the open file; column 0 when the
// file lacks it.
struct DATAFIELD
{
    QString symbol;
    FIELDSPEC spec;
    int column = 0;
};

// "LODE" -> "Lode", "OB12" -> "Ob12".
QString fieldCaption(const QString &name);

// The description of one row, with the help context prefix + name
// ("Layouts_OB7").
FIELDSPEC fieldSpec(const FieldRow &row, const QString &helpPrefix);

// A new description list, one new entry per row, in row order.
std::vector<FieldDescEntry> fieldDescList(std::span<const FieldRow> rows, const QString &helpPrefix);

// The rows as column definitions for creating a table.
std::vector<pv::dbf::FieldDef> fieldDefs(std::span<const FieldRow> rows);

} // namespace pv::tables
