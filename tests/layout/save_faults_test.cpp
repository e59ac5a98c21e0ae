// A layout save stopped at each of its writes, by a crash or a full disk,
// and two copies of the program saving at once: afterwards the layout file
// holds each layout whole and once, and its memo file does not grow
// without bound.
#include "tests/support/pipe.h"
#include "tests/support/tempdata.h"

#include "layout/saveform.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/msgbox.h"
#include "tables/layouts.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

namespace save_faults_test {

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

// The records a reader shows. A new record cut short between the count and
// lifting its deletion mark is counted but shown by no reader.
int recordCount()
{
    tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
    int n = 0;
    for (f.GOTOP(); !f.EOF_(); f.SKIP())
        ++n;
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

// One copy of the program, a process of its own on the same folder, driven
// step by step: once let go it runs its step, and it is held before the
// write of the given number (0: the first) when it makes that many. It says
// when it is held ('p'), when it waits for a lock ('w') and when its step is
// done ('e').
class Copy
{
public:
    explicit Copy(const std::function<int()> &step, int holdAt = 0)
    {
        m_pid = ::fork();
        EXPECT_GE(m_pid, 0);
        if (m_pid == 0) {
            dbf::setWaitHook([this](const QString &what) {
                if (!what.isEmpty())
                    m_told.send("w");
            });
            int writes = 0;
            dbf::setWriteHook([&] {
                if (writes++ == holdAt) {
                    m_told.send("p");
                    m_go.receiveOne();
                }
                return true;
            });
            m_go.receiveOne();
            const int result = step();
            m_told.send("e");
            ::_exit(result);
        }
        // Only the copy writes what it tells: its end closes the pipe.
        ::close(m_told.fd[1]);
        m_told.fd[1] = -1;
    }
    ~Copy() { finish(); }

    // Lets it go; what it says first: held, waiting, or done (0: it died).
    char release()
    {
        m_go.send("g");
        return m_told.receiveOne();
    }
    // Lets it go on to its end; its exit code.
    int finish()
    {
        if (m_pid > 0) {
            m_go.send("g");
            while (char c = m_told.receiveOne())
                if (c == 'e')
                    break;
            int status = 0;
            EXPECT_EQ(::waitpid(m_pid, &status, 0), m_pid);
            EXPECT_TRUE(WIFEXITED(status));
            m_result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
        }
        return m_result;
    }

private:
    pvtest::Pipe m_go, m_told;
    pid_t m_pid = -1;
    int m_result = -1;
};

// Exit codes of a step: done, refused for the name, anything else.
constexpr int kDone = 0, kNameTaken = 1, kOther = 2;

int saveNew(const QString &name)
{
    const layout::SaveOutcome o = layout::writeLayoutRecord(kCode, name, values('r', 50), {}, true);
    return o.written ? kDone : o.nameTaken ? kNameTaken : kOther;
}

int renameTo(const QString &from, const QString &to)
{
    switch (layout::renameLayoutRecord(kCode, from, to).result) {
    case layout::RenameResult::Renamed:
        return kDone;
    case layout::RenameResult::NameTaken:
        return kNameTaken;
    default:
        return kOther;
    }
}

// The race at its narrowest: the first copy is held between its look-up of
// the name and the end of its write, and the second goes for the same name
// right then. It must wait for the first, find the name taken and be told so.
struct Race
{
    char seen = 0; // what the second copy said while the first was held
    int first = -1, second = -1;
};

// The writes a step makes, counted in a copy of the data folder by a
// process of its own, so that nothing here changes.
int writesOf(const std::function<int()> &step)
{
    QTemporaryDir copy;
    for (const QFileInfo &f : QDir::current().entryInfoList(QDir::Files))
        EXPECT_TRUE(QFile::copy(f.filePath(), QDir(copy.path()).filePath(f.fileName())));
    pvtest::Pipe told;
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        QDir::setCurrent(copy.path());
        int writes = 0;
        dbf::setWriteHook([&] { return ++writes > 0; });
        step();
        told.send(QByteArray::number(writes));
        ::_exit(0);
    }
    const QByteArray writes = told.receiveAll();
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return writes.toInt();
}

// The first copy is held before its last write, when it has looked the name
// up and all but the end of its record is written, and the second goes for
// the name right then.
Race race(const std::function<int()> &first, const std::function<int()> &second)
{
    Race r;
    const int writes = writesOf(first);
    if (writes < 1) {
        ADD_FAILURE() << "the first copy writes nothing";
        return r;
    }
    Copy a(first, writes - 1), b(second);
    if (a.release() != 'p') {
        ADD_FAILURE() << "the first copy did not come to its last write";
        return r;
    }
    r.seen = b.release();
    r.first = a.finish();
    r.second = b.finish();
    return r;
}

void expectSecondWaitedAndWasRefused(const Race &r, const std::string &where)
{
    EXPECT_EQ(r.seen, 'w') << where << ": the second copy waits for the first one's look-up and write";
    EXPECT_EQ(r.first, kDone) << where;
    EXPECT_EQ(r.second, kNameTaken) << where << ": the second copy is told the name is taken";
}

// The format's layouts by name, as stored.
struct Census
{
    std::map<QString, int> byName;
    int records = 0; // in the header: no write is cut short here
    int named(const QString &name) const
    {
        const auto it = byName.find(name);
        return it == byName.end() ? 0 : it->second;
    }
    int namedAnyCase(const QString &name) const
    {
        int n = 0;
        for (const auto &[stored, count] : byName)
            n += stored.compare(name, Qt::CaseInsensitive) == 0 ? count : 0;
        return n;
    }
};

Census census()
{
    Census c;
    tables::LAYOUTS f(QVariant(), QVariant(true), QVariant(true));
    for (f.GOTOP(); !f.EOF_(); f.SKIP())
        if (f.FOID().toString().trimmed() == kCode)
            ++c.byName[f.LODE().toString().trimmed()];
    c.records = f.RECCOUNT();
    f.CLOSE();
    return c;
}

TEST(SaveFaults, TwoCopiesSavingOneNewNameMakeOneRecordAndTheSecondIsAsked)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    const int before = census().records;
    const QString name = QStringLiteral("Race");
    const Race r = race([&] { return saveNew(name); }, [&] { return saveNew(name); });
    expectSecondWaitedAndWasRefused(r, "two new layouts");
    EXPECT_EQ(recordsNamed(name), std::vector<Stored>{expected(values('r', 50))});
    EXPECT_EQ(census().records, before + 1);
}

// Two copies give two layouts of one format one new name at once, or one
// renames a layout to the name the other saves a new layout under.
TEST(SaveFaults, TwoCopiesRenamingToOneNameLeaveOneLayoutOfThatNameAndTheOtherIsRefused)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    enum Step { Rename, SaveNew };
    struct Case
    {
        const char *what;
        Step first, second;
        QString secondTarget; // the name the second copy goes for
    };
    const Case cases[] = {
        {"two renames", Rename, Rename, QStringLiteral("Race")},
        {"two renames, the names differing in case", Rename, Rename, QStringLiteral("RACE")},
        {"a rename, then a new layout", Rename, SaveNew, QStringLiteral("Race")},
        {"a new layout, then a rename", SaveNew, Rename, QStringLiteral("Race")},
    };
    for (const Case &c : cases) {
        const QString tag = QStringLiteral(" %1").arg(&c - cases);
        const QString target = QStringLiteral("Race") + tag;
        const QString first = QStringLiteral("First") + tag, second = QStringLiteral("Second") + tag;
        if (c.first == Rename)
            ASSERT_TRUE(layout::writeLayoutRecord(kCode, first, values('a', 30)).written);
        if (c.second == Rename)
            ASSERT_TRUE(layout::writeLayoutRecord(kCode, second, values('b', 30)).written);
        const int before = census().records;
        const Race r = race([&] { return c.first == Rename ? renameTo(first, target) : saveNew(target); },
                            [&] {
                                return c.second == Rename ? renameTo(second, c.secondTarget + tag)
                                                          : saveNew(c.secondTarget + tag);
                            });
        expectSecondWaitedAndWasRefused(r, c.what);
        const Census after = census();
        EXPECT_EQ(after.namedAnyCase(target), 1) << c.what;
        EXPECT_EQ(after.named(target), 1) << c.what << ": under the first copy's spelling";
        // The refused rename leaves its layout under its old name.
        if (c.first == Rename)
            EXPECT_EQ(after.named(first), 0) << c.what;
        if (c.second == Rename)
            EXPECT_EQ(after.named(second), 1) << c.what;
        // Nothing else was added.
        EXPECT_EQ(after.records, before + (c.first == SaveNew ? 1 : 0)) << c.what;
    }
}

TEST(SaveFaults, ARenameThatCannotBeWrittenSaysWhyAndKeepsTheOldName)
{
    pvtest::TempDataFolder data(true);
    data.enter();
    ASSERT_TRUE(layout::writeLayoutRecord(kCode, QStringLiteral("Gala"), values('a', 30)).written);
    // Only the first write fails: nothing later may write the new name.
    int writes = 0;
    dbf::setWriteHook([&] { return writes++ > 0; });
    const layout::RenameOutcome o = layout::renameLayoutRecord(kCode, QStringLiteral("Gala"), QStringLiteral("Ball"));
    dbf::setWriteHook({});
    EXPECT_EQ(o.result, layout::RenameResult::Failed);
    EXPECT_TRUE(o.error.contains(u"No space left on device")) << o.error.toStdString();
    EXPECT_EQ(recordsNamed(QStringLiteral("Gala")), std::vector<Stored>{expected(values('a', 30))});
    EXPECT_TRUE(recordsNamed(QStringLiteral("Ball")).empty());
    EXPECT_EQ(layout::renameLayoutRecord(kCode, QStringLiteral("Gala"), QStringLiteral("Ball")).result,
              layout::RenameResult::Renamed);
    EXPECT_EQ(recordsNamed(QStringLiteral("Ball")), std::vector<Stored>{expected(values('a', 30))});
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

} // namespace save_faults_test
