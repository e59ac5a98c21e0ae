// The theater setup's opening copy, replaced by another user of the shared
// folder while the setup is open: with a link to a seating table elsewhere,
// a second name of one, or a named pipe. Cancel does not roll back to what
// it finds there, nor wait on it: it says what the copy is, the seating
// table keeps the blocks it holds, and the table elsewhere is not touched.
// A second name is planted when it is of another user's file (a snapshot's
// second name of the copy is the user's own).
#include "seating/setupfiles.h"

#include "tests/seating/blocks.h"
#include "tests/support/child.h"
#include "tests/support/planted.h"
#include "tests/support/tempdata.h"
#include "tests/support/testname.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace setup_planted_test {

using namespace pv::seating;
using pvtest::Plant;
using pvtest::plantedWhat;
using pvtest::sumOf;

namespace {

struct PlantedCopy : ::testing::TestWithParam<Plant>
{
};

} // namespace

TEST_P(PlantedCopy, CancelDoesNotRollBackToItAndSaysWhatItIs)
{
    pvtest::TempDataFolder data;
    QTemporaryDir outside;
    seatingtest::makeGrandSeating(data.path());
    // A seating table elsewhere, of another theater.
    const QString elsewhere = QDir(outside.path()).filePath("seating.dbf");
    ASSERT_TRUE(SEATING::CREATETABLE(pv::dbf::FILESPEC(elsewhere), true));
    {
        OpenArgs at;
        at.file = elsewhere;
        SEATING t(at);
        seatingtest::addBlock(t, "Civic", "Elsewhere");
    }
    if (GetParam() == Plant::HardLink) {
        const auto nobody = pvtest::systemUser("nobody");
        if (!nobody)
            GTEST_SKIP() << "needs root to give a file to another user";
        ASSERT_EQ(::chown(QFile::encodeName(elsewhere).constData(), nobody->uid, nobody->gid), 0);
    }
    const QByteArray elsewhereSum = sumOf(elsewhere);

    const pvtest::ChildOutcome run = pvtest::runInChild([&] {
        SeatingSetupFiles files(data.path());
        if (!files.writeCopy(kOpeningCopy))
            return "copy: " + files.failure().toUtf8();
        if (!pvtest::plant(data.file(kOpeningCopy), GetParam(), elsewhere))
            return QByteArray("could not plant");
        seatingtest::addBlock(files.table(), "Grand", "Box");
        const auto rolled = files.rollBackTo(kOpeningCopy);
        return (rolled == SeatingSetupFiles::Rollback::Done ? "rolled back: " : "not rolled back: ")
               + files.failure().toUtf8();
    });
    ASSERT_TRUE(run.finished) << "hangs on " << plantedWhat(GetParam());
    EXPECT_TRUE(run.said.startsWith("not rolled back: ")) << run.said.constData();
    EXPECT_TRUE(run.said.contains("seatsave.dbf is ") && run.said.contains(plantedWhat(GetParam())))
        << run.said.constData();
    EXPECT_EQ(sumOf(elsewhere), elsewhereSum) << "the table elsewhere was written";
    EXPECT_TRUE(pvtest::plainFile(data.file("seating.dbf")));
    EXPECT_EQ(seatingtest::blocksIn(data.path()), QStringList({"Grand/Balcony", "Grand/Box", "Grand/Stalls"}));
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedCopy, ::testing::Values(Plant::Link, Plant::HardLink, Plant::Pipe),
                         [](const auto &info) { return pvtest::testName(plantedWhat(info.param)); });

} // namespace setup_planted_test
