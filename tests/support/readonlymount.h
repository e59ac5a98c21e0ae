#pragma once
// A folder mounted read-only, as a share can be, for one forked test process.
#include "tests/support/pipe.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pvtest {

// Gives this process a mount namespace of its own. A user without root
// gets one inside a user namespace of its own, where the system allows
// that, as the same user and group.
inline bool ownMountNamespace()
{
    if (::geteuid() == 0)
        return ::unshare(CLONE_NEWNS) == 0;
    const QByteArray uid = QByteArray::number(::geteuid()), gid = QByteArray::number(::getegid());
    const auto put = [](const char *file, const QByteArray &text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
        if (fd >= 0)
            ::close(fd);
        return ok;
    };
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && put("/proc/self/setgroups", "deny")
           && put("/proc/self/uid_map", uid + ' ' + uid + " 1") && put("/proc/self/gid_map", gid + ' ' + gid + " 1");
}

// Runs fn in a forked child that sees folder mounted over itself read-only,
// in a mount namespace of its own that goes with it, and returns what fn
// returned; nothing where the system allows no such mount.
inline std::optional<QByteArray> onReadOnlyMount(const QString &folder, const std::function<QByteArray()> &fn)
{
    Pipe report;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        const QByteArray path = QFile::encodeName(folder);
        const bool mounted = ownMountNamespace()
                             && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                             && ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
                             && ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr)
                                    == 0;
        report.send(mounted ? "1" + fn() : QByteArray("0"));
        ::_exit(0);
    }
    const QByteArray said = report.receiveAll();
    ::waitpid(child, nullptr, 0);
    if (!said.startsWith('1'))
        return std::nullopt;
    return said.mid(1);
}

// Runs fn in a forked child for which folder cannot be written: mounted
// read-only where this process may mount (root), else with the folder's
// write permission taken away until fn returns. Nothing where neither
// keeps the child from writing there.
inline std::optional<QByteArray> onUnwritableFolder(const QString &folder, const std::function<QByteArray()> &fn)
{
    if (::geteuid() == 0)
        return onReadOnlyMount(folder, fn);
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || ::chmod(path.constData(), st.st_mode & ~mode_t(0222)) != 0)
        return std::nullopt;
    Pipe report;
    const pid_t child = ::fork();
    if (child == 0) {
        report.send(::access(path.constData(), W_OK) != 0 ? "1" + fn() : QByteArray("0"));
        ::_exit(0);
    }
    const QByteArray said = child > 0 ? report.receiveAll() : QByteArray();
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    ::chmod(path.constData(), st.st_mode & 07777);
    if (!said.startsWith('1'))
        return std::nullopt;
    return said.mid(1);
}

} // namespace pvtest
