// Names in a shared data folder that another user planted: a symbolic link
// out of the folder, a second name (hard link) of a file elsewhere, a named
// pipe. Under the name of a table, its memo file or an index, a link or a
// pipe is refused with a message that says what it is, and a second name is
// written only in a copy of the table's own; under the name of
// the rewrite log, it is never read, emptied or written, and the save makes
// a log of its own. Nothing outside the folder changes, and nothing hangs:
// each step runs in a child process that must finish.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/folderlock.h"
#include "tests/support/child.h"
#include "tests/support/dbfread.h"
#include "tests/support/planted.h"
#include "tests/support/testname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>
#include <ostream>
#include <string>

namespace dbf_planted_test {

using namespace pv::dbf;

namespace {

using pvtest::Plant;
using pvtest::plantedWhat;
using pvtest::sumOf;

struct Planted : ::testing::Test
{
    QTemporaryDir folder, outside;
    QString victim;
    QByteArray victimBefore;

    QString at(const QString &name) const { return QDir(folder.path()).filePath(name); }

    void SetUp() override
    {
        guardFolder(folder.path());
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(at("t.dbf")), {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}, true));
        DBSERVER t(FILESPEC(at("t.dbf")), false, false);
        for (const char *name : {"first", "second"}) {
            ASSERT_TRUE(t.APPEND());
            t.FIELDPUT("NAME", name);
            t.FIELDPUT("NOTE", QStringLiteral("the note of %1").arg(name));
        }
        ASSERT_TRUE(t.CREATEINDEX(FILESPEC(at("t.ntx")), "NAME"));
        ASSERT_TRUE(t.CLOSE());
    }
    void TearDown() override { guardFolder(QString()); }

    // Puts p under name. The victim outside the folder is the file the
    // name stood for (or, where there was none, a file of the user's), and
    // a link or a second name leads to it.
    void plant(const QString &name, Plant p)
    {
        victim = QDir(outside.path()).filePath("victim");
        if (QFile::exists(at(name))) {
            ASSERT_TRUE(QFile::rename(at(name), victim));
        } else {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("a file of the user's, outside the data folder");
        }
        ASSERT_TRUE(pvtest::plant(at(name), p, victim));
        victimBefore = sumOf(victim);
    }
    void expectVictimUnchanged() const { EXPECT_EQ(sumOf(victim), victimBefore) << "written through to the file outside"; }
};

// Opens the table read-only and reads every note, then saves a new name and
// note into the first record; "saved" when all went well.
QByteArray openAndSave(const QString &table)
{
    {
        DBSERVER t(FILESPEC(table), true, true);
        if (!t.STATUS().isEmpty())
            return "read: " + t.STATUS().toUtf8();
        for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
            t.FIELDGET("NOTE");
    }
    DBSERVER t{FILESPEC(table)};
    if (!t.STATUS().isEmpty())
        return "write: " + t.STATUS().toUtf8();
    t.GOTOP();
    t.FIELDPUT("NAME", QStringLiteral("saved"));
    t.FIELDPUT("NOTE", QStringLiteral("the saved note"));
    if (!t.COMMIT())
        return "commit: " + t.STATUS().toUtf8();
    return t.CLOSE() ? "saved" : "close: " + t.STATUS().toUtf8();
}

struct PlantedLog : Planted, ::testing::WithParamInterface<Plant>
{
};

} // namespace

TEST_P(PlantedLog, ALogPlantedBesideATableIsNeitherReadNorWrittenThroughAndASaveMakesItsOwn)
{
    plant("t.dbf.pvr", GetParam());
    const pvtest::ChildOutcome run = pvtest::runInChild([&] { return openAndSave(at("t.dbf")); });
    ASSERT_TRUE(run.finished) << "hangs on " << plantedWhat(GetParam());
    EXPECT_EQ(run.said.toStdString(), "saved");
    expectVictimUnchanged();

    EXPECT_TRUE(pvtest::plainFile(at("t.dbf.pvr"))) << "the log is a file of the table's own";
    DBSERVER t(FILESPEC(at("t.dbf")), true, true);
    EXPECT_EQ(t.checkWhole(), "");
    EXPECT_EQ(pvtest::readWithDbfread(at("t.dbf"), {"NAME", "NOTE"}),
              QStringList({"saved/the saved note", "second/the note of second"}));
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedLog, ::testing::Values(Plant::Link, Plant::HardLink, Plant::Pipe),
                         [](const auto &info) { return pvtest::testName(plantedWhat(info.param)); });

namespace {

struct Kept
{
    const char *name;
    // Opens what the name belongs to and writes into it; what the engine said.
    QByteArray (*use)(const QString &folder);
};

QByteArray saveIn(const QString &folder) { return openAndSave(QDir(folder).filePath("t.dbf")); }

QByteArray orderBy(const QString &folder)
{
    DBSERVER t(FILESPEC(QDir(folder).filePath("t.dbf")));
    if (!t.SETINDEX(FILESPEC(QDir(folder).filePath("t.ntx"))))
        return "index: " + t.STATUS().toUtf8();
    return saveIn(folder);
}

void PrintTo(const Kept &k, std::ostream *os) { *os << k.name; }

const Kept kKept[] = {{"t.dbf", saveIn}, {"t.dbt", saveIn}, {"t.ntx", orderBy}};

struct PlantedFile : Planted, ::testing::WithParamInterface<std::tuple<Kept, Plant>>
{
};

} // namespace

// A link or a pipe is refused, and the refusal names the file, says what it
// is and advises nothing that hides the user's files; a second name of a
// file elsewhere is read, and the save makes the table's own copy first, so
// that the file elsewhere keeps its bytes.
TEST_P(PlantedFile, ATableMemoOrIndexPlantedInItsPlaceIsRefusedOrWrittenOnlyInACopyOfItsOwn)
{
    const Kept kept = std::get<0>(GetParam());
    const Plant p = std::get<1>(GetParam());
    const QString name = QString::fromLatin1(kept.name);
    plant(name, p);
    const QString folderPath = folder.path();
    const pvtest::ChildOutcome run = pvtest::runInChild([&] { return kept.use(folderPath); });
    ASSERT_TRUE(run.finished) << "hangs on " << plantedWhat(p);
    const QString said = QString::fromUtf8(run.said);
    switch (p) {
    case Plant::Link:
        EXPECT_TRUE(said.endsWith(name + " is a symbolic link: Pellandrovick opens only the file itself. Replace the "
                                         "link with the file it points to."))
            << said.toStdString();
        break;
    case Plant::Pipe:
        EXPECT_TRUE(said.endsWith(name + " is a named pipe, not a plain file: Pellandrovick opens only plain files "
                                         "and leaves this one as it is."))
            << said.toStdString();
        break;
    case Plant::HardLink:
        EXPECT_EQ(said.toStdString(), "saved");
        // The save leaves the index alone: only the table and memo are written.
        if (name != u"t.ntx")
            EXPECT_TRUE(pvtest::plainFile(at(name))) << "written without a copy of its own";
        break;
    }
    expectVictimUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedFile,
                         ::testing::Combine(::testing::ValuesIn(kKept),
                                            ::testing::Values(Plant::Link, Plant::HardLink, Plant::Pipe)),
                         [](const auto &info) {
                             return pvtest::testName(std::string(std::get<0>(info.param).name) + " "
                                                     + plantedWhat(std::get<1>(info.param)));
                         });

// A link another user made is neither followed nor mended: under a table,
// memo or index name the text says whose it is and advises nothing; under
// the log's name the save makes a log of its own. Nothing outside changes.
TEST_F(Planted, ALinkMadeByAnotherUserIsRefusedAsTheirsUnderEveryName)
{
    const std::optional<pvtest::SystemUser> nobody = pvtest::systemUser("nobody");
    if (!nobody || ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    const QString folderPath = folder.path();
    for (const Kept &kept : kKept) {
        const QString name = QString::fromLatin1(kept.name);
        SCOPED_TRACE(kept.name);
        const QString saved = at(name + ".saved");
        ASSERT_TRUE(QFile::copy(at(name), saved));
        QFile::remove(QDir(outside.path()).filePath("victim"));
        plant(name, Plant::Link);
        ASSERT_EQ(::lchown(QFile::encodeName(at(name)).constData(), nobody->uid, nobody->gid), 0);
        const pvtest::ChildOutcome run = pvtest::runInChild([&] { return kept.use(folderPath); });
        ASSERT_TRUE(run.finished);
        EXPECT_TRUE(run.said.endsWith(QFile::encodeName(name)
                                      + " is a symbolic link made by another user: Pellandrovick neither follows nor "
                                        "changes it."))
            << run.said.toStdString();
        expectVictimUnchanged();
        EXPECT_TRUE(QFileInfo(at(name)).isSymLink());
        QFile::remove(at(name));
        ASSERT_TRUE(QFile::rename(saved, at(name)));
    }
    QFile::remove(QDir(outside.path()).filePath("victim"));
    plant("t.dbf.pvr", Plant::Link);
    ASSERT_EQ(::lchown(QFile::encodeName(at("t.dbf.pvr")).constData(), nobody->uid, nobody->gid), 0);
    const pvtest::ChildOutcome run = pvtest::runInChild([&] { return saveIn(folderPath); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.said.toStdString(), "saved");
    expectVictimUnchanged();
}

// What the user is told of each name the program does not open: what the
// file is, and nothing that would hide a file of theirs.
TEST_F(Planted, EachRefusalNamesTheFileAndSaysWhatItIs)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("f.dbf"));
    ASSERT_EQ(::link(QFile::encodeName(at("t.dbf")).constData(), QFile::encodeName(at("own.jnl")).constData()), 0);
    struct Case
    {
        const char *name;
        io::Names names;
        const char *told;
    };
    const Case cases[] = {
        {"f.dbf", io::Names::Several,
         "f.dbf is a folder, not a plain file: Pellandrovick opens only plain files and leaves this one as it is."},
        {"own.jnl", io::Names::One,
         "own.jnl is one of several names of one file (a hard link): Pellandrovick makes this file itself and uses it "
         "under one name only, so it leaves this one as it is."},
        {"own.jnl", io::Names::Several, ""},
        // A snapshot of the program's own file, made by this user.
        {"own.jnl", io::Names::OwnLinked, ""},
        {"t.dbf", io::Names::Several, ""},
        {"absent.dbf", io::Names::One, ""},
        {"theirs.jnl", io::Names::OwnLinked,
         "theirs.jnl is one of several names of a file that another user owns (a hard link): Pellandrovick neither "
         "reads nor changes it."},
        {"theirs.jnl", io::Names::Several, ""},
    };
    const std::optional<pvtest::SystemUser> nobody = pvtest::systemUser("nobody");
    ASSERT_TRUE(QFile::copy(at("t.dbf"), at("theirs")));
    ASSERT_EQ(::link(QFile::encodeName(at("theirs")).constData(), QFile::encodeName(at("theirs.jnl")).constData()), 0);
    const bool othersFile = nobody && ::geteuid() == 0
                            && ::chown(QFile::encodeName(at("theirs")).constData(), nobody->uid, nobody->gid) == 0;
    for (const Case &c : cases) {
        if (!othersFile && QByteArray(c.name) == "theirs.jnl")
            continue; // only root can give a file to another user

        SCOPED_TRACE(c.name);
        EXPECT_EQ(io::notOwn(at(c.name), c.names).toStdString(), c.told);
        QString why;
        const int fd = io::openOwn(at(c.name), O_RDONLY, &why, c.names);
        if (fd >= 0)
            ::close(fd);
        if (*c.told)
            EXPECT_EQ(why.toStdString(), c.told);
        else
            EXPECT_EQ(fd >= 0, QFile::exists(at(c.name)));
    }
}

// Emptying a table makes its memo file anew; the file it goes on writing is
// the one it made, whatever a racer puts under the name meanwhile.
TEST_F(Planted, AnEmptiedTableWritesItsMemosIntoTheFileItMadeWhateverTheNameBecomes)
{
    victim = QDir(outside.path()).filePath("victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'v'));
    }
    victimBefore = sumOf(victim);
    const QByteArray memo = QFile::encodeName(at("t.dbt"));
    const QByteArray racer = QFile::encodeName(at("racer"));
    const QByteArray target = QFile::encodeName(victim);
    for (int round = 0; round < 150 && !HasFailure(); ++round) {
        ASSERT_TRUE(DBSERVER::CREATE(FILESPEC(at("t.dbf")), {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}, true));
        DBSERVER t(FILESPEC(at("t.dbf")), false, false);
        ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
        std::atomic<bool> racing{true};
        std::thread putLink([&] {
            while (racing.load()) {
                ::unlink(racer.constData());
                if (::symlink(target.constData(), racer.constData()) == 0)
                    ::rename(racer.constData(), memo.constData());
            }
        });
        t.ZAP();
        racing = false;
        putLink.join();
        t.APPEND();
        t.FIELDPUT("NOTE", QString(2000, u'n'));
        t.COMMIT();
        t.CLOSE();
        QFile::remove(at("t.dbt"));
        expectVictimUnchanged();
    }
}

} // namespace dbf_planted_test
