// A file has one name to the program, the spelling its folder lists: on a
// case-insensitive file system served through FUSE each spelling of a file
// is an inode of its own, and a lock taken through LAYOUT.DBF is not seen
// through layout.dbf. Two copies there must meet on one lock, as on ext4.
#include "app/conventions.h"
#include "app/startup_merge.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "tables/formats.h"
#include "tables/layouts.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/child.h"
#include "tests/support/exfatmount.h"
#include "tests/support/nolinkfs.h"
#include "tests/support/pipe.h"
#include "tests/support/planted.h"
#include "tests/support/restore.h"
#include "tests/support/tempdata.h"
#include "tests/support/unlisted.h"
#include "tools/backup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace one_spelling_test {

using pv::dbf::DBSERVER;
using pv::dbf::FILESPEC;
using pvtest::Pipe;
using pvtest::UnlistedFolder;

namespace {

// Utilities > Restore from the folder, every question answered yes: the
// caption and text of each box it showed.
QStringList restore(const QString &data, const QString &from, const pv::dbf::FileStepHook &hook = {})
{
    QStringList texts;
    pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
        texts << r.caption + " | " + r.text;
        return pv::gui::Reply::Ok;
    });
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) { d.ENDDIALOG(1); });
    pv::gui::ScopedFileAnswerer folders([&](const pv::gui::FileDialogRequest &) { return from; });
    QString lastFolder;
    pv::tools::GETDATAFILES({nullptr, data, false, hook, &lastFolder});
    return texts;
}

// Utilities > Backup of data into the folder, every question answered
// yes: the caption and text of each box it showed.
QStringList backUp(const QString &data, const QString &into)
{
    QStringList texts;
    pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
        texts << r.caption + " | " + r.text;
        return pv::gui::Reply::Ok;
    });
    pv::gui::ScopedDialogRunner runner([](pv::gui::Dialog &d) { d.ENDDIALOG(1); });
    pv::gui::ScopedFileAnswerer folders([&](const pv::gui::FileDialogRequest &) { return into; });
    QString lastFolder;
    pv::tools::SAVEDATAFILES({nullptr, data, false, {}, &lastFolder});
    return texts;
}

// A record added to the layouts in the program's folder: every box that
// showed, and why the save did not go in, if it did not.
QStringList saveHere(QStringList texts = {})
{
    pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
        texts << r.text;
        return pv::gui::Reply::Ok;
    });
    DBSERVER layouts(FILESPEC("LAYOUT.DBF"), true, false);
    if (!layouts.STATUS().isEmpty() || !layouts.APPEND())
        texts << "not saved: " + layouts.STATUS();
    return texts;
}

// A save in the program started in the folder, with no start-up merge.
QStringList save(const QString &data)
{
    pv::app::establishDataFolder(data);
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    return saveHere();
}

// The program started in the folder, the previous-version question answered
// yes, and a save: every box it showed, and whether the save went in.
QStringList start(const QString &data)
{
    QStringList texts;
    {
        pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
            texts << r.text;
            return texts.size() == 1 ? pv::gui::Reply::Yes : pv::gui::Reply::Ok;
        });
        pv::app::establishDataFolder(data);
        if (const QString unopened = pv::app::dataFilesNotOpened(); !unopened.isEmpty())
            texts << unopened;
        pv::app::runStartupMerge(data);
    }
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    return saveHere(texts);
}

// Another copy of the program, started in the folder as spelled, with the
// tables open as a designer and the start-up have them: by the names the
// program uses, in capitals. It holds them until the test lets it go; a
// writing one is in the middle of a save as long.
class OtherCopy
{
public:
    explicit OtherCopy(const QString &folder, std::optional<pvtest::SystemUser> user = {}, bool writing = false)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            if (user && (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0)) {
                m_ready.send("0");
                ::_exit(0);
            }
            // A copy that cannot open its tables says so in a box: nobody
            // is there to answer it, and the test hears it is not ready.
            bool told = false;
            pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &) {
                told = true;
                return pv::gui::Reply::Ok;
            });
            pv::app::establishDataFolder(folder);
            pv::tables::LAYOUTS layouts;
            pv::tables::FORMATS formats;
            DBSERVER seating(FILESPEC("SEATING.DBF"), true, false);
            const bool open = !told && layouts.isOpen() && formats.isOpen() && seating.STATUS().isEmpty();
            std::optional<pv::dbf::FolderShare> saving;
            if (writing)
                saving.emplace(QDir(folder).filePath("layout.dbf"));
            m_ready.send(open && (!saving || saving->ok()) ? "1" : "0");
            m_done.receiveOne();
            ::_exit(0);
        }
    }
    ~OtherCopy()
    {
        m_done.send("x");
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool ready() { return m_pid > 0 && m_ready.receiveOne() == '1'; }

private:
    Pipe m_ready, m_done;
    pid_t m_pid = -1;
};

struct OnExfat : ::testing::Test
{
    pvtest::ExfatMount mount;
    QString data;
    void SetUp() override
    {
        if (!mount.mounted())
            GTEST_SKIP() << "no case-insensitive FUSE mount here: " << mount.why().toStdString();
        data = QDir(mount.path()).filePath("data");
        ASSERT_TRUE(QDir().mkpath(data));
        // The file system answers to every spelling, each its own inode.
        const QString probe = QDir(data).filePath("probe.txt");
        QFile f(probe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        struct stat lower {}, upper {};
        ASSERT_EQ(::stat(QFile::encodeName(probe).constData(), &lower), 0);
        ASSERT_EQ(::stat(QFile::encodeName(QDir(data).filePath("PROBE.TXT")).constData(), &upper), 0);
        ASSERT_TRUE(QFile::remove(probe));
    }
};

// The same mounted as a desktop may mount a stick: its folders can be
// entered but not listed (dmask=0444), and its files belong to the user both
// copies run as. Root lists any folder, so they run as nobody.
struct OnUnlistedExfat : ::testing::Test
{
    std::optional<pvtest::SystemUser> nobody = pvtest::systemUser("nobody");
    std::unique_ptr<pvtest::ExfatMount> mount;
    QString data;
    void SetUp() override
    {
        if (!nobody)
            GTEST_SKIP() << "no other user than root to run the copies as";
        mount = std::make_unique<pvtest::ExfatMount>(QStringLiteral("dmask=0444,fmask=0111,allow_other,uid=%1,gid=%2")
                                                         .arg(nobody->uid)
                                                         .arg(nobody->gid));
        if (!mount->mounted())
            GTEST_SKIP() << "no case-insensitive FUSE mount here: " << mount->why().toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(mount->path()).absolutePath()).constData(), 0711), 0);
        data = QDir(mount->path()).filePath("data");
        ASSERT_TRUE(QDir().mkpath(data));
    }
    // Runs step as nobody, once it is seen that nobody cannot list the
    // data folder.
    QByteArray asNobody(const std::function<QByteArray()> &step)
    {
        const pvtest::ChildOutcome run = pvtest::runInChild(
            [&]() -> QByteArray {
                if (DIR *d = ::opendir(QFile::encodeName(data).constData())) {
                    ::closedir(d);
                    return "the data folder can be listed";
                }
                return step();
            },
            nobody);
        return run.finished ? run.said : QByteArray("still at it");
    }
};

} // namespace

TEST_F(OnExfat, ARestoreIsRefusedWhileAnotherCopyHasTheTablesOpenByAnotherSpelling)
{
    pvtest::copyDeliveredInto(data);
    pvtest::TempDataFolder backup(true);
    // Started in the folder as listed, and as the user may have typed it.
    for (const QString &spelled : {data, QDir(mount.path()).filePath("DATA")}) {
        SCOPED_TRACE(spelled.toStdString());
        OtherCopy other(spelled);
        ASSERT_TRUE(other.ready());
        const auto before = pvtest::sumsOf(data);

        const QStringList texts = restore(data, backup.path());

        ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
        EXPECT_TRUE(texts[0].contains("is open in another copy of Pellandrovick")) << texts[0].toStdString();
        EXPECT_EQ(pvtest::sumsOf(data), before);
    }
}

TEST_F(OnExfat, TheStartupMergeLeavesTablesAnotherCopyHasOpenByAnotherSpelling)
{
    mergefx::writeUser(data);
    mergefx::writeDelivered(data);
    OtherCopy other(data);
    ASSERT_TRUE(other.ready());
    const auto before = pvtest::sumsOf(data);

    QStringList asked;
    pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
        asked << r.text;
        return asked.size() == 1 ? pv::gui::Reply::Yes : pv::gui::Reply::Ok;
    });
    EXPECT_TRUE(pv::app::runStartupMerge(data));

    ASSERT_EQ(asked.size(), 2) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked[1].startsWith("Another copy of Pellandrovick has your")) << asked[1].toStdString();
    EXPECT_EQ(pvtest::sumsOf(data), before);
}

// Where the folder cannot be listed, the engine's LAYOUT.DBF and the
// restore's layout.dbf are both the program's own spelling: one inode, so
// one lock, whichever spelling the other copy was started in.
TEST_F(OnUnlistedExfat, ARestoreIsRefusedWhileAnotherCopyHasTheTablesOpen)
{
    pvtest::copyDeliveredInto(data);
    pvtest::TempDataFolder backup(true);
    ASSERT_EQ(::chmod(QFile::encodeName(backup.path()).constData(), 0755), 0);
    for (const QString &spelled : {data, QDir(mount->path()).filePath("DATA")}) {
        SCOPED_TRACE(spelled.toStdString());
        OtherCopy other(spelled, nobody);
        ASSERT_TRUE(other.ready());
        const auto before = pvtest::sumsOf(data);

        const QByteArray said = asNobody([&] { return restore(data, backup.path()).join('\n').toUtf8(); });

        EXPECT_TRUE(said.contains("is open in another copy of Pellandrovick")) << said.toStdString();
        EXPECT_EQ(pvtest::sumsOf(data), before);
    }
}

TEST_F(OnUnlistedExfat, TheStartupMergeLeavesTablesAnotherCopyHasOpen)
{
    mergefx::writeUser(data);
    mergefx::writeDelivered(data);
    OtherCopy other(data, nobody);
    ASSERT_TRUE(other.ready());
    const auto before = pvtest::sumsOf(data);

    const QByteArray said = asNobody([&] {
        QStringList asked;
        pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
            asked << r.text;
            return asked.size() == 1 ? pv::gui::Reply::Yes : pv::gui::Reply::Ok;
        });
        pv::app::runStartupMerge(data);
        return asked.value(1).toUtf8();
    });

    EXPECT_TRUE(said.startsWith("Another copy of Pellandrovick has your")) << said.toStdString();
    EXPECT_EQ(pvtest::sumsOf(data), before);
}

// For a second or so after a merge, a restore or a backup erased its
// journal, the mount still answers lstat for MERGE.JNL, while an open says
// it is gone. A backup right after a merge, which looks for its own journal
// right after erasing it, is told complete.
TEST_F(OnUnlistedExfat, ABackupRightAfterAMergeIsToldComplete)
{
    mergefx::writeUser(data);
    mergefx::writeDelivered(data);
    const QString into = QDir(mount->path()).filePath("backup");
    ASSERT_TRUE(QDir().mkpath(into));

    const QByteArray said = asNobody([&] {
        const QStringList merged = start(data);
        return (merged.join(" / ") + "\x1e" + backUp(data, into).join(" / ")).toUtf8();
    });

    EXPECT_EQ(said.split('\x1e').value(1).toStdString(), "Backup is complete | Data files have been copied.")
        << said.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(into).filePath(pv::dbf::kJournal)));
    for (const QString &name : pv::tools::backupSet())
        EXPECT_EQ(pvtest::sumOf(QDir(into).filePath(name)), pvtest::sumOf(QDir(data).filePath(name)))
            << name.toStdString();
}

// A start right after a restore says nothing of a journal, and saves.
TEST_F(OnUnlistedExfat, AStartRightAfterARestoreSaysNothingOfAJournal)
{
    pvtest::copyDeliveredInto(data);
    pvtest::TempDataFolder backup(true);
    ASSERT_EQ(::chmod(QFile::encodeName(backup.path()).constData(), 0755), 0);

    const QByteArray said = asNobody([&] {
        const QStringList restored = restore(data, backup.path());
        return (restored.join(" / ") + "\n" + start(data).join(" / ")).toUtf8();
    });

    EXPECT_EQ(said.toStdString(), "Restore is complete | Data files have been restored.\n");
}

// A restore that fails is undone, and the undo is cut short by a power cut
// as it writes its first put-back copy. The next start finishes the restore
// and removes the partial copy, which only its name can find there.
TEST_F(OnUnlistedExfat, APutBackCopyACutLeftGoesAtTheNextStart)
{
    pvtest::copyDeliveredInto(data);
    pvtest::TempDataFolder backup(true);
    ASSERT_EQ(::chmod(QFile::encodeName(backup.path()).constData(), 0755), 0);
    const auto putBacks = [&] {
        return QDir(data).entryList({QStringLiteral("*") + pv::dbf::kPutBack}, QDir::Files | QDir::Hidden);
    };

    const QByteArray cut = asNobody([&] {
        bool copying = false;
        pv::dbf::setFaultHook([&](pv::dbf::FileCall call) {
            return copying && call == pv::dbf::FileCall::Write ? pv::dbf::WriteFault::Torn : pv::dbf::WriteFault::None;
        });
        restore(data, backup.path(), [&](const QString &step) {
            copying = step.startsWith(QLatin1String("copy ")) && step.endsWith(pv::dbf::kPutBack);
            return step != QLatin1String("rename layout.dbt.new layout.dbt");
        });
        return QByteArray("the undo made no copy");
    });
    ASSERT_EQ(cut.toStdString(), "");
    ASSERT_FALSE(putBacks().isEmpty());

    const QByteArray said = asNobody([&] {
        QStringList told;
        pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
            told << r.text;
            return pv::gui::Reply::Ok;
        });
        pv::dbf::setNoticeHook([&](const QString &t) { told << t; });
        pv::dbf::guardFolder(data);
        pv::app::runStartupMerge(data);
        return told.join(" / ").toUtf8();
    });

    EXPECT_EQ(said.toStdString(), "A restore of the data files was cut short. It has now been completed.");
    EXPECT_EQ(putBacks(), QStringList());
    for (const QString &name : pv::tools::backupSet())
        EXPECT_EQ(pvtest::sumOf(QDir(data).filePath(name)), pvtest::sumOf(backup.file(name))) << name.toStdString();
}

// A data folder copied from a system that lists its files in capitals keeps
// them so: a restore renames its copies over the names as listed, so no
// file changes its spelling under a copy that knows it by the old one.
TEST_F(OnExfat, ARestoreKeepsTheSpellingTheFolderListsItsTablesUnder)
{
    pvtest::copyDeliveredInto(data);
    const QStringList capitals{"FORMATS.DBF", "LAYOUT.DBF", "LAYOUT.DBT", "SEATING.DBF"};
    for (const QString &name : capitals)
        ASSERT_EQ(std::rename(QFile::encodeName(QDir(data).filePath(name.toLower())).constData(),
                              QFile::encodeName(QDir(data).filePath(name)).constData()),
                  0);
    pvtest::TempDataFolder backup(true);
    for (const QString &name : capitals) {
        QFile f(backup.file(name.toLower()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    }
    const auto listed = [&] {
        QStringList out;
        for (const QString &name : QDir(data).entryList(QDir::Files))
            if (capitals.contains(name, Qt::CaseInsensitive))
                out << name;
        return out;
    };
    ASSERT_EQ(listed(), capitals);

    EXPECT_EQ(restore(data, backup.path()), QStringList{"Restore is complete | Data files have been restored."});
    EXPECT_EQ(listed(), capitals);
    for (const QString &name : capitals) {
        QFile restored(QDir(data).filePath(name)), from(backup.file(name.toLower()));
        ASSERT_TRUE(restored.open(QIODevice::ReadOnly) && from.open(QIODevice::ReadOnly));
        EXPECT_TRUE(restored.readAll() == from.readAll()) << name.toStdString();
    }
}

// The folder's lock file and journal are the ones it lists, whatever their
// case: no second lock file is made beside one listed in capitals, and a
// journal listed so is finished before anything of the set is read.
TEST(OneSpelling, TheLockFileAndTheJournalAreTheOnesTheFolderLists)
{
    pvtest::TempDataFolder dir(true);
    const QByteArray staged = [&] {
        QFile f(dir.file("layout.dbf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(staged.isEmpty());
    ASSERT_TRUE(QFile::copy(dir.file("layout.dbf"), dir.file("layout.dbf.new")));
    // The table in place is not the staged one: the journal must put it there.
    {
        QFile f(dir.file("layout.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a table");
    }
    {
        QFile lock(dir.file("PVPRO.LCK"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        QFile journal(dir.file("MERGE.JNL"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n");
    }
    pv::dbf::guardFolder(dir.path());
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder({}); });
    {
        DBSERVER t(FILESPEC(dir.file("layout.dbf")), true, true);
        EXPECT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
    }
    QFile now(dir.file("layout.dbf"));
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_TRUE(now.readAll() == staged);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_FALSE(files.contains("MERGE.JNL"));
    EXPECT_TRUE(files.contains("PVPRO.LCK"));
    EXPECT_FALSE(files.contains("pvpro.lck"));
}

// Without a mount: whatever spelling a caller uses, the folder's own is
// the one opened, locked and renamed.
TEST(OneSpelling, ANameIsUsedAsItsFolderListsIt)
{
    pvtest::TempDataFolder dir;
    const auto make = [&](const QString &name) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    make("Layout.Dbf");
    make("seating.dbf");
    make("\xc3\x84nderung.dbf"); // Ä
    struct Case
    {
        QString asked, listed;
    } cases[] = {
        {"layout.dbf", "Layout.Dbf"},
        {"LAYOUT.DBF", "Layout.Dbf"},
        {"Layout.Dbf", "Layout.Dbf"},
        {"SEATING.DBF", "seating.dbf"},
        {QString::fromUtf8("\xc3\xa4nderung.DBF"), QString::fromUtf8("\xc3\x84nderung.dbf")},
        {"merge.jnl", "merge.jnl"}, // not there yet: the program's own spelling
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        QString twin;
        EXPECT_EQ(pv::dbf::listedPath(dir.file(c.asked), &twin), dir.file(c.listed));
        EXPECT_TRUE(twin.isEmpty());
        EXPECT_EQ(pv::dbf::resolvePath(dir.file(c.asked)), dir.file(c.listed));
    }
    // A server opened by another spelling holds the listed file: a second
    // open by a third spelling meets its lock.
    pvtest::TempDataFolder tables(true);
    ASSERT_TRUE(QFile::rename(tables.file("layout.dbf"), tables.file("LaYoUt.dbf")));
    DBSERVER held(FILESPEC(tables.file("LAYOUT.DBF")), true, false);
    ASSERT_TRUE(held.STATUS().isEmpty()) << held.STATUS().toStdString();
    EXPECT_TRUE(pv::dbf::io::heldOpen(tables.file("layout.dbf")));
}

// A case-sensitive folder may hold two names the program takes for one:
// it says so, naming both, and opens or makes neither.
TEST(OneSpelling, TwoNamesThatDifferOnlyInCaseAreRefusedNamingBoth)
{
    pvtest::TempDataFolder dir(true);
    ASSERT_TRUE(QFile::copy(dir.file("layout.dbf"), dir.file("LAYOUT.DBF")));
    const auto before = pvtest::sumsOf(dir.path());

    QString twin;
    EXPECT_EQ(pv::dbf::listedPath(dir.file("layout.dbf"), &twin), dir.file("layout.dbf"));
    EXPECT_EQ(twin, dir.file("LAYOUT.DBF"));

    for (const QString &asked : {QStringLiteral("layout.dbf"), QStringLiteral("LAYOUT.DBF"), QStringLiteral("Layout.dbf")}) {
        SCOPED_TRACE(asked.toStdString());
        DBSERVER t(FILESPEC(dir.file(asked)), true, false);
        EXPECT_TRUE(t.STATUS().contains("LAYOUT.DBF and layout.dbf are two files in one folder whose names differ "
                                        "only in case"))
            << t.STATUS().toStdString();
        EXPECT_TRUE(pv::dbf::io::notOwn(dir.file(asked), pv::dbf::io::Names::Several).contains("differ only in case"));
        QString why;
        errno = 0;
        EXPECT_LT(pv::dbf::io::createOwn(dir.file(asked), 0644, &why), 0);
        EXPECT_TRUE(why.contains("Rename or move the one that does not belong there")) << why.toStdString();
    }
    EXPECT_EQ(pvtest::sumsOf(dir.path()), before);
}

// A folder the program cannot list (entered, not read): every spelling a
// part of the program asks for is one name, the file that is there, or the
// program's own (lower case) where the folder answers to any spelling, as
// FUSE exFAT does, each its own inode there. The engine opens its table by
// LAYOUT.DBF and the restore looks for layout.dbf: both meet on one file.
TEST(OneSpelling, WhereAFolderCannotBeListedEachFileHasOneSpelling)
{
    pvtest::TempDataFolder dir(true, "Data");
    const auto put = [&](const QString &from, const QString &to) {
        ASSERT_TRUE(QFile::copy(dir.file(from), dir.file(to))) << to.toStdString();
    };
    // Listed in capitals, as copied from another system.
    put("seating.dbf", "SEATING.DBF");
    ASSERT_TRUE(QFile::remove(dir.file("seating.dbf")));
    // A folder that answers to both spellings takes names without regard
    // to case.
    put("formats.dbf", "FORMATS.DBF");
    // One that does not holds two files: the one asked for is there.
    put("formats.dbf", "Notes.txt");
    put("formats.dbf", "notes.txt");
    UnlistedFolder unlisted(dir.path());
    if (!unlisted.ok())
        GTEST_SKIP() << "no folder here that this test cannot list";
    struct Case
    {
        const char *asked, *used;
    } const cases[] = {
        {"layout.dbf", "layout.dbf"},   {"LAYOUT.DBF", "layout.dbf"},   {"Layout.Dbt", "layout.dbt"},
        {"seating.dbf", "SEATING.DBF"}, {"Seating.Dbf", "SEATING.DBF"}, {"FORMATS.DBF", "formats.dbf"},
        {"Formats.dbf", "formats.dbf"}, {"Notes.txt", "Notes.txt"},     {"NOTES.TXT", "notes.txt"},
        {"MERGE.JNL", "merge.jnl"}, // not there yet: the program's own spelling
    };
    QByteArray expected;
    for (const Case &c : cases)
        expected += QByteArray(c.asked) + " -> " + c.used + " " + c.used + "\n";
    expected += "held";

    const QByteArray said = unlisted.run([&] {
        QByteArray out;
        for (const Case &c : cases) {
            const QString asked = dir.file(QString::fromLatin1(c.asked));
            out += QByteArray(c.asked) + " -> " + QFileInfo(pv::dbf::resolvePath(asked)).fileName().toUtf8() + " "
                   + QFileInfo(pv::dbf::listedPath(asked)).fileName().toUtf8() + "\n";
        }
        DBSERVER held(FILESPEC(dir.file("LAYOUT.DBF")), true, false);
        if (!held.STATUS().isEmpty())
            return out + held.STATUS().toUtf8();
        return out + (pv::dbf::io::heldOpen(dir.file("layout.dbf")) ? "held" : "not held");
    });

    EXPECT_EQ(said.toStdString(), expected.toStdString());
}

// In a folder that cannot be listed, a name the folder answers lstat for
// but an open says is gone is not there: FUSE exFAT answers so for a second
// or so for MERGE.JNL once merge.jnl was erased. Faked here for a file that
// is there, so that a journal taken for present would be read as damaged:
// neither a start nor a backup into the folder is kept by it.
TEST(OneSpelling, WhereAFolderCannotBeListedANameAnOpenFindsGoneIsNotThere)
{
    for (const char *stale : {"MERGE.JNL", "merge.jnl"}) {
        SCOPED_TRACE(stale);
        pvtest::TempDataFolder dir(true, "Data"), source(true, "Source");
        {
            QFile f(dir.file(QString::fromLatin1(stale)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("KIND\tbackup\nRENAME\tlayout.dbf.new\tlayout.dbf\n"); // cut short: damage, if read
        }
        const pvtest::Restore gone(pv::dbf::setGoneAtOpenHook, [stale](const QString &path) {
            return QFileInfo(path).fileName() == QLatin1String(stale);
        });
        // Nor can FUSE exFAT rename without replacing: a journal is put in
        // place only where none is there.
        const pvtest::NoLinkFileSystem exfat(EINVAL);
        // The folder backed up is one the user of the unlisted folder reads.
        if (::geteuid() == 0) {
            if (const auto nobody = pvtest::systemUser("nobody")) {
                ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(source.path()).absolutePath()).constData(), 0711), 0);
                const QStringList names = QDir(source.path()).entryList(QDir::Files) << QString(".");
                for (const QString &name : names)
                    ASSERT_EQ(::chown(QFile::encodeName(source.file(name)).constData(), nobody->uid, nobody->gid), 0);
            }
        }
        UnlistedFolder unlisted(dir.path());
        if (!unlisted.ok())
            GTEST_SKIP() << "no folder here that this test cannot list";
        // Another copy is saving: a journal taken for present would have
        // this one wait for the folder alone, and refuse its own save.
        QByteArray saved;
        {
            const pvtest::Restore briefly(pv::dbf::io::setActionWaitMs, 2000);
            OtherCopy other(dir.path(), ::geteuid() == 0 ? pvtest::systemUser("nobody") : std::nullopt, true);
            ASSERT_TRUE(other.ready());
            saved = unlisted.run([&] { return save(dir.path()).join(" / ").toUtf8(); });
        }
        const QByteArray said = unlisted.run([&] {
            const pv::dbf::FileFolder folder(dir.path());
            return ("used: " + QFileInfo(folder.path(pv::dbf::kJournal)).fileName()
                    + "\nthere: " + (folder.exists(pv::dbf::kJournal) ? "yes" : "no")
                    + "\nstart: " + start(dir.path()).join(" / ")
                    + "\nbackup: " + backUp(source.path(), dir.path()).join(" / "))
                .toUtf8();
        });

        EXPECT_EQ(saved.toStdString(), "");
        EXPECT_EQ(said.toStdString(), "used: merge.jnl\nthere: no\nstart: \nbackup: Backup is complete | Data files "
                                      "have been copied.");
    }
}

// A data file the folder answers lstat for but an open says is gone is
// missing to a backup, which copies nothing.
TEST(OneSpelling, WhereAFolderCannotBeListedADataFileAnOpenFindsGoneIsMissing)
{
    pvtest::TempDataFolder dir(true, "Data");
    const QString into = dir.file("backup");
    ASSERT_TRUE(QDir().mkdir(into));
    ASSERT_EQ(::chmod(QFile::encodeName(into).constData(), 0777), 0);
    const pvtest::Restore gone(pv::dbf::setGoneAtOpenHook,
                               [](const QString &path) { return QFileInfo(path).fileName() == "seating.dbf"; });
    UnlistedFolder unlisted(dir.path());
    if (!unlisted.ok())
        GTEST_SKIP() << "no folder here that this test cannot list";

    const QByteArray said = unlisted.run([&] { return backUp(dir.path(), into).join(" / ").toUtf8(); });

    EXPECT_EQ(said.toStdString(), "WARNING!!! | Data file missing, backup is unusable and will be terminated.");
    EXPECT_TRUE(QDir(into).isEmpty());
}

// Where a folder cannot be read at all because it is not there, a name in
// it keeps the spelling asked for: it is made as asked, once the folder is.
TEST(OneSpelling, ANameInAFolderThatIsNotThereIsUsedAsAsked)
{
    pvtest::TempDataFolder dir;
    EXPECT_EQ(pv::dbf::resolvePath(dir.file("Backup/Layout.DBF")), dir.file("Backup/Layout.DBF"));
    EXPECT_EQ(pv::dbf::listedPath(dir.file("Backup/Layout.DBF")), dir.file("Backup/Layout.DBF"));
}

// A data folder reached by other capitals than its folders list it under is
// used as listed, the start's own folder too: on FUSE exFAT the other
// spelling is another inode for every file in it.
TEST(OneSpelling, TheDataFolderIsUsedAsItsFoldersListIt)
{
    pvtest::TempDataFolder dir(true, "Data/tc");
    const QString asked = QDir(QFileInfo(QFileInfo(dir.path()).absolutePath()).absolutePath()).filePath("DATA/TC");
    EXPECT_EQ(pv::dbf::listedFolderPath(asked), dir.path());
    EXPECT_EQ(pv::dbf::resolvePath(asked + "/LAYOUT.DBF"), dir.file("layout.dbf"));

    const QString before = QDir::currentPath();
    const auto back = qScopeGuard([&] {
        pv::dbf::guardFolder({});
        QDir::setCurrent(before);
    });
    EXPECT_EQ(pv::app::establishDataFolder(asked), dir.path());
    EXPECT_EQ(QDir::currentPath(), dir.path());
    EXPECT_TRUE(pv::dbf::inGuardedFolder(dir.file("layout.dbf")));
}

// The start asks for layout.dbf: a LAYOUT.DBF listed in capitals that is a
// symbolic link is named as the folder lists it, not taken for missing.
TEST(OneSpelling, AStartNamesATableListedInCapitalsThatIsASymbolicLink)
{
    pvtest::TempDataFolder dir(true), elsewhere;
    ASSERT_TRUE(QFile::rename(dir.file("layout.dbf"), elsewhere.file("layout.dbf")));
    ASSERT_TRUE(pvtest::plant(dir.file("LAYOUT.DBF"), pvtest::Plant::Link, elsewhere.file("layout.dbf")));
    dir.enter();
    EXPECT_EQ(pv::app::dataFilesNotOpened().toStdString(),
              "Some data files of this folder cannot be opened, so what they hold is not shown:\n\n"
              "LAYOUT.DBF is a symbolic link: Pellandrovick opens only the file itself. Replace the link with the "
              "file it points to.");
}

// The start meets the journal under two spellings on a case-sensitive
// folder: it says that the one journal has two names, naming both, merges
// nothing and changes nothing.
TEST(OneSpelling, TheStartTellsAJournalWithTwoNamesAsOneJournalNamingBoth)
{
    pvtest::TempDataFolder dir;
    mergefx::writeUser(dir.path());
    mergefx::writeDelivered(dir.path());
    const QByteArray journal = "KIND\trestore\nRENAME\tlayout.dbf.new\tlayout.dbf\nEND\n";
    for (const char *name : {"merge.jnl", "MERGE.JNL"}) {
        QFile f(dir.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal);
    }
    pv::dbf::guardFolder(dir.path());
    const auto unguard = qScopeGuard([] { pv::dbf::guardFolder(QString()); });
    { pv::dbf::FolderShare opened(dir.file("pvpro.lck")); } // makes the lock file
    const auto before = pvtest::sumsOf(dir.path());
    QStringList told;
    pv::gui::ScopedAnswerer boxes([&](const pv::gui::BoxRequest &r) {
        told << r.text;
        return pv::gui::Reply::Ok;
    });
    EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith("The data folder holds the journal of a restore or a merge under two names that "
                                   "differ only in case, MERGE.JNL and merge.jnl: Pellandrovick takes them for one "
                                   "journal"))
        << told[0].toStdString();
    EXPECT_FALSE(told[0].contains("plain file")) << told[0].toStdString();
    EXPECT_EQ(pvtest::sumsOf(dir.path()), before);
}

} // namespace one_spelling_test
