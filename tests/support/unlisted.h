#pragma once
#include "tests/support/child.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pvtest {

// A folder that can be entered and written but not listed, as FUSE exFAT
// mounted with dmask=0444 shows its folders to its users. Root reads any
// folder, so a test run as root acts as nobody there.
class UnlistedFolder
{
public:
    explicit UnlistedFolder(const QString &folder) : m_folder(folder)
    {
        if (::geteuid() == 0) {
            m_user = systemUser("nobody");
            if (!m_user)
                return;
            // Nobody may reach it, and owns what is in it.
            (void)!::chmod(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), 0711);
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot))
                (void)!::chown(QFile::encodeName(QDir(folder).filePath(name)).constData(), m_user->uid, m_user->gid);
            (void)!::chown(QFile::encodeName(folder).constData(), m_user->uid, m_user->gid);
        }
        m_ok = ::chmod(QFile::encodeName(folder).constData(), 0300) == 0;
    }
    ~UnlistedFolder() { (void)!::chmod(QFile::encodeName(m_folder).constData(), 0700); }
    UnlistedFolder(const UnlistedFolder &) = delete;
    UnlistedFolder &operator=(const UnlistedFolder &) = delete;

    bool ok() const { return m_ok && (::geteuid() != 0 || m_user); }
    // What step says, run where the folder cannot be listed.
    QByteArray run(const std::function<QByteArray()> &step) const
    {
        const ChildOutcome out = runInChild(
            [&]() -> QByteArray {
                if (DIR *d = ::opendir(QFile::encodeName(m_folder).constData())) {
                    ::closedir(d);
                    return "the folder can be listed";
                }
                return step();
            },
            m_user);
        return out.finished ? out.said : QByteArray("still at it");
    }

private:
    QString m_folder;
    std::optional<SystemUser> m_user;
    bool m_ok = false;
};

} // namespace pvtest
