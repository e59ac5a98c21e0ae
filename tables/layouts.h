#pragma once
// The table class of the layout file "LAYOUT.DBF" with its memo file: one
// record per saved layout, 92 columns bound by name.
#include <QString>
#include <QVariant>

#include <span>
#include <vector>

#include "tables/tableserver.h"

// The columns in record order: X(name, type, width, decimals).
#define PV_LAYOUTS_FIELDS(X) \
    X(LODE, 'C', 40, 0) \
    X(FOID, 'C', 4, 0) \
    X(XTRA, 'C', 1, 0) \
    X(OB1, 'C', 80, 0) \
    X(OB2, 'C', 80, 0) \
    X(OB3, 'C', 80, 0) \
    X(OB4, 'C', 80, 0) \
    X(OB5, 'C', 80, 0) \
    X(OB6, 'C', 80, 0) \
    X(OB7, 'C', 80, 0) \
    X(OB8, 'C', 80, 0) \
    X(OB9, 'C', 80, 0) \
    X(OB10, 'C', 80, 0) \
    X(OB11, 'C', 80, 0) \
    X(OB12, 'C', 80, 0) \
    X(OB13, 'C', 80, 0) \
    X(OB14, 'C', 80, 0) \
    X(OB15, 'C', 80, 0) \
    X(OB16, 'C', 80, 0) \
    X(OB17, 'C', 80, 0) \
    X(OB18, 'C', 80, 0) \
    X(OB19, 'C', 80, 0) \
    X(OB20, 'C', 80, 0) \
    X(OB21, 'C', 80, 0) \
    X(OB22, 'C', 80, 0) \
    X(OB23, 'C', 80, 0) \
    X(OB24, 'C', 80, 0) \
    X(OB25, 'C', 80, 0) \
    X(OB26, 'C', 80, 0) \
    X(OB27, 'C', 80, 0) \
    X(OB28, 'C', 80, 0) \
    X(OB29, 'C', 80, 0) \
    X(OB30, 'C', 80, 0) \
    X(OB31, 'C', 80, 0) \
    X(OB32, 'C', 80, 0) \
    X(OB33, 'C', 80, 0) \
    X(OB34, 'C', 80, 0) \
    X(OB35, 'C', 80, 0) \
    X(OB36, 'C', 80, 0) \
    X(OB37, 'C', 80, 0) \
    X(OB38, 'C', 80, 0) \
    X(OB39, 'C', 80, 0) \
    X(OB40, 'C', 80, 0) \
    X(OB41, 'C', 80, 0) \
    X(OB42, 'C', 80, 0) \
    X(OT1, 'M', 10, 0) \
    X(OT2, 'M', 10, 0) \
    X(OT3, 'M', 10, 0) \
    X(OT4, 'M', 10, 0) \
    X(OT5, 'M', 10, 0) \
    X(OT6, 'M', 10, 0) \
    X(OT7, 'M', 10, 0) \
    X(OT8, 'M', 10, 0) \
    X(OT9, 'M', 10, 0) \
    X(OT10, 'M', 10, 0) \
    X(OT11, 'M', 10, 0) \
    X(OT12, 'M', 10, 0) \
    X(OT13, 'M', 10, 0) \
    X(OT14, 'M', 10, 0) \
    X(OT15, 'M', 10, 0) \
    X(OT16, 'M', 10, 0) \
    X(OT17, 'M', 10, 0) \
    X(OT18, 'M', 10, 0) \
    X(OT19, 'M', 10, 0) \
    X(OT20, 'M', 10, 0) \
    X(OT21, 'M', 10, 0) \
    X(OT22, 'M', 10, 0) \
    X(OT23, 'M', 10, 0) \
    X(OT24, 'M', 10, 0) \
    X(OT25, 'M', 10, 0) \
    X(OT26, 'M', 10, 0) \
    X(OT27, 'M', 10, 0) \
    X(OT28, 'M', 10, 0) \
    X(OT29, 'M', 10, 0) \
    X(OT30, 'M', 10, 0) \
    X(OT31, 'M', 10, 0) \
    X(OT32, 'M', 10, 0) \
    X(OT33, 'M', 10, 0) \
    X(OT34, 'M', 10, 0) \
    X(OT35, 'M', 10, 0) \
    X(OT36, 'M', 10, 0) \
    X(OT37, 'M', 10, 0) \
    X(OT38, 'M', 10, 0) \
    X(OT39, 'M', 10, 0) \
    X(OT40, 'M', 10, 0) \
    X(OT41, 'M', 10, 0) \
    X(OT42, 'M', 10, 0) \
    X(XSIZ, 'N', 5, 0) \
    X(YSIZ, 'N', 5, 0) \
    X(MSIZ, 'N', 6, 3) \
    X(DSTAMP, 'C', 8, 0) \
    X(TSTAMP, 'C', 8, 0)

namespace pv::tables {

// The network data folder of the layout file, ending with a backslash, or
// empty for the data folder. Nothing assigns it in the program.
extern QString NETPATH;

// The folder from which the layout file is opened; warns (no owner window)
// and falls back to the data folder when no "layout.dbf" is found there.
QString _GETNETPATH();
// Whether the copies a merge keeps of the layout file and its memo
// ("layout.olf", "layout.olt") are beside it.
bool previousLayoutFilesThere();

class LAYOUTS : public TableServer
{
public:
    enum class Col { PV_LAYOUTS_FIELDS(PV_TABLE_ENUM) Count };
    static constexpr int kSlots = 42;
    static constexpr int kDescriptorWidth = 80;
    static constexpr int kNameWidth = 40;
    // A slot's memo holds a short text, a file name or one rich-text block;
    // anything longer is damage, so a record costs at most 42 of these.
    static constexpr qint64 kMemoLimit = qint64(1) << 20;

    // With no arguments: "LAYOUT.DBF" of the data folder, shared, read-write.
    explicit LAYOUTS(const QVariant &file = {}, const QVariant &shared = {},
                     const QVariant &readOnly = {}, const QVariant &driver = {});

    static std::span<const FieldRow> fieldRows();
    static std::vector<FieldDescEntry> FIELDDESC();
    static std::vector<IndexEntry> INDEXLIST() { return {}; }
    // The columns in record order, for creating an empty layout file.
    static std::vector<pv::dbf::FieldDef> fieldDefs();

    PV_LAYOUTS_FIELDS(PV_TABLE_ACCESSORS)

    // Slot n (1 to 42) by composed name: "OB" + n and "OT" + n.
    QVariant OB(int slot) const;
    QVariant OB(int slot, const QVariant &value);
    QVariant OT(int slot) const;
    QVariant OT(int slot, const QVariant &value);

private:
    explicit LAYOUTS(const OpenPlan &plan);
    static OpenPlan plan(const OpenArgs &args);
};

} // namespace pv::tables
