// A data folder shared by several users: whatever replaces a table, a memo
// file, an index or a rewrite log gives the new file the mode and the group
// of the file it replaces, and a file made where there was none takes the
// mode of the folder's lock file, which every user may write. So a restore
// by one user leaves the folder writable for another, who saves afterwards.
#include "tests/app/shared_folder_fixture.h"
#include "tests/support/child.h"
#include "tests/support/testname.h"

#include "app/startup_merge.h"
#include "seating/setupfiles.h"

#include <QScopeGuard>

#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace shared_folder_test {

using namespace sharedfx;

namespace {

constexpr mode_t kShared = 0660;

struct Permissions
{
    mode_t mode = 0;
    gid_t group = 0;
    bool operator==(const Permissions &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Permissions &p)
{
    return os << std::oct << p.mode << std::dec << " group " << p.group;
}

Permissions permissionsOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {mode_t(st.st_mode & 07777), st.st_gid};
}

std::string modeText(const QString &path) { return QString::number(permissionsOf(path).mode, 8).toStdString(); }

void give(const QString &path, Permissions p)
{
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::chown(native.constData(), uid_t(-1), p.group), 0) << path.toStdString();
    ASSERT_EQ(::chmod(native.constData(), p.mode), 0) << path.toStdString();
}

// A group of the folder's users other than this process's own, which new
// files do not get by themselves: any for root, else one this user is in
// besides its own; nullopt for a user of one group only.
std::optional<gid_t> otherGroup()
{
    if (::geteuid() == 0)
        return 4242;
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return std::nullopt;
}

struct SharedFolder : TwoCopies
{
    void SetUp() override
    {
        TwoCopies::SetUp();
        // For a user of one group only, the group a file keeps is its own
        // either way, and only its mode is looked at.
        group = otherGroup().value_or(::getegid());
        // The folder's lock file, as the first copy on it makes it.
        pv::dbf::FolderShare opened(data.file("layout.dbf"));
        ASSERT_TRUE(opened.ok());
    }
    // The folder to restore from: the data files with one layout more.
    void restoreFrom(const QString &layout)
    {
        backupWith(data.path(), other.path(), layout);
        chosen = other.path();
    }
    gid_t group = 0;
};

struct Replacement
{
    const char *what;
    QStringList files;
    void (*prepare)(SharedFolder &);
    void (*run)(SharedFolder &);
};

void PrintTo(const Replacement &r, std::ostream *os) { *os << r.what; }

void saveOverAlayout(SharedFolder &)
{
    DBSERVER t(FILESPEC("layout.dbf"));
    t.GOTOP();
    t.FIELDPUT("LODE", QStringLiteral("Saved over"));
    ASSERT_TRUE(t.COMMIT()) << t.STATUS().toStdString();
}

const Replacement kReplacements[] = {
    {"a restore", backupSet(), [](SharedFolder &f) { f.restoreFrom("Restored"); },
     [](SharedFolder &f) {
         GETDATAFILES(f.context());
         ASSERT_EQ(f.texts.value(f.texts.size() - 1), "Restore is complete | Data files have been restored.");
     }},
    {"the start-up merge", {"layout.dbf", "layout.dbt"},
     [](SharedFolder &f) { deliverLayout(f.data.path(), "Delivered"); },
     [](SharedFolder &f) {
         ASSERT_TRUE(pv::app::runStartupMerge(f.data.path()));
         ASSERT_FALSE(QFile::exists(f.dataFile("xlayout.dbf")));
     }},
    {"a pack", {"layout.dbf"}, [](SharedFolder &) {},
     [](SharedFolder &) {
         DBSERVER t(FILESPEC("layout.dbf"), false, false);
         ASSERT_TRUE(t.PACK()) << t.STATUS().toStdString();
     }},
    {"emptying a table", {"layout.dbf", "layout.dbt"}, [](SharedFolder &) {},
     [](SharedFolder &) {
         DBSERVER t(FILESPEC("layout.dbf"), false, false);
         ASSERT_TRUE(t.ZAP()) << t.STATUS().toStdString();
     }},
    {"an index built again", {"dt.ntx"},
     [](SharedFolder &) {
         DBSERVER t(FILESPEC("layout.dbf"));
         ASSERT_TRUE(t.CREATEINDEX(FILESPEC("dt.ntx"), "DSTAMP+TSTAMP"));
     },
     [](SharedFolder &) {
         DBSERVER t(FILESPEC("layout.dbf"));
         ASSERT_TRUE(t.CREATEINDEX(FILESPEC("dt.ntx"), "DSTAMP+TSTAMP"));
     }},
    // The log is new: it takes its table's permissions.
    {"the rewrite log of a save", {"layout.dbf.pvr"},
     [](SharedFolder &f) { give(f.dataFile("layout.dbf"), {kShared, f.group}); }, saveOverAlayout},
};

struct ReplacedFiles : SharedFolder, ::testing::WithParamInterface<Replacement>
{
};

} // namespace

TEST_P(ReplacedFiles, KeepTheModeAndGroupOfWhatTheyReplace)
{
    const Replacement &r = GetParam();
    r.prepare(*this);
    for (const QString &name : r.files)
        if (QFile::exists(dataFile(name)))
            give(dataFile(name), {kShared, group});
    const mode_t umask = ::umask(077);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umask); });
    r.run(*this);
    for (const QString &name : r.files)
        EXPECT_EQ(permissionsOf(dataFile(name)), (Permissions{kShared, group})) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(SharedFolder, ReplacedFiles, ::testing::ValuesIn(kReplacements),
                         [](const auto &info) { return pvtest::testName(info.param.what); });

// A file made where there was none is for every user of the folder, as its
// lock file is, whatever this user's umask.
TEST_F(SharedFolder, ANewTableMemoOrCopyTakesTheModeOfTheLockFile)
{
    ASSERT_EQ(modeText(dataFile(pv::dbf::kFolderLockFile)), "666");
    restoreFrom("Restored");
    ASSERT_TRUE(QFile::remove(dataFile("seating.dbf")));
    const mode_t umask = ::umask(077);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umask); });

    GETDATAFILES(context());
    ASSERT_EQ(texts.value(texts.size() - 1), "Restore is complete | Data files have been restored.");
    {
        pv::seating::SeatingSetupFiles files(data.path());
        ASSERT_TRUE(files.writeCopy(pv::seating::kOpeningCopy)) << files.failure().toStdString();
    }
    ASSERT_TRUE(DBSERVER::CREATE(FILESPEC("new.dbf"), {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}));
    for (const char *name : {"seating.dbf", "seatsave.dbf", "new.dbf", "new.dbt"})
        EXPECT_EQ(modeText(dataFile(name)), "666") << name;
}

// User A restores on a folder shared with user B; B saves a layout
// afterwards, and it is there, whole, for the engine and for dbfread.
TEST_F(SharedFolder, ARestoreByOneUserLeavesTheFolderWritableForAnother)
{
    const auto a = pvtest::systemUser("nobody"), b = pvtest::systemUser("daemon");
    if (!a || !b)
        GTEST_SKIP() << "needs root and the users nobody and daemon, to act as two other users";
    ASSERT_EQ(::chmod(QFile::encodeName(data.path()).constData(), 0777), 0);
    for (const QString &name : QDir(data.path()).entryList(QDir::Files))
        give(dataFile(name), {0666, 0});
    restoreFrom("Restored by A");
    ASSERT_EQ(::chmod(QFile::encodeName(other.path()).constData(), 0755), 0);

    const QString folder = data.path();
    const pvtest::ChildOutcome restored = pvtest::runInChild(
        [&] {
            ::umask(022);
            pv::dbf::guardFolder(folder);
            texts.clear();
            GETDATAFILES(context());
            return texts.join(u'\n').toUtf8();
        },
        a);
    ASSERT_TRUE(restored.finished);
    EXPECT_TRUE(restored.said.endsWith("Restore is complete | Data files have been restored.")) << restored.said.constData();

    const pvtest::ChildOutcome saved = pvtest::runInChild(
        [&] {
            ::umask(022);
            pv::dbf::guardFolder(folder);
            const auto outcome = layout::writeLayoutRecord(kCode, "Saved by B", values("B", 300));
            return outcome.written ? QByteArray("saved") : outcome.error.toUtf8();
        },
        b);
    ASSERT_TRUE(saved.finished);
    EXPECT_EQ(saved.said.toStdString(), "saved");

    const Layouts layouts = wholeLayouts(data.path(), "after both users");
    EXPECT_EQ(layouts.count(kCode + "/Restored by A"), 1u);
    ASSERT_EQ(layouts.count(kCode + "/Saved by B"), 1u);
    EXPECT_EQ(layouts.at(kCode + "/Saved by B"), slotTexts(values("B", 300)));
    for (const QString &name : backupSet())
        EXPECT_EQ(modeText(dataFile(name)), "666") << name.toStdString();
}

} // namespace shared_folder_test
