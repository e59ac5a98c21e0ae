// A layout save stopped at each of its writes, by a crash or a full disk,
// and two copies of the program saving at once: afterwards the layout file
// holds each layout whole and once, and its memo file does not grow
// without bound.
#include "tests/support/tempdata.h"

#include "layout/saveform.h"
#include "platform/dbf/dbserver.h"
#include "platform/gui/msgbox.h"
#include "tables/layouts.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace pv;

namespace {

const QString kCode = QStringLiteral("T401");

// Every field a save writes, tagged so that two versions differ in each.
layout::LayoutRecordValues values(char tag, int textLength)
{
    layout::LayoutRecordValues v;
    for (int n = 0; n < layout::kSlotCount; ++n) {
        v.descriptors[n] = QStringLiteral("%1 slot %2").arg(QChar(tag)).arg(n + 1).leftJustified(80);
        v.texts[n] = QString(textLength, QChar(tag)) + QString::number(n + 1);
    }
    v.dateStamp = QStringLiteral("2020010") + QChar(tag);
    v.timeStamp = QStringLiteral("10:00:0") + QChar(tag);
    v.stubSide = QString(QChar(tag));
    return v;
}

struct Stored
{
    QStringList fields;
    bool operator==(const Stored &) const = default;
};

Stored expected(const layout::LayoutRecordValues &v)
{
    Stored s;
    for (int n = 0; n < layout::kSlotCount; ++n)
        s.fields << v.descriptors[n] << v.texts[n].value_or(QString());
    s.fields << v.dateStamp << v.timeStamp << v.stubSide;
    return s;
}

// The records of that name, as a fresh start reads them.
std::vector<Stored> recordsNamed(const QString &name)
{
    std::vector<Stored> out;
    tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
    EXPECT_TRUE(f.STATUS().isEmpty()) << f.STATUS().toStdString();
    for (f.GOTOP(); !f.EOF_(); f.SKIP()) {
        if (f.FOID().toString().trimmed() != kCode || f.LODE().toString().trimmed() != name)
            continue;
        Stored s;
        for (int n = 1; n <= layout::kSlotCount; ++n)
            s.fields << f.OB(n).toString() << f.OT(n).toString();
        s.fields << f.DSTAMP().toString() << f.TSTAMP().toString() << f.XTRA().toString();
        EXPECT_TRUE(f.MEMODAMAGE().isEmpty()) << f.MEMODAMAGE().toStdString();
        out.push_back(s);
    }
    f.CLOSE();
    return out;
}

int recordCount()
{
    tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
    const int n = f.RECCOUNT();
    f.CLOSE();
    return n;
}

// The memo file's next free block never points past what it holds.
void expectNextFreeWithinFile(const std::string &where)
{
    QFile dbt(QStringLiteral("layout.dbt"));
    ASSERT_TRUE(dbt.open(QIODevice::ReadOnly));
    const QByteArray head = dbt.read(4);
    ASSERT_EQ(head.size(), 4);
    const qint64 blocks = (dbt.size() + 511) / 512;
    EXPECT_LE(qint64(qFromLittleEndian<quint32>(head.constData())), blocks) << where;
}

// The engine's writes during one save, counted by letting them all pass.
int writesOfSave(const QString &name, const layout::LayoutRecordValues &before, const layout::LayoutRecordValues &after)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    if (!name.isEmpty())
        EXPECT_TRUE(layout::writeLayoutRecord(kCode, name, before).written);
    int writes = 0;
    dbf::setWriteHook([&] { return ++writes > 0; });
    EXPECT_TRUE(layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), after).written);
    dbf::setWriteHook({});
    return writes;
}

struct Case
{
    const char *name;
    int oldLength, newLength;
    bool existing; // saved over an existing layout, or a new one
};

const Case kCases[] = {
    {"shorter texts", 700, 20, true},
    {"equal texts", 300, 300, true},
    {"longer texts", 20, 1500, true},
    {"new layout", 0, 300, false},
};

TEST(SaveFaults, AKillBeforeAnyWriteLeavesTheLayoutWholeOldOrNew)
{
    pv::gui::ScopedAnswerer noBoxes([](const pv::gui::BoxRequest &) { return pv::gui::Reply::Cancel; });
    for (const Case &c : kCases) {
        const auto before = values('a', c.oldLength);
        const auto after = values('b', c.newLength);
        const int writes = writesOfSave(c.existing ? QStringLiteral("Gala") : QString(), before, after);
        ASSERT_GT(writes, 2) << c.name;
        bool sawOld = false, sawNew = false;
        for (int kill = 0; kill <= writes; ++kill) {
            const std::string where = std::string(c.name) + ", kill before write " + std::to_string(kill);
            pvtest::TempDataFolder data(true);
            data.enter();
            if (c.existing)
                ASSERT_TRUE(layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), before).written);
            const int count = recordCount();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int seen = 0;
                dbf::setWriteHook([&] {
                    if (seen++ == kill)
                        ::_exit(0);
                    return true;
                });
                layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), after);
                ::_exit(3); // every write passed
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), kill == writes ? 3 : 0) << where;

            const std::vector<Stored> found = recordsNamed(QStringLiteral("Gala"));
            EXPECT_EQ(recordCount(), count + (c.existing ? 0 : int(found.size()))) << where << ": no blank record";
            if (c.existing) {
                ASSERT_EQ(found.size(), 1u) << where;
            } else {
                ASSERT_LE(found.size(), 1u) << where;
            }
            const bool isOld = c.existing ? found[0] == expected(before) : found.empty();
            const bool isNew = !found.empty() && found[0] == expected(after);
            EXPECT_TRUE(isOld || isNew) << where << ": the record is half old, half new";
            sawOld = sawOld || isOld;
            sawNew = sawNew || isNew;

            // The next save after the start works as usual.
            ASSERT_TRUE(layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), values('c', 100)).written) << where;
            EXPECT_EQ(recordsNamed(QStringLiteral("Gala")), std::vector<Stored>{expected(values('c', 100))}) << where;
            expectNextFreeWithinFile(where);
        }
        EXPECT_TRUE(sawOld && sawNew) << c.name;
    }
}

TEST(SaveFaults, AFullDiskAtAnyWriteSaysWhyAndLeavesTheLayoutAsItWas)
{
    pv::gui::ScopedAnswerer noBoxes([](const pv::gui::BoxRequest &) { return pv::gui::Reply::Cancel; });
    for (const Case &c : kCases) {
        const auto before = values('a', c.oldLength);
        const auto after = values('b', c.newLength);
        const int writes = writesOfSave(c.existing ? QStringLiteral("Gala") : QString(), before, after);
        for (int full = 0; full < writes; ++full) {
            const std::string where = std::string(c.name) + ", disk full from write " + std::to_string(full);
            pvtest::TempDataFolder data(true);
            data.enter();
            if (c.existing)
                ASSERT_TRUE(layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), before).written);
            const int count = recordCount();
            int seen = 0;
            dbf::setWriteHook([&] { return seen++ < full; });
            const layout::SaveOutcome outcome = layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), after);
            dbf::setWriteHook({});

            const std::vector<Stored> found = recordsNamed(QStringLiteral("Gala"));
            EXPECT_EQ(recordCount(), count + (c.existing ? 0 : int(found.size()))) << where << ": no blank record";
            if (outcome.written) {
                // Only giving back the old texts' space was refused.
                EXPECT_EQ(found, std::vector<Stored>{expected(after)}) << where;
            } else {
                EXPECT_TRUE(outcome.error.contains(u"No space left on device")) << where << ": "
                                                                                  << outcome.error.toStdString();
                EXPECT_EQ(found, c.existing ? std::vector<Stored>{expected(before)} : std::vector<Stored>{}) << where;
            }
            expectNextFreeWithinFile(where);

            // Once there is room again the same save goes through, once.
            ASSERT_TRUE(layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), after).written) << where;
            EXPECT_EQ(recordsNamed(QStringLiteral("Gala")), std::vector<Stored>{expected(after)}) << where;
            EXPECT_EQ(recordCount(), count + (c.existing ? 0 : 1)) << where;
        }
    }
}

TEST(SaveFaults, SavingOneLayoutAThousandTimesKeepsTheMemoFileBounded)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    const int lengths[] = {40, 900, 3000, 10};
    ASSERT_TRUE(layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), values('a', 3000)).written);
    const qint64 start = QFileInfo(QStringLiteral("layout.dbt")).size();
    // One save of the longest texts: 42 memos of 6 blocks.
    const qint64 oneSave = 42 * 6 * 512;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), values(char('a' + i % 20), lengths[i % 4]))
                        .written)
            << i;
    EXPECT_LE(QFileInfo(QStringLiteral("layout.dbt")).size(), start + 2 * oneSave);
    EXPECT_EQ(recordsNamed(QStringLiteral("Gala")), std::vector<Stored>{expected(values(char('a' + 999 % 20), lengths[999 % 4]))});
}

// Two copies of the program, as two processes started together, each save
// a layout under one new name on a table of thousands of layouts.
TEST(SaveFaults, TwoCopiesSavingOneNewNameMakeOneRecordAndTheSecondIsAsked)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    {
        // Enough layouts that looking a name up takes a while.
        tables::LAYOUTS f;
        for (int i = 0; i < 3000; ++i) {
            ASSERT_TRUE(f.APPEND());
            f.FOID(kCode);
            f.LODE(QStringLiteral("Filler %1").arg(i));
        }
        ASSERT_TRUE(f.COMMIT());
        f.CLOSE();
    }
    for (int round = 0; round < 6; ++round) {
        const QString name = QStringLiteral("Race %1").arg(round);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (pid_t &child : children) {
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(go[1]);
                char b;
                if (::read(go[0], &b, 1) != 1)
                    ::_exit(4);
                const layout::SaveOutcome o = layout::writeLayoutRecord(kCode, name, values('r', 50), {}, true);
                ::_exit(o.written ? 0 : o.nameTaken ? 1 : 2);
            }
        }
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        ::close(go[1]);
        std::vector<int> results;
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            results.push_back(WEXITSTATUS(status));
        }
        std::sort(results.begin(), results.end());
        EXPECT_EQ(results, (std::vector<int>{0, 1})) << "round " << round << ": one saves, the other finds the name";
        EXPECT_EQ(recordsNamed(name).size(), 1u) << "round " << round;
    }
}

TEST(SaveNames, NamesAreLookedUpAsStoredAndThoseTheFileCannotHoldAreRefused)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    const int count = recordCount();
    // Longer than the field: the second save finds what the first stored.
    const QString longName(45, u'x');
    for (char tag : {'a', 'b'})
        ASSERT_TRUE(layout::writeLayoutRecord(kCode, longName, values(tag, 10)).written);
    EXPECT_EQ(recordsNamed(QString(40, u'x')), std::vector<Stored>{expected(values('b', 10))});
    // Stored as "?????", two such names could not be told apart.
    for (int k = 0; k < 2; ++k) {
        const layout::SaveOutcome o = layout::writeLayoutRecord(kCode, QString::fromUtf8("Театр"), values('a', 10));
        EXPECT_FALSE(o.written);
        EXPECT_TRUE(o.error.contains(QString::fromUtf8("Театр"))) << o.error.toStdString();
    }
    EXPECT_EQ(recordCount(), count + 1);
}

} // namespace
