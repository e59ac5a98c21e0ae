#pragma once
// Two copies of the program on one data folder: layouts saved by one of
// them, read back whole by the table engine and by an independent reader
// (Python's dbfread), and the other copy as a process of its own.
#include "tests/tools/backup_fixture.h"

#include "tests/support/pipe.h"

#include "layout/saveform.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/folderlock.h"
#include "tables/layouts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace twofx {

using namespace pv;
using namespace backupfx;
using pv::dbf::DBSERVER;
using pv::dbf::FILESPEC;
using pvtest::Pipe;

inline const QString kCode = QStringLiteral("T401");

inline layout::LayoutRecordValues values(const QString &tag, int textLength)
{
    layout::LayoutRecordValues v;
    for (int n = 0; n < layout::kSlotCount; ++n) {
        v.descriptors[n] = QStringLiteral("%1 slot %2").arg(tag).arg(n + 1).leftJustified(80);
        v.texts[n] = QStringLiteral("%1 %2 ").arg(tag).arg(n + 1) + QString(textLength, QChar(u'a' + n % 26));
    }
    v.dateStamp = QStringLiteral("20261214");
    v.timeStamp = QStringLiteral("10:00:00");
    v.stubSide = QStringLiteral("L");
    return v;
}

inline bool save(const QString &name, const QString &tag, int textLength)
{
    return layout::writeLayoutRecord(kCode, name, values(tag, textLength)).written;
}

// Each live layout by name with the texts of its slots; what the independent
// reader sees must agree with it.
using Layouts = std::map<QString, QStringList>;

inline Layouts engineLayouts(const QString &dir, QString *fault)
{
    Layouts out;
    DBSERVER t(FILESPEC(QDir(dir).filePath("layout.dbf")), true, true);
    if (!t.STATUS().isEmpty()) {
        *fault = t.STATUS();
        return out;
    }
    t.setMemoLimit(tables::LAYOUTS::kMemoLimit);
    *fault = t.checkWhole();
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1)) {
        QStringList texts;
        for (int slot = 1; slot <= tables::LAYOUTS::kSlots; ++slot)
            texts << t.FIELDGET(QStringLiteral("OT%1").arg(slot)).toString();
        out[t.FIELDGET("FOID").toString().trimmed() + '/' + t.FIELDGET("LODE").toString().trimmed()] = texts;
    }
    return out;
}

// Python's dbfread reads the records; the memo blocks each live record
// points at are followed in the memo file here, to its end marker, and must
// lie inside the file and belong to that record alone.
inline const char kReader[] = R"PY(
import json, os, sys, dbfread
def read(dbf, dbt):
    size = os.path.getsize(dbt)
    memo = open(dbt, 'rb').read()
    faults, owner = [], {}
    class Parser(dbfread.FieldParser):
        def parseM(self, field, data):
            text = data.strip(b' \x00')
            if not text:
                return ''
            block = int(text)
            start = block * 512
            if block < 1 or start >= size:
                faults.append('%s points past the memo file (block %d)' % (field.name, block))
                return ''
            end = memo.find(b'\x1a\x1a', start)
            if end < 0:
                faults.append('%s has no end in the memo file' % field.name)
                return ''
            for b in range(block, (end + 1) // 512 + 1):
                if b in owner:
                    faults.append('block %d is shared by %s and %s' % (b, owner[b], field.name))
                owner[b] = field.name
            return memo[start:end].decode('cp1252')
    layouts = {}
    for rec in dbfread.DBF(dbf, encoding='cp1252', parserclass=Parser):
        name = rec['FOID'].strip() + '/' + rec['LODE'].strip()
        layouts[name] = [rec['OT%d' % n] for n in range(1, 43)]
    return {'faults': faults, 'layouts': layouts}
out = []
for d in sys.argv[1:]:
    try:
        out.append(read(os.path.join(d, 'layout.dbf'), os.path.join(d, 'layout.dbt')))
    except Exception as e:
        out.append({'faults': ['unreadable: %s' % e], 'layouts': {}})
print(json.dumps(out))
)PY";

// The layouts of each folder as dbfread reads them, in one run of it, with
// what it found wrong in each.
inline std::vector<Layouts> independentLayouts(const QStringList &dirs, std::vector<QStringList> *faults)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromLatin1(kReader)} + dirs);
    std::vector<Layouts> out(size_t(dirs.size()));
    faults->assign(size_t(dirs.size()), {});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        for (QStringList &f : *faults)
            f << QStringLiteral("unreadable: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return out;
    }
    const QJsonArray all = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (qsizetype i = 0; i < all.size() && i < dirs.size(); ++i) {
        const QJsonObject o = all.at(i).toObject();
        for (const QJsonValue &f : o.value("faults").toArray())
            (*faults)[size_t(i)] << f.toString();
        const QJsonObject layouts = o.value("layouts").toObject();
        for (auto it = layouts.begin(); it != layouts.end(); ++it) {
            QStringList texts;
            for (const QJsonValue &t : it.value().toArray())
                texts << t.toString();
            out[size_t(i)][it.key()] = texts;
        }
    }
    return out;
}

// The layouts of each folder, read whole by both readers, which must agree.
inline std::vector<Layouts> wholeLayouts(const QStringList &dirs, const std::vector<std::string> &where)
{
    std::vector<QStringList> faults;
    const std::vector<Layouts> independent = independentLayouts(dirs, &faults);
    std::vector<Layouts> out;
    for (qsizetype i = 0; i < dirs.size(); ++i) {
        QString fault;
        out.push_back(engineLayouts(dirs.at(i), &fault));
        EXPECT_TRUE(fault.isEmpty()) << where.at(size_t(i)) << ": " << fault.toStdString();
        EXPECT_TRUE(faults.at(size_t(i)).isEmpty()) << where.at(size_t(i)) << ": " << faults.at(size_t(i)).join("; ").toStdString();
        EXPECT_TRUE(out.back() == independent.at(size_t(i)))
            << where.at(size_t(i)) << ": the engine and dbfread read different layouts";
    }
    return out;
}

inline Layouts wholeLayouts(const QString &dir, const std::string &where)
{
    return wholeLayouts(QStringList{dir}, {where}).front();
}

// Copies of a folder's layout table taken as a test goes, each with the sets
// it may hold; read at the end by both readers, in one run of the
// independent one.
class LayoutSnapshots
{
public:
    void take(const QString &folder, const std::string &where, std::vector<Layouts> allowed)
    {
        const QString copy = QDir(m_dir.path()).filePath(QString::number(m_seen.size()));
        QDir().mkpath(copy);
        for (const char *name : {"layout.dbf", "layout.dbt"})
            QFile::copy(QDir(folder).filePath(name), QDir(copy).filePath(name));
        m_seen << copy;
        m_where.push_back(where);
        m_allowed.push_back(std::move(allowed));
    }
    void judge() const
    {
        const std::vector<Layouts> read = wholeLayouts(m_seen, m_where);
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_TRUE(std::find(m_allowed[i].begin(), m_allowed[i].end(), read[i]) != m_allowed[i].end())
                << m_where[i] << ": the layouts are not a set expected";
    }

private:
    QTemporaryDir m_dir;
    QStringList m_seen;
    std::vector<std::string> m_where;
    std::vector<std::vector<Layouts>> m_allowed;
};

inline QStringList slotTexts(const layout::LayoutRecordValues &v)
{
    QStringList out;
    for (const auto &t : v.texts)
        out << t.value_or(QString());
    return out;
}

// Every file of a folder, to put back as it was before each run of a test.
inline std::map<QString, QByteArray> folderBytes(const QString &dir)
{
    std::map<QString, QByteArray> out;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        out[name] = bytes(QDir(dir).filePath(name));
    return out;
}

inline void putBack(const QString &dir, const std::map<QString, QByteArray> &files)
{
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        if (!files.count(name))
            QFile::remove(QDir(dir).filePath(name));
    for (const auto &[name, content] : files) {
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
}

// A delivered update beside the user's layouts, with one layout the user
// does not have; returns the layouts once it is merged.
inline Layouts deliverUpdate(const QString &dir, const Layouts &before)
{
    const QDir d(dir);
    EXPECT_TRUE(QFile::copy(d.filePath("layout.dbf"), d.filePath("xlayout.dbf")));
    EXPECT_TRUE(QFile::copy(d.filePath("layout.dbt"), d.filePath("xlayout.dbt")));
    DBSERVER t(FILESPEC(d.filePath("xlayout.dbf")), false, false);
    EXPECT_TRUE(t.STATUS().isEmpty());
    EXPECT_TRUE(t.APPEND());
    t.FIELDPUT("FOID", kCode);
    t.FIELDPUT("LODE", "Delivered with the update");
    t.FIELDPUT("OT1", "new in this version");
    EXPECT_TRUE(t.CLOSE());
    Layouts merged = before;
    QStringList delivered(tables::LAYOUTS::kSlots);
    delivered[0] = "new in this version";
    merged[kCode + "/Delivered with the update"] = delivered;
    return merged;
}

// Another copy of the program that has the folder alone until it is sent
// a byte on done; held, when given, says whether it took the folder.
inline pid_t holdFolderElsewhere(const QString &folder, Pipe &done, bool *held = nullptr)
{
    Pipe holding;
    const pid_t child = ::fork();
    if (child == 0) {
        dbf::setWaitPump({});
        dbf::guardFolder(folder);
        dbf::FolderHold hold;
        holding.send(hold.take(folder) ? "1" : "0");
        done.receiveOne();
        ::_exit(0);
    }
    const bool took = holding.receiveOne() == '1';
    EXPECT_TRUE(took) << "the other copy could not have the folder alone";
    if (held)
        *held = took;
    return child;
}

// Another copy of the program that has the folder alone while it lives.
class FolderHeldElsewhere
{
public:
    explicit FolderHeldElsewhere(const QString &folder) { m_pid = holdFolderElsewhere(folder, m_done, &m_held); }
    ~FolderHeldElsewhere()
    {
        m_done.send("x");
        ::waitpid(m_pid, nullptr, 0);
    }
    bool holds() const { return m_held; }

private:
    Pipe m_done;
    pid_t m_pid = -1;
    bool m_held = false;
};

// The other copy of the program: a process of its own on the same folder
// that, once released, runs its saves and says whether it had to wait for
// this copy ('w'), whether it was told that a replacement cut short was
// finished or undone ('n') and whether they were saved ('s') or refused ('f').
class OtherCopy
{
public:
    explicit OtherCopy(std::function<bool()> saves)
    {
        m_pid = ::fork();
        EXPECT_GE(m_pid, 0);
        if (m_pid != 0)
            return;
        dbf::setWaitHook([this](const QString &what) {
            if (!what.isEmpty())
                m_told.send("w");
        });
        dbf::setWaitPump({});
        dbf::setNoticeHook([this](const QString &) { m_told.send("n"); });
        m_go.receiveOne();
        m_told.send(saves() ? "s" : "f");
        ::_exit(0);
    }
    ~OtherCopy() { finish(); }

    // Lets the saves go and returns once they wait or have ended.
    char release()
    {
        go();
        m_first = m_told.receiveOne();
        return m_first;
    }
    // Lets the saves go; also from another process.
    void go() const { m_go.send("g"); }
    // Whether it was told of a replacement finished or undone.
    bool toldOfRecovery() const { return m_seen.contains('n'); }
    // Whether the saves were saved, once they have ended.
    bool finish()
    {
        if (m_pid > 0) {
            m_last = m_first;
            if (m_first)
                m_seen += m_first;
            while (m_last != 's' && m_last != 'f') {
                m_last = m_told.receiveOne();
                if (m_last == 0)
                    break;
                m_seen += m_last;
            }
            int status = 0;
            EXPECT_EQ(::waitpid(m_pid, &status, 0), m_pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            m_pid = -1;
        }
        return m_last == 's';
    }

private:
    Pipe m_go, m_told;
    pid_t m_pid = -1;
    char m_first = 0, m_last = 0;
    QString m_seen;
};

struct TwoCopies : Backup
{
    void SetUp() override
    {
        data.enter();
        dbf::guardFolder(data.path());
    }
    void TearDown() override
    {
        dbf::setWaitHook({});
        dbf::setNoticeHook({});
        dbf::setFaultHook({});
        dbf::guardFolder(QString());
    }

    // A backup in the other folder, chosen for restore, whose layouts
    // differ from the data folder's, in texts and in where their memo
    // blocks lie.
    Layouts prepareBackup()
    {
        chosen = other.path();
        for (const QString &name : backupSet())
            EXPECT_TRUE(QFile::copy(dataFile(name), otherFile(name)));
        {
            DBSERVER t(FILESPEC(otherFile("layout.dbf")), false, false);
            EXPECT_TRUE(t.STATUS().isEmpty());
            for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
                t.FIELDPUT("OT1", QString(3000, u'b') + t.FIELDGET("LODE").toString().trimmed());
            EXPECT_TRUE(t.CLOSE());
        }
        for (const QString &name : backupSet())
            setAge(otherFile(name), -60);
        return wholeLayouts(other.path(), "the backup");
    }
};


} // namespace twofx
