/*
 * Looks up a stock format and a layout record by trimmed code and name and hands them to a
 * designer window through LoadFormHost. _LOADFORM empties the window's slots, applies the stock
 * values and erases the canvas, then opens one of three ways: a blank name starts a new layout, a
 * name the file lacks opens the form editor on the empty table, and a stored record is locked (or
 * read view-only) and copied slot by slot before the controls are rebuilt. Memo texts that fail to
 * read are tallied by kind into one sentence by missingTexts and reported after the editor opens.
 * The other helpers check the layout file and the record without a window.
 */
#include "layout/loadform.h"

#include "layout/layoutrecord.h"
#include "layout/saveform.h"
#include "layout/layouttable.h"
#include "layout/stubguides.h"
#include "platform/dbf/filespec.h"
#include "platform/gui/msgbox.h"
#include "tables/formats.h"
#include "tables/layouts.h"

#include <algorithm>

namespace pv::layout {

std::optional<StockFormatRecord> findStockFormat(const QString &formatCode)
{
    const QString code = formatCode.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    tables::FORMATS formats;
    // A non-empty STATUS is the table engine's error text; with it the lookup reports no format.
    if (!formats.STATUS().isEmpty())
        return std::nullopt;
    formats.GOTOP();
    // EOF_ after the search is taken as no record matching the code.
    formats.LOCATE([&] { return formats.FOID().toString().trimmed() == code; });
    if (formats.EOF_()) {
        formats.CLOSE();
        return std::nullopt;
    }
    QVariantMap record;
    // Each field named by fieldOrder is copied into a map keyed by its name for fromRecord; the
    // canvas size comes separately from SWID and SHIG.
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
    // Found only when the engine reports no error and the search did not run off the end.
    return layouts.STATUS().isEmpty() && !layouts.EOF_();
}
} // namespace

QString _LOADFORM(LoadFormHost &window, const QString &formatCode, const QString &layoutName)
{
    // The slots are emptied before the code is checked, so an unknown code returns "" with the
    // table already free.
    window.resetSlots();
    const std::optional<StockFormatRecord> stock = findStockFormat(formatCode);
    if (!stock)
        return QString();
    window.setStockValues(stock->values);
    window.eraseCanvas();

    // A blank name starts a new layout on the empty table and the stock values.
    if (layoutName.trimmed().isEmpty()) {
        window.EDITLAYOUT();
        return formatCode;
    }

    tables::LAYOUTS layouts;
    // A name the file lacks still counts as loaded: the code is returned and the form editor opens
    // on the empty table.
    if (!locateLayout(layouts, formatCode, layoutName)) {
        layouts.CLOSE();
        window.EDITFORM();
        return formatCode;
    }

    // View-only is cleared first so an earlier load's setting does not carry over. The loop
    // retries the record lock until it succeeds or the user answers anything but Retry, which
    // reads the layout view-only without the lock.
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

    // A text that runs into another memo's blocks reads whole but is not
    // its own: such texts read as empty and are counted lost.
    const QStringList overlapping = layouts.overlappingMemos();
    // One entry per unreadable slot whose kind keeps its text; missingTexts counts them by kind.
    std::vector<ObjectKind> lost;
    for (int n = 1; n <= kSlotCount; ++n) {
        const ObjectDescriptor d(layouts.OB(n).toString());
        // A kind this program does not know keeps its memo, so a save
        // writes the slot back as it was read.
        const int damagedBefore = layouts.damagedMemos();
        const QString stored = layouts.OT(n).toString();
        const bool damaged = layouts.damagedMemos() > damagedBefore
                             || overlapping.contains(QStringLiteral("OT%1").arg(n));
        if (damaged && keepsText(d.kind()))
            lost.push_back(d.kind());
        const QString text = d.kind() == ObjectKind::Unknown ? stored : slotTextFromStored(d.kind(), stored);
        window.setSlot(n, d, text);
    }
    window.setLoadedVersion(recordVersion(layouts));
    const QString damage = layouts.MEMODAMAGE();
    const QString missing = missingTexts(lost);
    window.setMissingTexts(missing);
    // Old controls are dropped and new ones built only after all 42 slots are set, so
    // buildControls sees the whole table.
    window.destroyControls();
    window.buildControls();
    window.setStubSide(stubSideFromStored(layouts.XTRA().toString()));
    window.setChanged(false);
    layouts.CLOSE();
    // The editor opens before any warning. Missing texts take precedence over a bare damage
    // report; memo damage that cost this layout nothing gets the milder box.
    window.EDITFORM();
    if (!missing.isEmpty())
        gui::WARNINGBOX(nullptr, QStringLiteral("Layout damaged"),
                        QStringLiteral("The layout \"%1\" could not be read whole.\n%2.\n%3 Saving the layout "
                                       "under its own name would make that loss final.")
                            .arg(layoutName.trimmed(), damage, missing));
    else if (!damage.isEmpty())
        gui::WARNINGBOX(nullptr, QStringLiteral("Memo file damaged"),
                        QStringLiteral("%1.\nThe layout \"%2\" lost nothing it uses; other layouts may have.")
                            .arg(damage, layoutName.trimmed()));
    return formatCode;
}

// Text, rich text, picture and unknown kinds keep what their memo holds; every other kind, numbers
// and seats among them, drops it, so its damage is never reported as lost.
bool keepsText(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
    case ObjectKind::RichText:
    case ObjectKind::Picture:
    case ObjectKind::Unknown:
        return true;
    default:
        return false;
    }
}

// Parts follow the order of the names table, not the order of loss. Example: {Text} gives "The
// text of one object is missing: a rotatable text field."
QString missingTexts(const std::vector<ObjectKind> &lost)
{
    struct Named
    {
        ObjectKind kind;
        const char *one, *many;
    };
    static const Named names[] = {
        {ObjectKind::RichText, "a text field", "%1 text fields"},
        {ObjectKind::Text, "a rotatable text field", "%1 rotatable text fields"},
        {ObjectKind::Picture, "the file name of a picture", "the file names of %1 pictures"},
        {ObjectKind::Unknown, "an object of a kind this program does not know",
         "%1 objects of a kind this program does not know"},
    };
    QStringList parts;
    for (const Named &n : names) {
        const auto count = std::count(lost.begin(), lost.end(), n.kind);
        if (count == 1)
            parts << QString::fromLatin1(n.one);
        else if (count > 1)
            parts << QString::fromLatin1(n.many).arg(count);
    }
    if (parts.isEmpty())
        return QString();
    // Three parts join as "A, B and C"; two as "A and B".
    const QString list = parts.size() == 1 ? parts.first()
                                           : parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) +
                                                 QStringLiteral(" and ") + parts.last();
    return lost.size() == 1 ? QStringLiteral("The text of one object is missing: %1.").arg(list)
                            : QStringLiteral("The texts of %1 objects are missing: %2.").arg(lost.size()).arg(list);
}

// A missing layout.dbf gets its own sentence before any open is tried; otherwise the engine's
// STATUS after opening is the answer, empty when the file opens.
QString layoutFileProblem()
{
    if (!dbf::File(QStringLiteral("layout.dbf")))
        return QStringLiteral("The layout file \"layout.dbf\" is missing from the data folder.");
    tables::LAYOUTS layouts(QVariant(), QVariant(true), QVariant(true));
    const QString why = layouts.STATUS();
    layouts.CLOSE();
    return withMemoFileAdvice(why);
}

QString withMemoFileAdvice(const QString &why)
{
    // Advice is added only for a message that starts "Memo file " (any case), names layout.dbt and
    // ends in " is damaged" or " is missing" (exact case); anything else, the empty string
    // included, is returned unchanged.
    const bool memoFile = why.startsWith(QLatin1String("Memo file "), Qt::CaseInsensitive)
                          && why.contains(QLatin1String("layout.dbt"), Qt::CaseInsensitive)
                          && (why.endsWith(QLatin1String(" is damaged")) || why.endsWith(QLatin1String(" is missing")));
    if (!memoFile)
        return why;
    return why + QStringLiteral(".\nIt holds the texts of every layout: the text fields, the rotatable texts and "
                                "the names of the pictures. No layout can be opened or saved until it is mended.\n"
                                "To mend it, restore the data files from your latest backup (Utilities > Restore); "
                                "layouts saved after that backup are not in it.");
}

// Opens the table as layoutFileProblem does and closes it whatever the search finds.
bool loadFormFinds(const QString &formatCode, const QString &layoutName)
{
    tables::LAYOUTS layouts(QVariant(), QVariant(true), QVariant(true));
    const bool found = locateLayout(layouts, formatCode, layoutName);
    layouts.CLOSE();
    return found;
}

} // namespace pv::layout
