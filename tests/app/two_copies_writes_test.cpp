// A copy of the program writes into a table it has had open all along (the
// theater setup holds the seating table for as long as it is shown) while
// another copy backs the data files up: the write, a record changed or one
// added, waits for the backup, so that the backup is one moment's set and
// the write lands after it.
#include "tests/tools/backup_fixture.h"

#include "tests/support/pipe.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/folderlock.h"
#include "seating/setupfiles.h"

#include <functional>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace two_copies_writes_test {

using namespace backupfx;
using pvtest::Pipe;

namespace {

struct Write
{
    const char *what;
    std::function<bool(pv::seating::SEATING &)> write; // leaves a block of this section
    const char *section;
};

const Write kWrites[] = {
    {"edit",
     [](pv::seating::SEATING &t) {
         t.GOBOTTOM();
         t.setSECTION(QStringLiteral("Edited meanwhile"));
         return t.COMMIT();
     },
     "Edited meanwhile"},
    {"add",
     [](pv::seating::SEATING &t) {
         if (!t.APPEND())
             return false;
         t.setTHEATER(QStringLiteral("Grand"));
         t.setSECTION(QStringLiteral("Added meanwhile"));
         return t.COMMIT();
     },
     "Added meanwhile"},
};

void PrintTo(const Write &w, std::ostream *os) { *os << w.what; }

struct TwoCopiesWriting : Backup, ::testing::WithParamInterface<Write>
{
    void SetUp() override
    {
        data.enter();
        pv::dbf::guardFolder(data.path());
    }
    void TearDown() override { pv::dbf::guardFolder(QString()); }
};

QStringList sectionsIn(const QString &folder)
{
    pv::seating::OpenArgs at;
    at.file = QDir(folder).filePath(QStringLiteral("seating.dbf"));
    pv::seating::SEATING t(at);
    QStringList out;
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
        out << t.SECTION().trimmed();
    out.sort();
    return out;
}

TEST_P(TwoCopiesWriting, AWriteInAnOpenTheaterSetupWaitsForABackupByAnotherCopy)
{
    {
        pv::seating::OpenArgs at;
        at.file = data.file(QStringLiteral("seating.dbf"));
        pv::seating::SEATING t(at);
        ASSERT_TRUE(t.APPEND());
        t.setTHEATER(QStringLiteral("Grand"));
        t.setSECTION(QStringLiteral("Stalls"));
        ASSERT_TRUE(t.CLOSE());
    }
    const QStringList before = sectionsIn(data.path());
    Pipe opened, go, told;
    const pid_t copy = ::fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        pv::seating::SeatingSetupFiles files(data.path());
        opened.send(files.isOpen() ? "o" : "x");
        go.receiveOne();
        pv::dbf::setWaitHook([&](const QString &what) {
            if (!what.isEmpty())
                told.send("w");
        });
        told.send(GetParam().write(files.table()) ? "s" : "f");
        ::_exit(0);
    }
    ASSERT_EQ(opened.receiveOne(), 'o');
    chosen = other.path();
    char seen = 0;
    BackupContext c = context();
    c.beforeStep = [&](const QString &step) {
        if (step.startsWith("copy ") && step.endsWith("seating.dbf seating.dbf.new")) {
            go.send("g");
            seen = told.receiveOne();
        }
        return true;
    };
    texts.clear();
    EXPECT_TRUE(SAVEDATAFILES(c));
    EXPECT_EQ(texts.value(0), "Backup is complete | Data files have been copied.");
    EXPECT_EQ(seen, 'w') << "the write waits for the backup";
    char last = seen;
    while (last == 'w')
        last = told.receiveOne();
    EXPECT_EQ(last, 's') << "and is saved once it is done";
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);

    EXPECT_EQ(sectionsIn(other.path()), before) << "the backup holds the set as it was";
    EXPECT_TRUE(sectionsIn(data.path()).contains(GetParam().section));
}

INSTANTIATE_TEST_SUITE_P(EditOrAdd, TwoCopiesWriting, ::testing::ValuesIn(kWrites),
                         [](const auto &info) { return std::string(info.param.what); });

} // namespace

} // namespace two_copies_writes_test
