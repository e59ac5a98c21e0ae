/*
 * Names the OBn and OTn record fields, formats date and time stamps that do not depend on the
 * locale, turns LayoutRecordValues into the field map a save writes, and builds the designers'
 * caption strings.
 */
#include "layout/layoutrecord.h"

namespace pv::layout {

// No zero padding: slot 1 gives "OB1" and slot 42 gives "OB42".
QString descriptorFieldName(int slot)
{
    return QStringLiteral("OB%1").arg(slot);
}

QString textFieldName(int slot)
{
    return QStringLiteral("OT%1").arg(slot);
}

QString dateStamp(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString timeStamp(const QTime &time)
{
    // Format by hand: the 24-hour clock must not depend on any locale.
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

// OBn is written for every slot, but OTn only where the optional text is set, so an unset text
// leaves that field untouched.
QVariantMap LayoutRecordValues::fields() const
{
    QVariantMap map;
    for (int n = 1; n <= kSlotCount; ++n) {
        map.insert(descriptorFieldName(n), descriptors[n - 1]);
        if (texts[n - 1])
            map.insert(textFieldName(n), *texts[n - 1]);
    }
    map.insert(QStringLiteral("DSTAMP"), dateStamp);
    map.insert(QStringLiteral("TSTAMP"), timeStamp);
    map.insert(QStringLiteral("XTRA"), stubSide);
    return map;
}

// Number, seat, free and unknown slots keep no text, whatever the field held.
QString slotTextFromStored(ObjectKind kind, const QString &stored)
{
    switch (kind) {
    case ObjectKind::Text:
    case ObjectKind::RichText:
        return stored;
    case ObjectKind::Picture:
        return stored.trimmed();
    default:
        return {};
    }
}

QString designerCaption(const QString &prefix, const QString &formatDescription, const QString &layoutName)
{
    // Both parts are trimmed; the separator is two spaces, a dash and two spaces.
    return prefix + formatDescription.trimmed() + QStringLiteral("  -  ") + layoutName.trimmed();
}

QString saveQuestionCaption(const QString &formatDescription, const QString &layoutName)
{
    // A layout name takes precedence over the description; when both are blank, the generic
    // sentence is used.
    if (!layoutName.trimmed().isEmpty())
        return QStringLiteral("Changes have been made to \"%1\"").arg(layoutName.trimmed());
    if (!formatDescription.trimmed().isEmpty())
        return QStringLiteral("Changes have been made to a new layout on %1").arg(formatDescription.trimmed());
    return QStringLiteral("Changes have been made to a new layout");
}

QString cardCaptionPrefix(const QString &formatCode)
{
    // The match is a case-sensitive prefix test, so "au4" takes the auction prefix.
    return formatCode.startsWith(QLatin1String("AU4")) ? QStringLiteral("Bucket Raffle sheet ")
                                                      : QStringLiteral("Auction sheet ");
}

} // namespace pv::layout
