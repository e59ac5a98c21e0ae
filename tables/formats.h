#pragma once
// The table class of the stock-format file "Formats.dbf": one record per
// stock format, 35 described columns bound by name. FSCL and FVER stand in
// the file too and are read by name (FIELDGET).
#include <QString>
#include <QVariant>

#include <span>
#include <vector>

#include "tables/tableserver.h"

// The described columns in FIELDDESC order: X(name, type, width, decimals).
#define PV_FORMATS_FIELDS(X) \
    X(FOID, 'C', 4, 0) \
    X(FODE, 'C', 40, 0) \
    X(FORI, 'C', 1, 0) \
    X(FSID, 'C', 1, 0) \
    X(FHIG, 'N', 6, 3) \
    X(FWID, 'N', 6, 3) \
    X(SUBH, 'N', 6, 3) \
    X(SUBW, 'N', 6, 3) \
    X(NSUB, 'N', 2, 0) \
    X(SCAL, 'N', 5, 2) \
    X(XDEV, 'N', 4, 0) \
    X(YDEV, 'N', 4, 0) \
    X(SDEV, 'N', 4, 0) \
    X(X1UP, 'N', 6, 3) \
    X(Y1UP, 'N', 6, 3) \
    X(X2UP, 'N', 6, 3) \
    X(Y2UP, 'N', 6, 3) \
    X(X3UP, 'N', 6, 3) \
    X(Y3UP, 'N', 6, 3) \
    X(X4UP, 'N', 6, 3) \
    X(Y4UP, 'N', 6, 3) \
    X(X5UP, 'N', 6, 3) \
    X(Y5UP, 'N', 6, 3) \
    X(X6UP, 'N', 6, 3) \
    X(Y6UP, 'N', 6, 3) \
    X(X7UP, 'N', 6, 3) \
    X(Y7UP, 'N', 6, 3) \
    X(X8UP, 'N', 6, 3) \
    X(Y8UP, 'N', 6, 3) \
    X(X9UP, 'N', 6, 3) \
    X(Y9UP, 'N', 6, 3) \
    X(X10UP, 'N', 6, 3) \
    X(Y10UP, 'N', 6, 3) \
    X(SHIG, 'N', 5, 0) \
    X(SWID, 'N', 5, 0)

namespace pv::tables {

// The three print adjustments a designer keeps for its stock format: the
// designer's UPFORMAT passes APRINTS[28] (horizontal), [29] (vertical) and
// [30] (scale).
struct PrintAdjustments
{
    int horizontal = 0; // 1/32 inch, -64 to 64
    int vertical = 0;   // 1/32 inch, -64 to 64
    int scale = 0;      // percent, -20 to 20
};

class FORMATS : public TableServer
{
public:
    enum class Col { PV_FORMATS_FIELDS(PV_TABLE_ENUM) Count };

    // With no arguments: "Formats.dbf" of the data folder, shared unless the
    // run-wide exclusive setting is on. A given name is opened unchanged.
    explicit FORMATS(const QVariant &file = {}, const QVariant &shared = {},
                     const QVariant &readOnly = {}, const QVariant &driver = {});

    static std::span<const FieldRow> fieldRows();
    static std::vector<FieldDescEntry> FIELDDESC();
    static std::vector<IndexEntry> INDEXLIST() { return {}; }

    PV_FORMATS_FIELDS(PV_TABLE_ACCESSORS)

    // Position of ticket n (1 to 10) on the sheet, inches: X<n>UP and Y<n>UP.
    QVariant XUP(int n) const;
    QVariant YUP(int n) const;

private:
    explicit FORMATS(const OpenPlan &plan);
    static OpenPlan plan(const OpenArgs &args);
};

// Stores the adjustments in the first record whose trimmed FOID equals the
// trimmed code; writes nothing for an unknown code or a file that will not open.
void _UPDATEADJ(const QString &formatCode, const PrintAdjustments &adjustments);

// The trimmed description of the code as given (only the record side is
// trimmed); "" when not found; an empty code comes back without a look.
QString _GETFORMATDESC(const QString &formatCode);

} // namespace pv::tables
