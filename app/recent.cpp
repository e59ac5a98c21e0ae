/*
 * Reads the five newest layouts from "layout.dbf" for the recent menu and turns an entry into its
 * menu caption. readLast5 indexes the table on save date plus save time, walks backward from the
 * last record, and pads the result to five blank entries. recentCaption chooses its prefix from
 * the entry's FOID.
 */
#include "app/recent.h"

#include "platform/dbf/filespec.h"
#include "tables/layouts.h"

namespace pv::app {

QList<RecentEntry> readLast5()
{
    const RecentEntry blank{QStringLiteral(" "), QStringLiteral(" ")};
    QList<RecentEntry> out;
    // Without a layout file there is nothing recent; opening it would only
    // warn, unless the copies a merge kept of it can take its place.
    if (dbf::File(QStringLiteral("layout.dbf")) || tables::previousLayoutFilesThere()) {
        tables::LAYOUTS layouts;
        if (layouts.isOpen()) {
            layouts.CREATEINDEX(dbf::FILESPEC(QStringLiteral("last5.ntx")), QStringLiteral("DSTAMP+TSTAMP"));
            layouts.SETORDER(1);
            layouts.GOBOTTOM();
            // After a blank is added the record pointer no longer moves, so every later position
            // also gets a blank; with three saved layouts the result is three entries followed by
            // two blanks.
            for (int i = 0; i < 5; ++i) {
                if (layouts.EOF_() || layouts.BOF_() || layouts.RECCOUNT() == 0
                    || layouts.FIELDGET(QStringLiteral("TSTAMP")).toString().trimmed().isEmpty()) {
                    out.append(blank);
                    continue;
                }
                out.append({layouts.FIELDGET(QStringLiteral("FOID")).toString(),
                            layouts.FIELDGET(QStringLiteral("LODE")).toString()});
                layouts.SKIP(-1);
            }
        }
        layouts.CLOSE();
    }
    while (out.size() < 5)
        out.append(blank);
    return out;
}

QString recentCaption(const RecentEntry &entry)
{
    const QString name = entry.lode.trimmed();
    if (name.isEmpty())
        return {};
    const QString prefix = entry.foid.startsWith(QLatin1String("AU")) ? QStringLiteral("Auction card - ")
                                                                      : QStringLiteral("Ticket - ");
    return prefix + name;
}

} // namespace pv::app
