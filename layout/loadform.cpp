#include "layout/loadform.h"

#include "layout/layoutrecord.h"
#include "layout/saveform.h"
#include "layout/layouttable.h"
#include "layout/stubguides.h"
#include "platform/dbf/filespec.h"
#include "platform/gui/msgbox.h"
#include "tables/formats.h"
#include "tables/layouts.h"

namespace pv::layout {

std::optional<StockFormatRecord> findStockFormat(const QString &formatCode)
{
    const QString code = formatCode.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    tables::FORMATS formats;
    if (!formats.STATUS().isEmpty())
        return std::nullopt;
    formats.GOTOP();
    formats.LOCATE([&] { return formats.FOID().toString().trimmed() == code; });
    if (formats.EOF_()) {
        formats.CLOSE();
        return std::nullopt;
    }
    QVariantMap record;
    for (const QString &name : StockFormatValues::fieldOrder())
        record.insert(name, formats.FIELDGET(name));
    StockFormatRecord found;
    found.values = StockFormatValues::fromRecord(record);
    found.canvasWidth = formats.SWID().toInt();
    found.canvasHeight = formats.SHIG().toInt();
    formats.CLOSE();
    return found;
}

namespace {
// Puts the server on the layout of that format and name; false when there is none.
bool locateLayout(tables::LAYOUTS &layouts, const QString &formatCode, const QString &layoutName)
{
    const QString code = formatCode.trimmed();
    const QString name = layoutName.trimmed();
    layouts.GOTOP();
    layouts.LOCATE([&] {
        return layouts.FOID().toString().trimmed() == code && layouts.LODE().toString().trimmed() == name;
    });
    return layouts.STATUS().isEmpty() && !layouts.EOF_();
}
} // namespace

QString _LOADFORM(LoadFormHost &window, const QString &formatCode, const QString &layoutName)
{
    window.resetSlots();
    const std::optional<StockFormatRecord> stock = findStockFormat(formatCode);
    if (!stock)
        return QString();
    window.setStockValues(stock->values);
    window.eraseCanvas();

    if (layoutName.trimmed().isEmpty()) {
        window.EDITLAYOUT();
        return formatCode;
    }

    tables::LAYOUTS layouts;
    if (!locateLayout(layouts, formatCode, layoutName)) {
        layouts.CLOSE();
        window.EDITFORM();
        return formatCode;
    }

    window.setViewOnly(false);
    while (!layouts.RLOCK()) {
        const gui::Reply reply = gui::TEXTBOX(nullptr, QStringLiteral("Network lock unattainable"),
                                              QStringLiteral("Press Cancel to view/print but not edit"),
                                              gui::Buttons::RetryCancel, gui::Icon::Question);
        if (reply != gui::Reply::Retry) {
            window.setViewOnly(true);
            break;
        }
    }

    for (int n = 1; n <= kSlotCount; ++n) {
        const ObjectDescriptor d(layouts.OB(n).toString());
        // A kind this program does not know keeps its memo, so a save
        // writes the slot back as it was read.
        const QString stored = layouts.OT(n).toString();
        const QString text = d.kind() == ObjectKind::Unknown ? stored : slotTextFromStored(d.kind(), stored);
        window.setSlot(n, d, text);
    }
    window.setLoadedVersion(recordVersion(layouts));
    const QString damage = layouts.MEMODAMAGE();
    window.setReadWhole(damage.isEmpty());
    window.destroyControls();
    window.buildControls();
    window.setStubSide(stubSideFromStored(layouts.XTRA().toString()));
    window.setChanged(false);
    layouts.CLOSE();
    window.EDITFORM();
    if (!damage.isEmpty())
        gui::WARNINGBOX(nullptr, QStringLiteral("Layout damaged"),
                        QStringLiteral("The layout \"%1\" could not be read whole.\n%2.\nThe texts that could not be "
                                       "read are missing; saving the layout under its own name would leave them "
                                       "missing for good.")
                            .arg(layoutName.trimmed(), damage));
    return formatCode;
}

QString layoutFileProblem()
{
    if (!dbf::File(QStringLiteral("layout.dbf")))
        return QStringLiteral("The layout file \"layout.dbf\" is missing from the data folder.");
    tables::LAYOUTS layouts(QVariant(), QVariant(true), QVariant(true));
    const QString why = layouts.STATUS();
    layouts.CLOSE();
    return why;
}

bool loadFormFinds(const QString &formatCode, const QString &layoutName)
{
    tables::LAYOUTS layouts(QVariant(), QVariant(true), QVariant(true));
    const bool found = locateLayout(layouts, formatCode, layoutName);
    layouts.CLOSE();
    return found;
}

} // namespace pv::layout
