/*
 * Binds the stock-format table Formats.dbf. The field macro expands once into the row array that
 * feeds FIELDDESC, and plan chooses the file to open. Each of the two free helpers opens its own
 * FORMATS, finds a record by FOID with LOCATE from the top, and closes the table again.
 */
#include "tables/formats.h"

namespace pv::tables {

namespace {

#define PV_TABLE_ROW(NAME, TYPE, WIDTH, DECIMALS) {#NAME, TYPE, WIDTH, DECIMALS},
constexpr FieldRow kFormatsRows[] = {PV_FORMATS_FIELDS(PV_TABLE_ROW)};
#undef PV_TABLE_ROW

const QString kFormatsHelpPrefix = QStringLiteral("Formats_");

} // namespace

std::span<const FieldRow> FORMATS::fieldRows()
{
    return kFormatsRows;
}

std::vector<FieldDescEntry> FORMATS::FIELDDESC()
{
    return fieldDescList(kFormatsRows, kFormatsHelpPrefix);
}

OpenPlan FORMATS::plan(const OpenArgs &args)
{
    OpenPlan p;
    p.cname = QStringLiteral("Formats.dbf");
    applyModeArgs(p, args);
    // A text file argument replaces the name and is opened as given, without cdbfpath; otherwise
    // the default name is joined to p.cdbfpath.
    if (isText(args.file)) {
        p.cname = args.file.toString();
        p.file = pv::dbf::FILESPEC(p.cname);
    } else {
        p.file = pv::dbf::FILESPEC(p.cdbfpath + p.cname);
    }
    return p;
}

FORMATS::FORMATS(const QVariant &file, const QVariant &shared, const QVariant &readOnly, const QVariant &driver)
    : FORMATS(plan(OpenArgs{file, shared, readOnly, driver}))
{
}

FORMATS::FORMATS(const OpenPlan &p)
    : TableServer(p, HYPERLABEL{QStringLiteral("FORMATS"), QStringLiteral("Formats"), QString(), QStringLiteral("Formats")},
                  FIELDDESC(), INDEXLIST(), IndexRules::Formats)
{
}

QVariant FORMATS::XUP(int n) const
{
    if (n < 1 || n > 10)
        return {};
    // The X and Y columns alternate ticket by ticket, so each X is two columns after the one
    // before it: n = 3 gives X1UP + 4, which is X3UP.
    return fieldAt(int(Col::X1UP) + 2 * (n - 1));
}

QVariant FORMATS::YUP(int n) const
{
    if (n < 1 || n > 10)
        return {};
    return fieldAt(int(Col::Y1UP) + 2 * (n - 1));
}

void _UPDATEADJ(const QString &formatCode, const PrintAdjustments &adjustments)
{
    FORMATS formats;
    if (!formats.isOpen()) {
        formats.CLOSE();
        return;
    }
    const QString code = formatCode.trimmed();
    formats.GOTOP();
    // LOCATE stops at the first match; EOF_ afterwards means that no record held the code.
    formats.LOCATE([&] { return formats.FOID().toString().trimmed() == code; });
    if (!formats.EOF_()) {
        formats.SDEV(adjustments.scale);
        formats.XDEV(adjustments.horizontal);
        formats.YDEV(adjustments.vertical);
    }
    formats.CLOSE();
}

QString _GETFORMATDESC(const QString &formatCode)
{
    if (formatCode.isEmpty())
        return formatCode;
    FORMATS formats;
    QString result;
    if (formats.isOpen()) {
        formats.GOTOP();
        formats.LOCATE([&] { return formats.FOID().toString().trimmed() == formatCode; });
        if (!formats.EOF_())
            result = formats.FODE().toString().trimmed();
    }
    formats.CLOSE();
    return result;
}

} // namespace pv::tables
