/*
 * Resolves data file names against the working folder. dataPath keeps an absolute name as
 * pv::dbf::resolvePath returns it and puts dataFolder in front of any other; the asset and help
 * helpers only add their subfolder.
 */
#include "tables/datafolder.h"

#include <QDir>

#include "platform/dbf/filespec.h"

namespace pv::tables {

QString dataFolder()
{
    QString path = QDir::currentPath();
    // The separator is added only when missing, so a bare name can be appended directly and a root
    // "/" stays "/".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString dataPath(const QString &name)
{
    const QString resolved = pv::dbf::resolvePath(name);
    if (QDir::isAbsolutePath(resolved))
        return resolved;
    return dataFolder() + resolved;
}

bool dataFileExists(const QString &name)
{
    return pv::dbf::File(name);
}

QString assetsPath(const QString &name)
{
    return dataPath(QStringLiteral("assets/") + name);
}

QString quickHelpPath(const QString &name)
{
    return dataPath(QStringLiteral("qhfiles/") + name);
}

} // namespace pv::tables
