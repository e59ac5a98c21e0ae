// A disk that fills up or fails during the start-up merge: the tables that
// could not be merged are named in what the user is told, the user's stay as
// they were, and the next start with room merges them.
#include "app/startup_merge.h"

#include "platform/dbf/dbserver.h"
#include "platform/gui/msgbox.h"
#include "tests/app/startup_merge_fixture.h"
#include "tests/support/restore.h"
#include "tests/support/tempdata.h"

#include <QFile>

#include <gtest/gtest.h>

namespace startup_merge_space_test {

using namespace mergefx;

namespace {

struct Boxes
{
    QStringList said; // texts of the boxes that are not the question
    pv::gui::ScopedAnswerer answers{[this](const pv::gui::BoxRequest &r) {
        if (r.buttons != pv::gui::Buttons::YesNo)
            said << r.text;
        return pv::gui::Reply::Yes;
    }};
};

struct Table
{
    const char *delivered;
    const char *what;
    Snapshot (*read)(const QString &, const QString &);
    Snapshot merged;
    const char *user;
};

const Table kTables[] = {
    {"xlayout.dbf", "layouts", layoutsIn, mergedLayouts(), "layout.dbf"},
    {"xformats.dbf", "stock formats", formatsIn, mergedFormats(), "formats.dbf"},
    {"xseating.dbf", "seating blocks", seatingIn, mergedSeating(), "seating.dbf"},
};

// Every write from the given one on fails as on a full disk.
struct FullDiskAfter
{
    explicit FullDiskAfter(int writes)
    {
        pv::dbf::setWriteHook([this, writes] { return seen++ < writes; });
    }
    ~FullDiskAfter() { pv::dbf::setWriteHook({}); }
    int seen = 0;
};

} // namespace

// The user answered Yes: a failing disk (once, or for good from that call
// on) or a full disk at any file call of the merge leaves every table it
// did not merge named in what the user is told, and nothing of the user's
// lost: the next start merges it all.
TEST(StartupMergeSpace, EveryTableAFaultLeavesUnmergedIsNamed)
{
    using pv::dbf::FileCall;
    using pv::dbf::WriteFault;
    const pvtest::Restore faults(pv::dbf::setFaultHook);
    std::vector<FileCall> calls;
    {
        pvtest::TempDataFolder dir;
        writeUser(dir.path());
        writeDelivered(dir.path());
        Boxes run;
        pv::dbf::setFaultHook([&](FileCall call) {
            calls.push_back(call);
            return WriteFault::None;
        });
        ASSERT_TRUE(pv::app::runStartupMerge(dir.path()));
        pv::dbf::setFaultHook({});
        ASSERT_TRUE(run.said.isEmpty());
    }
    ASSERT_GT(calls.size(), 20u);
    enum class Fault { Once, Lasting, Full };
    for (int faultAt = 0; faultAt < int(calls.size()); ++faultAt) {
        for (const Fault fault : {Fault::Once, Fault::Lasting, Fault::Full}) {
            // A full disk stops only what takes new room.
            if (fault == Fault::Full && calls[size_t(faultAt)] != FileCall::Write)
                continue;
            const std::string where = "call " + std::to_string(faultAt) + (fault == Fault::Once      ? ", failing once"
                                                            : fault == Fault::Lasting ? ", failing for good"
                                                                                      : ", full");
            SCOPED_TRACE(where);
            pvtest::TempDataFolder dir;
            writeUser(dir.path());
            writeDelivered(dir.path());
            Boxes run;
            int seen = 0;
            pv::dbf::setFaultHook([&](FileCall) {
                const int call = seen++;
                if (call == faultAt || (fault == Fault::Lasting && call > faultAt))
                    return fault == Fault::Full ? WriteFault::NoSpace : WriteFault::IoError;
                return WriteFault::None;
            });
            EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
            pv::dbf::setFaultHook({});
            const QString said = run.said.join(u'\n');
            for (const Table &t : kTables) {
                if (QFile::exists(at(dir.path(), t.delivered)))
                    EXPECT_TRUE(said.contains(t.what)) << t.what << " not merged, and the user was told: "
                                                       << said.toStdString();
            }
            Boxes next;
            EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
            EXPECT_TRUE(next.said.isEmpty()) << next.said.join(u'\n').toStdString();
            for (const Table &t : kTables) {
                EXPECT_FALSE(QFile::exists(at(dir.path(), t.delivered))) << t.what;
                EXPECT_EQ(t.read(dir.path(), t.user), t.merged) << t.what;
            }
        }
    }
}

TEST(StartupMergeSpace, TablesLeftUnmergedByAFullDiskAreNamedAndMergedAtTheNextStart)
{
    const auto &tables = kTables;
    // How many writes an undisturbed merge makes; the disk then fills at
    // points all through it, from the first write to none.
    int total = 0;
    {
        pvtest::TempDataFolder dir;
        writeUser(dir.path());
        writeDelivered(dir.path());
        Boxes run;
        FullDiskAfter never(1 << 30);
        ASSERT_TRUE(pv::app::runStartupMerge(dir.path()));
        total = never.seen;
    }
    ASSERT_GT(total, 20);
    for (int writes = 0; writes <= total; writes += qMin(12, qMax(1, total - writes))) {
        pvtest::TempDataFolder dir;
        writeUser(dir.path());
        writeDelivered(dir.path());
        const Snapshot before[] = {layoutsIn(dir.path()), formatsIn(dir.path()), seatingIn(dir.path())};
        const char *userFiles[] = {"layout.dbf", "formats.dbf", "seating.dbf"};
        {
            Boxes run;
            {
                FullDiskAfter full(writes);
                EXPECT_TRUE(pv::app::runStartupMerge(dir.path())) << writes;
            }
            QStringList waiting;
            for (size_t i = 0; i < 3; ++i) {
                const Table &t = tables[i];
                const bool merged = !QFile::exists(at(dir.path(), t.delivered));
                const Snapshot now = t.read(dir.path(), userFiles[i]);
                EXPECT_EQ(now, merged ? t.merged : before[i]) << writes << " " << t.what;
                if (!merged)
                    waiting << t.what;
            }
            if (waiting.isEmpty()) {
                EXPECT_TRUE(run.said.isEmpty()) << writes;
            } else {
                ASSERT_EQ(run.said.size(), 1) << writes << " " << waiting.join(',').toStdString();
                EXPECT_TRUE(run.said[0].startsWith("The disk of the data folder is full: the delivered "))
                    << run.said[0].toStdString();
                // What was not merged, then what was: each names its own.
                const QString notMerged = run.said[0].section("\n\n", 0, 0);
                const QString summary = run.said[0].section("\n\n", 1);
                const bool someMerged = waiting.size() < 3;
                EXPECT_EQ(summary.startsWith("The delivered "), someMerged) << summary.toStdString();
                EXPECT_TRUE(summary.endsWith("will be tried again at the next start.")) << summary.toStdString();
                EXPECT_EQ(summary.contains("Nothing of yours has changed"), !someMerged) << summary.toStdString();
                for (const Table &t : tables) {
                    EXPECT_EQ(notMerged.contains(t.what), waiting.contains(t.what))
                        << writes << ": " << run.said[0].toStdString();
                    EXPECT_EQ(summary.section(';', 0, 0).contains(t.what), someMerged && !waiting.contains(t.what))
                        << writes << ": " << summary.toStdString();
                }
            }
        }
        Boxes next;
        EXPECT_TRUE(pv::app::runStartupMerge(dir.path()));
        EXPECT_TRUE(next.said.isEmpty()) << writes;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(QFile::exists(at(dir.path(), tables[i].delivered))) << writes;
            EXPECT_EQ(tables[i].read(dir.path(), userFiles[i]), tables[i].merged) << writes << " " << tables[i].what;
        }
    }
}

} // namespace startup_merge_space_test
