// A file the program makes in a shared folder is new and its own: a name
// put back by someone else between the removal of the old file and the
// creation is never written through, and the file gets the mode asked for
// whatever the umask of whoever makes it.
#include "platform/dbf/fileio.h"
#include "tests/platform/dbf_test_util.h"
#include "tests/support/tempdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace create_own_test {

using namespace pv::dbf;

TEST(CreateOwn, GivesTheModeAskedForPastTheUmask)
{
    pvtest::TempDataFolder tmp;
    const mode_t old = ::umask(077);
    const auto restore = qScopeGuard([&] { ::umask(old); });
    for (const mode_t mode : {mode_t(0666), mode_t(0660), mode_t(0644)}) {
        const QString path = tmp.file(QStringLiteral("m%1").arg(mode, 0, 8));
        const int fd = io::createOwn(path, mode);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        ::close(fd);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << st.st_mode;
    }
}

// Someone keeps linking a file of theirs under the name: every file made is
// new, empty and has one name, or none is made.
TEST(CreateOwn, NeverOpensANamePutBackMeanwhile)
{
    pvtest::TempDataFolder tmp;
    const QString victim = tmp.file("victim"), name = tmp.file("merge.jnl");
    ASSERT_TRUE(dbftest::writeAll(victim, "the user's own"));
    struct stat victimStat {};
    ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &victimStat), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> planted{0};
    std::thread racer([&] {
        const QByteArray from = QFile::encodeName(victim), to = QFile::encodeName(name);
        while (!stop)
            if (::link(from.constData(), to.constData()) == 0)
                ++planted;
    });
    int made = 0, opened = 0;
    // Until the racer has won often enough to matter, within a bound far
    // beyond what that takes on a busy machine.
    for (int i = 0; i < 400000 && planted < 200; ++i) {
        const int fd = io::createOwn(name, 0600);
        if (fd < 0)
            continue;
        ++made;
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        if (st.st_ino == victimStat.st_ino)
            ++opened;
        EXPECT_EQ(st.st_size, 0);
        (void)!::write(fd, "x", 1);
        ::close(fd);
    }
    stop = true;
    racer.join();
    EXPECT_EQ(opened, 0) << "of " << made << " files made, with " << planted.load() << " names planted";
    EXPECT_EQ(dbftest::readAll(victim), "the user's own");
    EXPECT_GT(planted.load(), 0);
}

// A folder is made only where nothing has the name: a file or a link found
// there is told and left as it is, and nothing is made where a link leads.
TEST(MakeFolder, MakesANewFolderAndFollowsNothingFoundUnderTheName)
{
    pvtest::TempDataFolder tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir("there"));
    ASSERT_TRUE(dbftest::writeAll(tmp.file("file"), "the user's own"));
    ASSERT_TRUE(QFile::link(tmp.file("gone"), tmp.file("dangling")));
    ASSERT_TRUE(QFile::link(tmp.file("there"), tmp.file("to folder")));
    struct Case
    {
        const char *name;
        bool made;
        QString why;
        int error; // errno after a failure
    };
    const Case cases[] = {
        {"backup", true, {}, 0},
        {"there", true, {}, 0},
        {"file", false, "a file of that name is there, not a folder", EEXIST},
        {"dangling", false, "a symbolic link of that name is there, not a folder", EEXIST},
        {"to folder", false, "a symbolic link of that name is there, not a folder", EEXIST},
        {"no such folder/backup", false, QString::fromLocal8Bit(strerror(ENOENT)), ENOENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.file(c.name);
        QString why;
        errno = 0;
        EXPECT_EQ(io::makeFolder(path, &why), c.made);
        if (!c.made)
            EXPECT_EQ(errno, c.error);
        EXPECT_EQ(why.toStdString(), c.why.toStdString());
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode), c.made);
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.file("gone"))) << "made where the link leads";
    EXPECT_EQ(dbftest::readAll(tmp.file("file")), "the user's own");
}

} // namespace create_own_test
