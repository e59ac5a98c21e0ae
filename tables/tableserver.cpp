/*
 * Opens a table file through the DBSERVER base and binds the described fields to its columns by
 * name. It also sets the listed indexes and the starting order. applyModeArgs first merges the
 * optional creation arguments into an OpenPlan, and the constructor opens the file from that plan.
 * The QVariant type checks treat an argument of the wrong type as absent. fieldAt and putAt then
 * reach a field only through the column bound at the open.
 */
#include "tables/tableserver.h"

#include <QStringList>

namespace pv::tables {

bool isLogical(const QVariant &v)
{
    return v.typeId() == QMetaType::Bool;
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

bool isTextOrList(const QVariant &v)
{
    return isText(v) || v.typeId() == QMetaType::QStringList;
}

void applyModeArgs(OpenPlan &plan, const OpenArgs &args)
{
    // A logical shared argument always wins. Without one, a plan that has no logical sharedMode
    // yet takes the opposite of SetExclusive(), and a plan that already has one keeps it.
    if (isLogical(args.shared))
        plan.sharedMode = args.shared.toBool();
    else if (!isLogical(plan.sharedMode))
        plan.sharedMode = !pv::dbf::SetExclusive();
    if (isLogical(args.readOnly))
        plan.readOnly = args.readOnly.toBool();
    if (isTextOrList(args.driver))
        plan.xdriver = args.driver;
}

QString driverName(const QVariant &xdriver)
{
    if (xdriver.typeId() == QMetaType::QStringList) {
        const QStringList list = xdriver.toStringList();
        // An empty list falls back to "DBFNTX", so {"A", "B"} gives "A" and {} gives "DBFNTX".
        return list.isEmpty() ? QStringLiteral("DBFNTX") : list.first();
    }
    return xdriver.toString();
}

TableServer::TableServer(const OpenPlan &plan, const HYPERLABEL &label, std::vector<FieldDescEntry> desc,
                         const std::vector<IndexEntry> &indexes, IndexRules rules)
    : DBSERVER(plan.file, plan.sharedMode.toBool(), plan.readOnly, driverName(plan.xdriver)),
      m_plan(plan),
      m_label(label)
{
    // A non-empty STATUS means the open failed. The early return leaves m_fields empty and sets no
    // index, no order and no position.
    if (!STATUS().isEmpty())
        return;

    // Columns are found by name, so they may stand in any order in the file.
    m_fields.reserve(desc.size());
    for (FieldDescEntry &entry : desc)
        m_fields.push_back(DATAFIELD{entry.symbol, std::move(entry.spec), FIELDPOS(entry.name)});

    bool defaultFile = m_plan.defaultFile;
    for (const IndexEntry &entry : indexes) {
        QString folder = m_plan.cdbfpath;
        // An entry's own folder replaces cdbfpath only under Formats rules or while defaultFile
        // holds. Otherwise the index is looked for in cdbfpath.
        if (!entry.folder.isEmpty() && (rules == IndexRules::Formats || defaultFile))
            folder = entry.folder;
        const pv::dbf::FILESPEC index(folder + entry.file);
        // An index file that cannot be found is skipped, and defaultFile keeps its value.
        if (!index.FIND())
            continue;
        const bool set = SETINDEX(index);
        // Under Layouts rules each SETINDEX result becomes defaultFile. A failed set therefore
        // sends the later entries to cdbfpath and also blocks the order below.
        if (rules == IndexRules::Layouts)
            defaultFile = set;
    }
    // A norder of 0 or less keeps the engine's default order.
    if (m_plan.norder > 0 && (rules == IndexRules::Formats || defaultFile))
        SETORDER(m_plan.norder);
    GOTOP();
}

int TableServer::boundCount() const
{
    int n = 0;
    for (const DATAFIELD &f : m_fields)
        n += f.column > 0 ? 1 : 0;
    return n;
}

QVariant TableServer::fieldAt(int index) const
{
    // An index outside m_fields, or a field whose column was not found, yields an invalid QVariant
    // instead of a read.
    if (index < 0 || index >= int(m_fields.size()) || m_fields[size_t(index)].column <= 0)
        return {};
    return FIELDGET(m_fields[size_t(index)].column);
}

QVariant TableServer::putAt(int index, const QVariant &value)
{
    if (index < 0 || index >= int(m_fields.size()) || m_fields[size_t(index)].column <= 0)
        return {};
    return FIELDPUT(m_fields[size_t(index)].column, value);
}

} // namespace pv::tables
