/*
 * Finds the delivered data and source trees from environment variables, falling back to build-time
 * defaults. It gives tests a temporary data folder that can be filled with a copy of the delivered
 * tree on request. enter() makes that folder the working folder until the object is destroyed.
 */
#include "tests/support/tempdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace pvtest {

QString deliveredDir()
{
    const QByteArray env = qgetenv("PVPRO_DELIVERED_DIR");
    // Absolute, so the copy keeps the tree's own layout whatever the working folder.
    return QDir(env.isEmpty() ? QStringLiteral(PVPRO_DELIVERED_DIR_DEFAULT) : QString::fromLocal8Bit(env)).absolutePath();
}

QString sourceDir()
{
    const QByteArray env = qgetenv("PVPRO_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(PVPRO_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(env);
}

// A relative path that begins with a dot is skipped together with everything beneath it, so hidden
// top-level entries stay out, while hidden names deeper down are copied. QFile::copy leaves an
// existing destination file as it is.
static void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        if (rel.startsWith(QLatin1Char('.')))
            continue;
        const QString dst = to + QLatin1Char('/') + rel;
        if (QFileInfo(src).isDir())
            QDir().mkpath(dst);
        else
            QFile::copy(src, dst);
    }
}

void copyDeliveredInto(const QString &folder) { copyTree(deliveredDir(), folder); }

// m_path reads m_dir, so m_dir must already be constructed. An empty name uses the temporary
// folder itself.
TempDataFolder::TempDataFolder(bool withDelivered, const QString &name)
    : m_path(name.isEmpty() ? m_dir.path() : m_dir.filePath(name))
{
    QDir().mkpath(m_path);
    if (withDelivered)
        copyDeliveredInto(m_path);
}

void TempDataFolder::enter()
{
    // Only the first enter records the folder, so the destructor returns to where the test began
    // however often it enters.
    if (m_previousCwd.isEmpty())
        m_previousCwd = QDir::currentPath();
    QDir::setCurrent(m_path);
}

TempDataFolder::~TempDataFolder()
{
    if (!m_previousCwd.isEmpty())
        QDir::setCurrent(m_previousCwd);
}

} // namespace pvtest
