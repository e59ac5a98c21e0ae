// A restore or a start-up merge replaces layout.dbf, or the start puts the
// delivered table in place of one the user no longer has, while its rewrite
// log (layout.dbf.pvr) still holds an entry. An entry names its table by device
// and inode, and the disk hands a freed inode number out again: here the
// new table gets the very number the entry names. The replacement drops the
// log with the table, as part of its journal, so that whether it runs to its
// end or is cut short at any step after the log is there and finished by
// the next start, no entry of the old table is ever written into the new.
#include "tests/app/two_copies_fixture.h"

#include "app/startup_merge.h"
#include "platform/dbf/fileio.h"

#include <QtEndian>

#include <ostream>

#include <sys/stat.h>

namespace replaced_table_log_test {

using namespace twofx;

namespace {

// A whole log entry, as the engine writes one, that gives the first layout
// of the table at path another name (its record count stays, so a check of
// the count cannot see it); it names the file that stands at path now.
QByteArray entryRenamingTheFirstLayout(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    const QByteArray table = bytes(path);
    const quint16 headerLen = qFromLittleEndian<quint16>(table.constData() + 8);
    const quint16 recLen = qFromLittleEndian<quint16>(table.constData() + 10);
    QByteArray record = table.mid(headerLen, recLen);
    EXPECT_EQ(record.size(), recLen);
    int offset = 1;
    for (int at = 32; at + 32 <= headerLen && table.at(at) != '\r'; at += 32) {
        const int width = quint8(table.at(at + 16));
        if (table.mid(at, 5) == QByteArray("LODE\0", 5)) {
            record.replace(offset, width, QByteArray("Planted by a stale log").leftJustified(width, ' '));
            break;
        }
        offset += width;
    }
    QByteArray e(32, '\0');
    memcpy(e.data(), "PVR1", 4);
    qToLittleEndian<quint64>(quint64(st.st_dev), e.data() + 4);
    qToLittleEndian<quint64>(quint64(st.st_ino), e.data() + 12);
    qToLittleEndian<quint32>(headerLen, e.data() + 20);
    qToLittleEndian<quint32>(recLen, e.data() + 24);
    qToLittleEndian<quint32>(1, e.data() + 28);
    e += record;
    QByteArray sum(4, '\0');
    qToLittleEndian<quint32>(dbf::io::checksum(e.constData(), e.size()), sum.data());
    return e + sum;
}

struct Replacement
{
    const char *name;
    const char *staged; // the new table until it is renamed in
};

// The log is there, with its entry, when the journal is written.
const QString kPlantedAt = QStringLiteral("write merge.jnl");

void PrintTo(const Replacement &r, std::ostream *os) { *os << r.name; }

struct ReplacedTableLog : TwoCopies, ::testing::WithParamInterface<Replacement>
{
    void run(const dbf::FileStepHook &hook)
    {
        if (QString(GetParam().name) == "restore") {
            BackupContext c = context();
            c.beforeStep = hook;
            GETDATAFILES(c);
        } else {
            app::MergeOptions options;
            options.beforeStep = hook;
            app::runStartupMerge(data.path(), options);
        }
    }
};

TEST_P(ReplacedTableLog, NoEntryOfTheOldTableIsWrittenIntoTheNewOne)
{
    const Replacement &r = GetParam();
    const QString name = QString::fromLatin1(r.name);
    const Layouts before = wholeLayouts(data.path(), "before");
    Layouts after = before;
    if (name == "restore") {
        after = prepareBackup();
    } else if (name == "merge") {
        after = deliverUpdate(data.path(), before);
    } else { // the user's table is gone; the delivered one takes its place
        for (const char *ext : {"dbf", "dbt"})
            ASSERT_TRUE(QFile::rename(dataFile(QStringLiteral("layout.") + ext), dataFile(QStringLiteral("xlayout.") + ext)));
    }
    const auto start = folderBytes(data.path());
    QStringList steps;
    run([&](const QString &step) {
        steps << step;
        return true;
    });
    const int planted = int(steps.indexOf(kPlantedAt));
    ASSERT_GE(planted, 0) << steps.join('\n').toStdString();

    LayoutSnapshots snapshots;
    // Cut short at each step from then on, and once not at all.
    for (int k = planted; k <= steps.size(); ++k) {
        const std::string at = k < steps.size() ? std::string(r.name) + " killed at " + steps.at(k).toStdString()
                                                : std::string(r.name) + " undisturbed";
        putBack(data.path(), start);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int step = 0;
            run([&](const QString &) {
                if (step == planted) {
                    QFile log(dataFile("layout.dbf.pvr"));
                    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate)
                        || log.write(entryRenamingTheFirstLayout(dataFile(r.staged))) <= 0)
                        ::_exit(4);
                }
                if (step++ == k)
                    ::_exit(0);
                return true;
            });
            ::_exit(k < steps.size() ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << at << ": exit " << WEXITSTATUS(status);
        EXPECT_TRUE(app::runStartupMerge(data.path())) << at;
        // An open replays what a log holds for its table.
        { DBSERVER(FILESPEC(dataFile("layout.dbf")), true, false).CLOSE(); }
        // Killed as it wrote its journal, a restore has not begun.
        snapshots.take(data.path(), at, {k == planted ? before : after, after});
    }
    snapshots.judge();
}

const Replacement kReplacements[] = {
    {"restore", "layout.dbf.new"},
    {"merge", "temp.dbf"},
    {"install", "xlayout.dbf"},
};

INSTANTIATE_TEST_SUITE_P(Replacements, ReplacedTableLog, ::testing::ValuesIn(kReplacements),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace replaced_table_log_test
