// libFuzzer target: the input becomes a table with its memo file and index,
// which the engine opens and reads through. Half of the inputs patch a sound
// table (to get deep into the formats), half are split into three raw files.
#include "platform/dbf/dbserver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace pv::dbf;

namespace {

// The files live in a folder of their own, named by absolute paths: the
// working folder stays as it was, so libFuzzer's fork mode finds its corpus.
std::unique_ptr<QTemporaryDir> g_dir;
QByteArray g_dbf, g_dbt, g_ntx; // the sound table

QString at(const char *name)
{
    return g_dir->filePath(QString::fromLatin1(name));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray readAll(const char *name)
{
    return readAll(at(name));
}

void writeAll(const char *name, const QByteArray &data)
{
    QFile f(at(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

FILESPEC spec(const char *name)
{
    return FILESPEC(at(name));
}

void makeSoundTable()
{
    DBSERVER::CREATE(spec("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 6, 2}, {"OK", 'L', 1, 0},
                                          {"DAY", 'D', 8, 0}, {"NOTE", 'M', 10, 0}},
                     true);
    DBSERVER db{spec("t.dbf")};
    for (int i = 0; i < 6; ++i) {
        db.APPEND();
        db.FIELDPUT("NAME", QStringLiteral("name%1").arg(5 - i));
        db.FIELDPUT("N", i * 1.5);
        db.FIELDPUT("OK", i % 2 == 0);
        db.FIELDPUT("NOTE", QString(i * 120, QChar(u'a' + i)));
    }
    db.GOTO(3);
    db.DELETE();
    db.CREATEINDEX(spec("t.ntx"), "UPPER(NAME)+STR(N,6,2)");
    db.CLOSE();
    g_dbf = readAll("t.dbf");
    g_dbt = readAll("t.dbt");
    g_ntx = readAll("t.ntx");
}

// Patch mode: records of [file, offset hi, offset lo, length, bytes...];
// a zero length truncates the file at the offset.
void patch(const uint8_t *data, size_t size, QByteArray *files[3])
{
    size_t i = 0;
    while (i + 4 <= size) {
        QByteArray &f = *files[data[i] % 3];
        const int off = (data[i + 1] << 8 | data[i + 2]);
        const int len = data[i + 3] % 16;
        i += 4;
        if (f.isEmpty())
            continue;
        const int at = off % f.size();
        if (len == 0) {
            f.truncate(at);
            continue;
        }
        for (int k = 0; k < len && i < size; ++k, ++i)
            if (at + k < f.size())
                f[at + k] = char(data[i]);
    }
}

void exercise()
{
    const QByteArray before = readAll("t.dbf");
    const QByteArray beforeMemo = readAll("t.dbt");
    {
        DBSERVER db{spec("t.dbf")};
        if (!db.isOpen()) {
            // A refused table must be left exactly as it was.
            if (readAll("t.dbf") != before || readAll("t.dbt") != beforeMemo)
                abort();
            return;
        }
        int guard = 0;
        for (db.GOTOP(); !db.EOF_() && guard < 200; db.SKIP(), ++guard)
            for (int f = 1; f <= db.FCOUNT(); ++f)
                db.FIELDGET(f);
        db.SETINDEX(spec("t.ntx"));
        guard = 0;
        for (db.GOBOTTOM(); !db.BOF_() && !db.EOF_() && guard < 200; db.SKIP(-1), ++guard)
            db.FIELDGET(1);
        db.GOTOP();
        db.LOCATE([&] { return db.FIELDGET(1).toString().startsWith(u'n'); });
        if (!db.EOF_() && db.FCOUNT() > 0) {
            // Rewrites memos in place or elsewhere depending on what is there.
            for (int f = 1; f <= db.FCOUNT(); ++f)
                if (db.fieldDef(f).type == 'M')
                    db.FIELDPUT(f, QStringLiteral("rewritten"));
            db.FIELDPUT(1, QStringLiteral("x"));
        }
        db.APPEND();
        // Copy out (in index order) and append back in, memos and all.
        if (db.COPYDB(spec("c.dbf"))) {
            DBSERVER copy{spec("c.dbf")};
            copy.APPENDDB(spec("t.dbf"));
        }
        db.CLOSE();
    }
}

// A raw-mode input: two 16-bit lengths, then the table, memo and index files.
QByteArray rawInput(const QByteArray &dbf, const QByteArray &dbt, const QByteArray &ntx)
{
    QByteArray seed(5, '\0');
    seed[0] = 1;
    seed[1] = char(dbf.size() >> 8);
    seed[2] = char(dbf.size() & 0xFF);
    seed[3] = char(dbt.size() >> 8);
    seed[4] = char(dbt.size() & 0xFF);
    return seed + dbf + dbt + ntx;
}

// A seed from one of the program's own tables: its header and first records
// (the count mended to match), the start of its memo file, and an index on
// its first field as the program's indexes are built.
QByteArray seedFromTable(const QString &path)
{
    QByteArray dbf = readAll(path);
    if (dbf.size() < 32)
        return {};
    const int headerLen = quint8(dbf[8]) | quint8(dbf[9]) << 8;
    const int recLen = quint8(dbf[10]) | quint8(dbf[11]) << 8;
    if (headerLen < 32 || recLen < 1 || headerLen > dbf.size())
        return {};
    const int records = qBound(0, (12000 - headerLen) / recLen, (int(dbf.size()) - headerLen) / recLen);
    dbf.truncate(headerLen + records * recLen);
    dbf.append('\x1a');
    dbf[4] = char(records & 0xFF);
    dbf[5] = char(records >> 8 & 0xFF);
    dbf[6] = dbf[7] = 0;
    QString memoPath = path;
    memoPath.replace(memoPath.size() - 3, 3, QStringLiteral("dbt"));
    const QByteArray dbt = readAll(memoPath).left(4096);
    writeAll("s.dbf", dbf);
    writeAll("s.dbt", dbt);
    QFile::remove(at("s.ntx"));
    {
        DBSERVER db{spec("s.dbf")};
        if (db.isOpen() && db.FCOUNT() > 0)
            db.CREATEINDEX(spec("s.ntx"), db.FIELDNAME(1));
        db.CLOSE();
    }
    return rawInput(readAll("s.dbf"), readAll("s.dbt"), readAll("s.ntx"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // Memory-backed when there is one: tables are synced as they are replaced.
    const QString shm = QStringLiteral("/dev/shm");
    g_dir = QFileInfo(shm).isWritable() ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/pvfuzz-XXXXXX"))
                                        : std::make_unique<QTemporaryDir>();
    makeSoundTable();
    // Seeds: the sound table in raw mode, and each table of the folder
    // PVPRO_FUZZ_TABLES_DIR names (the program's delivered tables).
    const QByteArray seedDir = qgetenv("PVPRO_FUZZ_SEED_DIR");
    if (!seedDir.isEmpty()) {
        const QDir out(QString::fromLocal8Bit(seedDir));
        auto save = [&](const QString &name, const QByteArray &data) {
            QFile f(out.filePath(name));
            if (!data.isEmpty() && f.open(QIODevice::WriteOnly))
                f.write(data);
        };
        save(QStringLiteral("seed-raw"), rawInput(g_dbf, g_dbt, g_ntx));
        const QString tablesDir = QString::fromLocal8Bit(qgetenv("PVPRO_FUZZ_TABLES_DIR"));
        const QDir tables(tablesDir);
        if (!tablesDir.isEmpty() && tables.exists())
            for (const QFileInfo &t : tables.entryInfoList({QStringLiteral("*.dbf")}, QDir::Files))
                save(QStringLiteral("seed-") + t.completeBaseName(), seedFromTable(t.absoluteFilePath()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray dbf = g_dbf, dbt = g_dbt, ntx = g_ntx;
    if (data[0] & 1) {
        // Raw mode: two 16-bit lengths, then the three files.
        if (size < 5)
            return 0;
        const size_t a = (data[1] << 8 | data[2]), b = (data[3] << 8 | data[4]);
        const uint8_t *p = data + 5;
        size_t rest = size - 5;
        const size_t la = a < rest ? a : rest;
        dbf = QByteArray(reinterpret_cast<const char *>(p), qsizetype(la));
        p += la;
        rest -= la;
        const size_t lb = b < rest ? b : rest;
        dbt = QByteArray(reinterpret_cast<const char *>(p), qsizetype(lb));
        ntx = QByteArray(reinterpret_cast<const char *>(p + lb), qsizetype(rest - lb));
    } else {
        QByteArray *files[3] = {&dbf, &dbt, &ntx};
        patch(data + 1, size - 1, files);
    }
    writeAll("t.dbf", dbf);
    writeAll("t.dbt", dbt);
    writeAll("t.ntx", ntx);
    exercise();
    return 0;
}
