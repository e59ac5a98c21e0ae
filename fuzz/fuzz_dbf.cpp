// libFuzzer target: the input becomes a table with its memo file and index,
// which the engine opens and reads through. Half of the inputs patch a sound
// table (to get deep into the formats), half are split into three raw files.
#include "platform/dbf/dbserver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace pv::dbf;

namespace {

std::unique_ptr<QTemporaryDir> g_dir;
QByteArray g_dbf, g_dbt, g_ntx; // the sound table

QByteArray readAll(const char *name)
{
    QFile f(QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const char *name, const QByteArray &data)
{
    QFile f(QString::fromLatin1(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

void makeSoundTable()
{
    DBSERVER::CREATE(FILESPEC("t.dbf"), {{"NAME", 'C', 10, 0}, {"N", 'N', 6, 2}, {"OK", 'L', 1, 0},
                                          {"DAY", 'D', 8, 0}, {"NOTE", 'M', 10, 0}},
                     true);
    DBSERVER db{FILESPEC("t.dbf")};
    for (int i = 0; i < 6; ++i) {
        db.APPEND();
        db.FIELDPUT("NAME", QStringLiteral("name%1").arg(5 - i));
        db.FIELDPUT("N", i * 1.5);
        db.FIELDPUT("OK", i % 2 == 0);
        db.FIELDPUT("NOTE", QString(i * 120, QChar(u'a' + i)));
    }
    db.GOTO(3);
    db.DELETE();
    db.CREATEINDEX(FILESPEC("t.ntx"), "UPPER(NAME)+STR(N,6,2)");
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
        DBSERVER db{FILESPEC("t.dbf")};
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
        db.SETINDEX(FILESPEC("t.ntx"));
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
        if (db.COPYDB(FILESPEC("c.dbf"))) {
            DBSERVER copy{FILESPEC("c.dbf")};
            copy.APPENDDB(FILESPEC("t.dbf"));
        }
        db.CLOSE();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(g_dir->path());
    makeSoundTable();
    // Gives the raw mode a sound starting point too.
    const QByteArray seedDir = qgetenv("PVPRO_FUZZ_SEED_DIR");
    if (!seedDir.isEmpty()) {
        QByteArray seed(5, '\0');
        seed[0] = 1;
        seed[1] = char(g_dbf.size() >> 8);
        seed[2] = char(g_dbf.size() & 0xFF);
        seed[3] = char(g_dbt.size() >> 8);
        seed[4] = char(g_dbt.size() & 0xFF);
        QFile f(QString::fromLocal8Bit(seedDir) + QStringLiteral("/seed-raw"));
        if (f.open(QIODevice::WriteOnly))
            f.write(seed + g_dbf + g_dbt + g_ntx);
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
