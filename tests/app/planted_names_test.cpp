// Names another user of a shared folder planted where a restore, a backup or
// the start-up merge makes its files: a symbolic link out of the folder, a
// second name (hard link) of a file elsewhere, a named pipe. Each is removed
// and the file made new, so nothing outside the folder changes, every table
// of the set stays a plain file of its own, and the operation finishes and
// says so. A named pipe met as the journal or as a table stops nothing for
// good, and a file of the operation's own swapped for a link or a pipe is
// not taken in. Each operation runs in a child process, as another copy of
// the program, that must finish.
#include "tests/app/shared_folder_fixture.h"
#include "tests/support/child.h"
#include "tests/support/planted.h"
#include "tests/support/testname.h"

#include "app/startup_merge.h"

#include <QTemporaryDir>

#include <ostream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace planted_names_test {

using namespace sharedfx;
using pvtest::Plant;
using pvtest::plantedWhat;
using pvtest::sumOf;

namespace {

struct PlantedNames : TwoCopies
{
    QTemporaryDir outside;
    QString victim;
    QByteArray victimSum;

    void SetUp() override
    {
        TwoCopies::SetUp();
        victim = QDir(outside.path()).filePath("victim");
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a file of the user's, outside the data folder");
        f.close();
        victimSum = sumOf(victim);
    }

    // Puts p at path; a link or a second name leads to the file of the
    // user's outside the folder.
    void plant(const QString &path, Plant p) { ASSERT_TRUE(pvtest::plant(path, p, victim)); }

    // Runs op as another copy of the program on the data folder; what it
    // returns, or else every message it showed, one a line.
    pvtest::ChildOutcome inOtherCopy(const std::function<QByteArray()> &op)
    {
        return pvtest::runInChild([&] {
            pv::dbf::guardFolder(data.path());
            texts.clear();
            const QByteArray said = op();
            return said.isEmpty() ? texts.join(u'\n').toUtf8() : said;
        });
    }

    void expectNothingChangedOutside() const
    {
        EXPECT_EQ(sumOf(victim), victimSum) << "written through to the file outside the folder";
    }
    void expectPlainSet(const QString &folder) const
    {
        for (const QString &name : backupSet())
            EXPECT_TRUE(pvtest::plainFile(QDir(folder).filePath(name))) << name.toStdString() << " is not a plain file";
    }
};

struct Operation
{
    const char *what;
    bool inBackupFolder; // it writes there, not in the data folder
    void (*prepare)(PlantedNames &);
    void (*run)(PlantedNames &);
    const char *says;      // its last message; empty: it says nothing
    const char *afterward; // a layout that the folder it writes holds afterwards
};

const Operation kRestore{"restore", false,
                         [](PlantedNames &t) { backupWith(t.data.path(), t.other.path(), "Restored"); },
                         [](PlantedNames &t) {
                             t.chosen = t.other.path();
                             GETDATAFILES(t.context());
                         },
                         "Restore is complete | Data files have been restored.", "Restored"};

const Operation kBackup{"backup", true, [](PlantedNames &t) { addLayout(t.data.path(), "Backed up"); },
                        [](PlantedNames &t) {
                            t.chosen = t.other.path();
                            SAVEDATAFILES(t.context());
                        },
                        "Backup is complete | Data files have been copied.", "Backed up"};

const Operation kMerge{"the start-up merge", false, [](PlantedNames &t) { deliverLayout(t.data.path(), "Delivered"); },
                       [](PlantedNames &t) { pv::app::runStartupMerge(t.data.path()); }, "", "Delivered"};

struct Planting
{
    const Operation *op;
    const char *name;
};

void PrintTo(const Planting &p, std::ostream *os) { *os << p.op->what << ", " << p.name; }

const Planting kPlantings[] = {
    {&kRestore, "layout.dbf.new"}, {&kRestore, "layout.dbt.prv"}, {&kRestore, "merge.jnl.new"},
    {&kBackup, "layout.dbf.new"},  {&kBackup, "merge.jnl.new"},   {&kMerge, "merge.jnl.new"},
};

struct PlantedWhereFilesAreMade : PlantedNames, ::testing::WithParamInterface<std::tuple<Planting, Plant>>
{
};

} // namespace

TEST_P(PlantedWhereFilesAreMade, TheFileIsMadeNewAndNothingOutsideTheFolderChanges)
{
    const Planting &planting = std::get<0>(GetParam());
    const Operation &op = *planting.op;
    op.prepare(*this);
    const QString folder = op.inBackupFolder ? other.path() : data.path();
    const QString planted = QDir(folder).filePath(planting.name);
    plant(planted, std::get<1>(GetParam()));

    const pvtest::ChildOutcome run = inOtherCopy([&] {
        op.run(*this);
        return QByteArray();
    });
    ASSERT_TRUE(run.finished) << op.what << " hangs";
    const QStringList said = QString::fromUtf8(run.said).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(said.isEmpty() ? QString() : said.last(), QString::fromUtf8(op.says)) << run.said.constData();
    expectNothingChangedOutside();
    struct stat st {};
    EXPECT_NE(::lstat(QFile::encodeName(planted).constData(), &st), 0) << "what was planted is still there";
    expectPlainSet(folder);
    const Layouts layouts = wholeLayouts(folder, op.what);
    EXPECT_EQ(layouts.count(kCode + u'/' + QString::fromUtf8(op.afterward)), 1u);
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedWhereFilesAreMade,
                         ::testing::Combine(::testing::ValuesIn(kPlantings),
                                            ::testing::Values(Plant::Link, Plant::HardLink, Plant::Pipe)),
                         [](const auto &info) {
                             const Planting &planting = std::get<0>(info.param);
                             return pvtest::testName(std::string(planting.op->what) + " " + planting.name + " "
                                                     + plantedWhat(std::get<1>(info.param)));
                         });

namespace {

// Another copy, or a user, meets a named pipe under the name of the journal
// or of a table of the set.
struct Meeting
{
    const char *what;
    const char *name;    // of the pipe
    bool inBackupFolder; // the pipe is there, not in the data folder
    const Operation *op;
    const char *says; // part of what it says
};

void PrintTo(const Meeting &m, std::ostream *os) { *os << m.what; }

const Operation kSave{"a save", false, [](PlantedNames &) {},
                      [](PlantedNames &t) {
                          const auto saved = layout::writeLayoutRecord(kCode, "Saved", values("saved", 20));
                          t.texts << (saved.written ? QStringLiteral("saved") : saved.error);
                      },
                      "", ""};

const Operation kOpen{"an open", false, [](PlantedNames &) {},
                      [](PlantedNames &t) {
                          DBSERVER d(FILESPEC(t.dataFile("layout.dbf")), true, true);
                          t.texts << (d.STATUS().isEmpty() ? QStringLiteral("opened") : d.STATUS());
                      },
                      "", ""};

const Meeting kMeetings[] = {
    {"a save meeting the journal", "merge.jnl", false, &kSave, "merge.jnl is a named pipe"},
    {"an open meeting the journal", "merge.jnl", false, &kOpen, "merge.jnl is a named pipe"},
    {"a backup meeting the journal", "merge.jnl", false, &kBackup, "merge.jnl is a named pipe"},
    {"a backup into a folder holding a journal", "merge.jnl", true, &kBackup,
     "merge.jnl is a named pipe. Pellandrovick reads and writes nothing it leads to or holds. Move it out of the chosen "
     "folder"},
    {"a restore over a table", "layout.dbf", false, &kRestore, "layout.dbf is a named pipe"},
    {"a backup of a table", "layout.dbf", false, &kBackup, "layout.dbf is a named pipe"},
};

struct APipe : PlantedNames, ::testing::WithParamInterface<Meeting>
{
};

} // namespace

TEST_P(APipe, IsNotWaitedOnAndTheMessageSaysWhatItIs)
{
    const Meeting &m = GetParam();
    m.op->prepare(*this);
    plant(QDir(m.inBackupFolder ? other.path() : data.path()).filePath(m.name), Plant::Pipe);
    const pvtest::ChildOutcome run = inOtherCopy([&] {
        m.op->run(*this);
        return QByteArray();
    });
    ASSERT_TRUE(run.finished) << m.what << " hangs";
    EXPECT_TRUE(QString::fromUtf8(run.said).contains(m.says)) << run.said.constData();
}

INSTANTIATE_TEST_SUITE_P(Planted, APipe, ::testing::ValuesIn(kMeetings),
                         [](const auto &info) { return pvtest::testName(info.param.what); });

namespace {

// Another user swaps a file the operation made for a link out of the folder
// or a pipe, just before the operation renames it into place or syncs it.
struct Swap
{
    const char *what;
    const Operation *op;
    const char *step; // the step before which the file is swapped
    const char *name; // the file swapped
    const char *says; // how its last message begins; empty: it says nothing
};

void PrintTo(const Swap &s, std::ostream *os) { *os << s.what; }

const Swap kSwaps[] = {
    {"restore", &kRestore, "rename layout.dbf.new layout.dbf", "layout.dbf.new",
     "WARNING!!! | An error has occurred, restore could not be completed. It has been undone"},
    {"the start-up merge", &kMerge, "sync temp.dbf", "temp.dbf", ""},
};

struct SwappedMidway : PlantedNames, ::testing::WithParamInterface<std::tuple<Swap, Plant>>
{
};

} // namespace

TEST_P(SwappedMidway, AFileSwappedForALinkOrAPipeIsNotTakenIn)
{
    const Swap &swap = std::get<0>(GetParam());
    const Plant p = std::get<1>(GetParam());
    swap.op->prepare(*this);
    const pv::dbf::FileStepHook hook = [&](const QString &step) {
        if (step == QLatin1String(swap.step))
            plant(dataFile(swap.name), p);
        return true;
    };
    const pvtest::ChildOutcome run = inOtherCopy([&] {
        if (swap.op == &kMerge) {
            pv::app::runStartupMerge(data.path(), {hook});
        } else {
            BackupContext c = context();
            c.beforeStep = hook;
            chosen = other.path();
            GETDATAFILES(c);
        }
        return QByteArray();
    });
    ASSERT_TRUE(run.finished) << swap.what << " hangs";
    EXPECT_TRUE(run.said.startsWith(swap.says)) << run.said.constData();
    if (*swap.says)
        EXPECT_TRUE(run.said.contains(QByteArray(swap.name) + " is " + plantedWhat(p))) << run.said.constData();
    expectNothingChangedOutside();
    expectPlainSet(data.path());
    wholeLayouts(data.path(), swap.what);
}

INSTANTIATE_TEST_SUITE_P(Planted, SwappedMidway,
                         ::testing::Combine(::testing::ValuesIn(kSwaps), ::testing::Values(Plant::Link, Plant::Pipe)),
                         [](const auto &info) {
                             return pvtest::testName(std::string(std::get<0>(info.param).what) + " "
                                                     + plantedWhat(std::get<1>(info.param)));
                         });

// The restore holds the tables it replaces so that no copy opens them
// meanwhile: only the folder's own table files, never a file a link leads
// to, nor the folder's lock file under a table's name.
TEST_F(PlantedNames, TheRestoreHoldsNoFileBeyondTheTablesItReplaces)
{
    backupWith(data.path(), other.path(), "Restored");
    for (const bool lockFile : {false, true}) {
        SCOPED_TRACE(lockFile ? "the lock file under a table's name" : "a link out of the folder");
        const QString held = lockFile ? dataFile(pv::dbf::kFolderLockFile) : victim;
        QFile::remove(dataFile("seating.dbf"));
        const QByteArray at = QFile::encodeName(dataFile("seating.dbf"));
        ASSERT_EQ(lockFile ? ::link(QFile::encodeName(held).constData(), at.constData())
                           : ::symlink(QFile::encodeName(held).constData(), at.constData()),
                  0);
        const pvtest::ChildOutcome run = inOtherCopy([&] {
            BackupContext c = context();
            QByteArray lockedAt;
            c.beforeStep = [&](const QString &step) {
                const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0 && pv::dbf::io::othersHold(fd, F_WRLCK, pv::dbf::io::kOpenByte) && lockedAt.isEmpty())
                    lockedAt = step.toUtf8();
                if (fd >= 0)
                    ::close(fd);
                return true;
            };
            chosen = other.path();
            GETDATAFILES(c);
            return lockedAt.isEmpty() ? QByteArray("not held") : "held at " + lockedAt;
        });
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.said.toStdString(), "not held");
        expectNothingChangedOutside();
        QFile::remove(dataFile("seating.dbf"));
        ASSERT_TRUE(QFile::copy(otherFile("seating.dbf"), dataFile("seating.dbf")));
    }
}

} // namespace planted_names_test
