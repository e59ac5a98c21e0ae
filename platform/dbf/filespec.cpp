#include "platform/dbf/filespec.h"

#include <QDir>
#include <QFileInfo>

namespace pv::dbf {

namespace {

bool isSep(QChar c) { return c == u'\\' || c == u'/'; }

// Finds an entry of dir whose name equals name without regard to case.
QString matchInFolder(const QString &dir, const QString &name)
{
    const QString folder = dir.isEmpty() ? QStringLiteral(".") : dir;
    if (QFileInfo::exists(QDir(folder).filePath(name)))
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return name;
}

} // namespace

FILESPEC::FILESPEC(const QString &name)
{
    QString rest = name.trimmed();
    if (rest.size() >= 2 && rest.at(1) == u':' && rest.at(0).isLetter()) {
        m_drive = rest.left(2).toUpper();
        rest = rest.mid(2);
    }
    qsizetype cut = -1;
    for (qsizetype i = rest.size() - 1; i >= 0; --i)
        if (isSep(rest.at(i))) {
            cut = i;
            break;
        }
    if (cut >= 0) {
        m_path = rest.left(cut + 1);
        rest = rest.mid(cut + 1);
    }
    const qsizetype dot = rest.lastIndexOf(u'.');
    if (dot > 0) {
        m_name = rest.left(dot);
        m_ext = rest.mid(dot);
    } else {
        m_name = rest;
    }
}

QString FILESPEC::DRIVE() const { return m_drive; }
QString FILESPEC::PATH() const { return m_path; }
QString FILESPEC::FILENAME() const { return m_name; }
QString FILESPEC::EXTENSION() const { return m_ext; }
QString FILESPEC::FULLPATH() const { return m_drive + m_path + m_name + m_ext; }

void FILESPEC::setDRIVE(const QString &drive) { m_drive = drive; }

void FILESPEC::setPATH(const QString &path)
{
    m_path = path;
    if (!m_path.isEmpty() && !isSep(m_path.back()))
        m_path += u'\\';
}

void FILESPEC::setFILENAME(const QString &name) { m_name = name; }

QString FILESPEC::localPath() const { return resolvePath(m_path + m_name + m_ext); }

bool FILESPEC::FIND() const { return QFileInfo(localPath()).isFile(); }

bool File(const QString &name) { return QFileInfo(resolvePath(name)).isFile(); }

QString CurDrive() { return QString(); }

QString CurDir()
{
    QString p = QDir::currentPath();
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    return p.replace(u'/', u'\\');
}

QString resolvePath(const QString &name)
{
    QString n = name.trimmed();
    if (n.size() >= 2 && n.at(1) == u':' && n.at(0).isLetter())
        n = n.mid(2);
    n.replace(u'\\', u'/');
    if (n.isEmpty())
        return n;
    const bool absolute = n.startsWith(u'/');
    const QStringList parts = n.split(u'/', Qt::SkipEmptyParts);
    QString dir = absolute ? QStringLiteral("/") : QString();
    QString out = dir;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const QString found = (part == u"." || part == u"..") ? part : matchInFolder(dir, part);
        out = dir.isEmpty() ? found : (dir.endsWith(u'/') ? dir + found : dir + u'/' + found);
        dir = out;
    }
    return out;
}

} // namespace pv::dbf
