#include "app/conventions.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/folderlock.h"
#include "tables/formats.h"
#include "tools/backup.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

namespace pv::app {

void applyRunConventions()
{
    // The C locale has exactly the separators the program shows; the user's
    // locale is never consulted.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(c);
    dbf::SetExclusive(false);
}

QDate readShortDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += 2000;
    return QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
}

QString showShortDate(const QDate &date)
{
    if (!date.isValid())
        return QStringLiteral("  /  /  ");
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

QString showTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString establishDataFolder(const QString &startedIn)
{
    // Spelled as the folders above list it: on a case-insensitive file system
    // served through FUSE another spelling is another inode, and another
    // copy started there would not meet this one's locks.
    const QString folder = dbf::listedFolderPath(startedIn);
    QDir::setCurrent(folder);
    // Other copies of the program may work on the same folder.
    dbf::guardFolder(folder);
    return folder;
}

bool editionMarkerPresent()
{
    return dbf::File(QStringLiteral("custom_kvl.txt"));
}

bool customFormatsPresent()
{
    if (!dbf::File(QStringLiteral("formats.dbf")))
        return false;
    tables::FORMATS formats;
    if (!formats.isOpen())
        return false;
    formats.SETFILTER([&formats] {
        return formats.FIELDGET(QStringLiteral("FOID")).toString().startsWith(QLatin1Char('C'));
    });
    formats.GOTOP();
    const bool found = !formats.EOF_();
    formats.CLOSE();
    return found;
}

QString dataFilesNotOpened()
{
    QStringList why;
    for (const QString &name : tools::backupSet())
        if (const QString what = dbf::io::notOwn(QDir::current().filePath(name), dbf::io::Names::Several);
            !what.isEmpty())
            why << what;
    if (why.isEmpty())
        return {};
    return QStringLiteral("Some data files of this folder cannot be opened, so what they hold is not shown:\n\n")
           + why.join(u'\n');
}

} // namespace pv::app
