#include "platform/dbf/filespec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv::dbf {

namespace {

bool isSep(QChar c) { return c == u'\\' || c == u'/'; }

bool isAscii(const QByteArray &b)
{
    for (char c : b)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Whether an entry's name equals want without regard to case.
bool sameButCase(const char *entry, const QByteArray &want, const QString &name)
{
    const size_t n = std::strlen(entry);
    if (isAscii(want) && isAscii(QByteArray::fromRawData(entry, qsizetype(n))))
        return n == size_t(want.size()) && ::strcasecmp(entry, want.constData()) == 0;
    return QFile::decodeName(entry).compare(name, Qt::CaseInsensitive) == 0;
}

struct Listing
{
    QString name;  // the spelling to use
    QString twin;  // another entry that differs from it only in case
};

QString joined(const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return name;
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

std::function<bool(const QString &)> &goneAtOpenHook()
{
    static std::function<bool(const QString &)> h;
    return h;
}

// Whether something is at path, a link not followed, in a folder that
// cannot be listed. There (FUSE exFAT with dmask=0444) a spelling looked up
// before its file was erased or renamed under another keeps answering
// lstat for a second or so, while an open says the file is gone: only an
// open tells. Nothing of the file is read, and the program's locks (open
// file description locks) are not let go by its close.
bool openable(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0)
        return false;
    if (goneAtOpenHook() && goneAtOpenHook()(path))
        return false;
    const int fd = ::open(p.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // A link, a folder or a file this user may not read is there all the same.
    return errno != ENOENT;
}

bool isThere(const QString &dir, const QString &name)
{
    return openable(joined(dir.isEmpty() ? QStringLiteral(".") : dir, name));
}

// A folder that can be entered but not read (FUSE exFAT with dmask=0444)
// lists nothing: names can only be tried. One that answers to both the
// lower and the upper case spelling takes names without regard to case,
// and there each spelling may be an inode of its own, so every part of the
// program uses the program's own, lower case, whatever its caller asked.
// Elsewhere a name is the one that is there, else the program's own.
QString unlistedName(const QString &dir, const QString &name)
{
    const QString lower = name.toLower(), upper = name.toUpper();
    const bool lowerThere = isThere(dir, lower);
    if (lowerThere && isThere(dir, upper))
        return lower;
    if (isThere(dir, name))
        return name;
    if (lowerThere)
        return lower;
    return isThere(dir, upper) ? upper : lower;
}

// How dir lists name: the entry spelled so, else the one spelled otherwise.
// In a folder that cannot be read, as unlistedName tries it.
Listing listIn(const QString &dir, const QString &name)
{
    Listing out{name, {}};
    DIR *d = ::opendir(QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir).constData());
    if (!d) {
        if (errno == EACCES)
            out.name = unlistedName(dir, name);
        return out;
    }
    const QByteArray want = QFile::encodeName(name);
    bool exact = false;
    QStringList others;
    while (const dirent *e = ::readdir(d)) {
        if (std::strcmp(e->d_name, want.constData()) == 0)
            exact = true;
        else if (sameButCase(e->d_name, want, name))
            others << QFile::decodeName(e->d_name);
    }
    ::closedir(d);
    others.sort();
    if (!exact && !others.isEmpty())
        out.name = others.takeFirst();
    if (!others.isEmpty())
        out.twin = others.first();
    return out;
}

// The folder part and the last part of a path ("" for a bare name).
std::pair<QString, QString> splitLast(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    if (cut < 0)
        return {QString(), path};
    return {cut == 0 ? QStringLiteral("/") : path.left(cut), path.mid(cut + 1)};
}

// A folder on the way to a file: as given where the system finds it, so
// that an open does not read every folder above the data folder.
QString folderInFolder(const QString &dir, const QString &name)
{
    if (QFileInfo::exists(joined(dir.isEmpty() ? QStringLiteral(".") : dir, name)))
        return name;
    return listIn(dir, name).name;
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
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const bool last = i == parts.size() - 1;
        const QString found = (part == u"." || part == u"..") ? part
                              : last                          ? listIn(dir, part).name
                                                              : folderInFolder(dir, part);
        dir = joined(dir, found);
    }
    return dir;
}

QString listedPath(const QString &path, QString *twin)
{
    const auto [dir, name] = splitLast(path);
    if (name.isEmpty() || name == u"." || name == u"..") {
        if (twin)
            twin->clear();
        return path;
    }
    const Listing l = listIn(dir, name);
    if (twin)
        *twin = l.twin.isEmpty() ? QString() : joined(dir, l.twin);
    return l.name == name ? path : joined(dir, l.name);
}

std::function<bool(const QString &)> setGoneAtOpenHook(std::function<bool(const QString &)> hook)
{
    return std::exchange(goneAtOpenHook(), std::move(hook));
}

bool nameThere(const QString &path)
{
    const QString dir = splitLast(path).first;
    DIR *d = ::opendir(QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir).constData());
    const bool unlisted = !d && errno == EACCES;
    if (d)
        ::closedir(d);
    if (unlisted)
        return openable(path);
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString listedFolderPath(const QString &path)
{
    QString out = QDir::cleanPath(QDir(path).absolutePath());
    QString done = QStringLiteral("/");
    for (const QString &part : out.split(u'/', Qt::SkipEmptyParts))
        done = joined(done, listIn(done, part).name);
    return done;
}

} // namespace pv::dbf
