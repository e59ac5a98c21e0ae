#pragma once
// What another user of a shared folder can plant under a name the program
// uses, and a checksum to show that a file it leads to kept its bytes.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

#include <map>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace pvtest {

enum class Plant { Link, HardLink, Pipe };

inline const char *plantedWhat(Plant p)
{
    switch (p) {
    case Plant::Link: return "a symbolic link";
    case Plant::HardLink: return "a hard link";
    case Plant::Pipe: return "a named pipe";
    }
    return "";
}

inline void PrintTo(Plant p, std::ostream *os) { *os << plantedWhat(p); }

// Puts p at path, in place of whatever is there: a link or a second name
// of target, or a pipe. False when it could not.
inline bool plant(const QString &path, Plant p, const QString &target)
{
    QFile::remove(path);
    const QByteArray to = QFile::encodeName(target), native = QFile::encodeName(path);
    switch (p) {
    case Plant::Link: return ::symlink(to.constData(), native.constData()) == 0;
    case Plant::HardLink: return ::link(to.constData(), native.constData()) == 0;
    case Plant::Pipe: return ::mkfifo(native.constData(), 0644) == 0;
    }
    return false;
}

inline QByteArray sumOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()
                                       : QByteArray("unreadable");
}

// Each file's checksum in folder, by name: what a snapshot must keep.
inline std::map<QString, QByteArray> sumsOf(const QString &folder)
{
    std::map<QString, QByteArray> sums;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        sums[name] = sumOf(QDir(folder).filePath(name));
    return sums;
}

// Whether path is a plain file with one name, as the program makes them.
inline bool plainFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

} // namespace pvtest
