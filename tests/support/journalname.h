#pragma once
// What can stand under the journal's name that is no file of its own: a link
// that leads nowhere, to a journal elsewhere, by a relative path, a named
// pipe, a folder; and each name of a folder with what it holds, to show that
// nothing there or where a link leads has changed.
#include "platform/dbf/folderlock.h"
#include "tests/support/planted.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace pvtest {

struct JournalNameCase
{
    const char *what;
    // Puts it at journal; outside is a folder of its own, elsewhere.
    bool (*put)(const QString &journal, const QString &outside);
    const char *told; // what the text calls it
};

inline bool linkTo(const QString &journal, const QString &target)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(journal).constData()) == 0;
}

// A journal a restore would carry out, putting the staged layouts over the
// user's, were it read through the link.
inline const QByteArray kRestoreJournal = "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n";

inline bool outsideJournal(const QString &outside)
{
    QFile f(QDir(outside).filePath("journal"));
    return f.open(QIODevice::WriteOnly) && f.write(kRestoreJournal) == kRestoreJournal.size();
}

inline const JournalNameCase kJournalNameCases[] = {
    {"a link that leads nowhere",
     [](const QString &j, const QString &outside) { return linkTo(j, QDir(outside).filePath("gone")); },
     "a symbolic link to "},
    {"a link to a journal elsewhere",
     [](const QString &j, const QString &outside) {
         return outsideJournal(outside) && linkTo(j, QDir(outside).filePath("journal"));
     },
     "a symbolic link to "},
    {"a relative link to a journal elsewhere",
     [](const QString &j, const QString &outside) {
         return outsideJournal(outside)
                && linkTo(j, QFileInfo(j).dir().relativeFilePath(QDir(outside).filePath("journal")));
     },
     "a symbolic link to ../"},
    {"a named pipe", [](const QString &j, const QString &) { return ::mkfifo(QFile::encodeName(j).constData(), 0644) == 0; },
     "a named pipe"},
    {"a folder", [](const QString &j, const QString &) { return QDir().mkdir(j); }, "a folder"},
};

// Every name of the folder and what it holds; a link by where it leads.
// The lock file comes with the first copy to take the folder.
inline std::map<std::string, std::string> namesIn(const QString &folder)
{
    std::map<std::string, std::string> all;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                      | QDir::NoDotAndDotDot)) {
        if (name == pv::dbf::kFolderLockFile)
            continue;
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        std::string &holds = all[name.toStdString()];
        if (S_ISLNK(st.st_mode))
            holds = "link to " + QFileInfo(path).symLinkTarget().toStdString();
        else if (S_ISREG(st.st_mode))
            holds = sumOf(path).toStdString();
        else
            holds = "mode " + std::to_string(st.st_mode & S_IFMT);
    }
    return all;
}

} // namespace pvtest
