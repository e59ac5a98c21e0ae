#pragma once
// A case-insensitive file system served through FUSE (exfat-fuse), as many
// desktop and container mounts are: there each spelling of one file may be
// an inode of its own. Mounted from a loop image in a mount namespace of the
// test process's own, so that nothing of it is seen outside the test.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace pvtest {

class ExfatMount
{
    static int run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, args);
        return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

public:
    // options: more mount options, as a user's desktop mounts the stick.
    explicit ExfatMount(const QString &options = {})
    {
        if (::geteuid() != 0) {
            m_why = QStringLiteral("mounting a loop image needs root");
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::access("/dev/loop-control", R_OK | W_OK) != 0) {
            m_why = QStringLiteral("this machine has no /dev/fuse or no loop devices");
            return;
        }
        const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.exfat"), sbin);
        if (mkfs.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("mount.exfat-fuse"), sbin).isEmpty()) {
            m_why = QStringLiteral("exfat-fuse and exfatprogs are not installed");
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_why = QStringLiteral("no mount namespace of its own can be had here");
            return;
        }
        const QString image = QDir(m_dir.path()).filePath(QStringLiteral("exfat.img"));
        m_point = QDir(m_dir.path()).filePath(QStringLiteral("mnt"));
        QFile f(image);
        if (!QDir().mkpath(m_point) || !f.open(QIODevice::WriteOnly) || !f.resize(64 << 20)) {
            m_why = QStringLiteral("no room for the image");
            return;
        }
        f.close();
        if (run(mkfs, {image}) != 0) {
            m_why = QStringLiteral("mkfs.exfat failed");
            return;
        }
        // A loop device mounted this way goes with the mount.
        const QString all = options.isEmpty() ? QStringLiteral("loop") : QStringLiteral("loop,") + options;
        if (run(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("exfat-fuse"), QStringLiteral("-o"), all, image, m_point})
            != 0) {
            m_why = QStringLiteral("the image could not be mounted (no free loop device, or FUSE refused)");
            return;
        }
        m_mounted = true;
    }
    ~ExfatMount()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {m_point});
    }
    ExfatMount(const ExfatMount &) = delete;
    ExfatMount &operator=(const ExfatMount &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_point; }

private:
    QTemporaryDir m_dir;
    QString m_point;
    QString m_why;
    bool m_mounted = false;
};

} // namespace pvtest
