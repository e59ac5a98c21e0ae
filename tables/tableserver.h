#pragma once
// What the program's table classes share: where and how the file is opened,
// the creation arguments, and the binding of the described fields by name.
#include <QString>
#include <QVariant>

#include <vector>

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filespec.h"
#include "tables/fieldspec.h"

// A read accessor NAME() and an assign accessor NAME(value) per column.
#define PV_TABLE_ACCESSORS(NAME, TYPE, WIDTH, DECIMALS) \
    QVariant NAME() const { return fieldAt(int(Col::NAME)); } \
    QVariant NAME(const QVariant &value) { return putAt(int(Col::NAME), value); }
#define PV_TABLE_ENUM(NAME, TYPE, WIDTH, DECIMALS) NAME,

namespace pv::tables {

// The optional creation arguments: a file name (text), a shared flag and a
// read-only flag (logical) and a driver (text or list of texts). An argument
// of another type counts as absent, so QVariant() or e.g. a number is ignored.
struct OpenArgs
{
    QVariant file;
    QVariant shared;
    QVariant readOnly;
    QVariant driver;
};

// An index to set after the open: file name and its own folder (may be empty).
struct IndexEntry
{
    QString file;
    QString folder;
};

// The instance variables as they stand when the engine opens the file.
struct OpenPlan
{
    QString cdbfpath;
    QString cname;
    QVariant xdriver = QStringLiteral("DBFNTX");
    bool readOnly = false;
    QVariant sharedMode; // logical, or unset
    int norder = 0;
    pv::dbf::FILESPEC file;
    bool defaultFile = false;
};

bool isLogical(const QVariant &v);
bool isText(const QVariant &v);
bool isTextOrList(const QVariant &v);

// Steps common to every table class: shared, read-only and driver arguments.
void applyModeArgs(OpenPlan &plan, const OpenArgs &args);

// The driver name handed to the engine (the first of a list).
QString driverName(const QVariant &xdriver);

class TableServer : public pv::dbf::DBSERVER
{
public:
    QString CDBFPATH() const { return m_plan.cdbfpath; }
    QString CNAME() const { return m_plan.cname; }
    QVariant XDRIVER() const { return m_plan.xdriver; }
    bool LREADONLYMODE() const { return m_plan.readOnly; }
    QVariant LSHAREDMODE() const { return m_plan.sharedMode; }
    int NORDER() const { return m_plan.norder; }

    const HYPERLABEL &hyperLabel() const { return m_label; }
    // The described fields with the columns they were bound to (empty when
    // the open failed).
    const std::vector<DATAFIELD> &dataFields() const { return m_fields; }
    int boundCount() const;

protected:
    enum class IndexRules { Layouts, Formats };
    TableServer(const OpenPlan &plan, const HYPERLABEL &label, std::vector<FieldDescEntry> desc,
                const std::vector<IndexEntry> &indexes, IndexRules rules);

    // Field access through the column bound at the open; a described field
    // whose column is missing reads NIL and refuses writes.
    QVariant fieldAt(int index) const;
    QVariant putAt(int index, const QVariant &value);

private:
    OpenPlan m_plan;
    HYPERLABEL m_label;
    std::vector<DATAFIELD> m_fields;
};

} // namespace pv::tables
