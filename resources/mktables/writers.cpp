/*
 * Writes the starting dBase tables and files of a data folder: formats, layouts, seating, an empty
 * seat list, system settings, a sample picture and the copied help files. Each table writer
 * recreates its file with createTable, appends one record per source row, stores each field with
 * put and ends with finish. writeFormats records each format's canvas size in Canvases, and
 * writeLayouts rejects layouts of unknown formats and objects that leave that canvas. Every
 * function returns false with a message in error at the first fault.
 */
#include "resources/mktables/writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "platform/dbf/dbserver.h"
#include "resources/mktables/descriptor.h"
#include "resources/mktables/textsource.h"
#include "tables/formats.h"
#include "tables/layouts.h"

namespace pv::mktables {

namespace {

using pv::dbf::DBSERVER;
using pv::dbf::FieldDef;
using pv::dbf::FILESPEC;

// Creates the table anew and opens it exclusively for filling.
std::unique_ptr<DBSERVER> createTable(const QString &path, const std::vector<FieldDef> &fields, QString &error)
{
    // The old file is removed first so that CREATE starts empty. The table is then opened, and a
    // non-empty STATUS after opening counts as failure.
    QFile::remove(path);
    if (!DBSERVER::CREATE(FILESPEC(path), fields, true)) {
        error = QStringLiteral("%1: cannot be created").arg(path);
        return nullptr;
    }
    auto table = std::make_unique<DBSERVER>(FILESPEC(path), false, false);
    if (!table->STATUS().isEmpty()) {
        error = QStringLiteral("%1: %2").arg(path, table->STATUS());
        return nullptr;
    }
    return table;
}

bool put(DBSERVER &t, const QString &field, const QVariant &value, QString &error)
{
    // A value that FIELDPUT does not accept gives an invalid QVariant. The message then names the
    // table, the field and the STATUS text.
    if (t.FIELDPUT(field, value).isValid())
        return true;
    error = QStringLiteral("%1: cannot store %2 (%3)").arg(t.fullPath(), field, t.STATUS());
    return false;
}

bool finish(DBSERVER &t, QString &error)
{
    // CLOSE runs only after COMMIT succeeded; if either fails, STATUS gives the reason.
    if (t.COMMIT() && t.CLOSE())
        return true;
    error = QStringLiteral("%1: %2").arg(t.fullPath(), t.STATUS());
    return false;
}

bool toNumber(const QString &text, double &out)
{
    bool ok = false;
    // An empty or non-numeric text fails, so every number column of the source must be filled.
    out = text.toDouble(&ok);
    return ok;
}

} // namespace

bool writeFormats(const QString &source, const QString &outDir, Canvases &canvases, QString &error)
{
    PipeTable src;
    if (!readPipeTable(source, src, error))
        return false;

    std::vector<FieldDef> fields;
    // The fields are the ones FORMATS declares, in its order, plus the two below.
    for (const pv::tables::FieldRow &row : pv::tables::FORMATS::fieldRows())
        fields.push_back(FieldDef{QString::fromLatin1(row.name), row.type, row.width, row.decimals});
    // Read by name only: the scale value of APRINTS[32] and the file version
    // a restore looks for.
    fields.push_back(FieldDef{QStringLiteral("FSCL"), 'N', 6, 3});
    fields.push_back(FieldDef{QStringLiteral("FVER"), 'C', 8, 0});

    auto table = createTable(outDir + QStringLiteral("/formats.dbf"), fields, error);
    if (!table)
        return false;

    for (int r = 0; r < src.rows.size(); ++r) {
        const QString code = src.value(r, QStringLiteral("FOID"));
        const QString where = QStringLiteral("%1: format %2").arg(source, code);
        // canvases holds every code written so far, so a repeated FOID is caught here.
        if (code.size() != 4 || canvases.contains(code)) {
            error = where + QStringLiteral(": the code must be four characters and unique");
            return false;
        }
        double fhig, fwid, subh, subw, nsub, x0, y0, shig, swid, scal;
        if (!toNumber(src.value(r, QStringLiteral("FHIG")), fhig) || !toNumber(src.value(r, QStringLiteral("FWID")), fwid)
            || !toNumber(src.value(r, QStringLiteral("SUBH")), subh)
            || !toNumber(src.value(r, QStringLiteral("SUBW")), subw)
            || !toNumber(src.value(r, QStringLiteral("NSUB")), nsub) || !toNumber(src.value(r, QStringLiteral("X0")), x0)
            || !toNumber(src.value(r, QStringLiteral("Y0")), y0) || !toNumber(src.value(r, QStringLiteral("SHIG")), shig)
            || !toNumber(src.value(r, QStringLiteral("SWID")), swid)
            || !toNumber(src.value(r, QStringLiteral("SCAL")), scal)) {
            error = where + QStringLiteral(": a number column is not a number");
            return false;
        }
        const QStringList grid = src.value(r, QStringLiteral("GRID")).split(QLatin1Char('x'));
        // GRID reads as "columns x rows" with a lowercase x. For example "2x5" gives 2 columns and
        // 5 rows, which must multiply to NSUB, here 10. A missing or malformed part reads as 0 and
        // fails.
        const int cols = grid.value(0).toInt();
        const int rows = grid.value(1).toInt();
        if (cols < 1 || rows < 1 || cols * rows != int(nsub) || nsub > 10) {
            error = where + QStringLiteral(": GRID must be columns x rows giving NSUB (at most 10) tickets");
            return false;
        }
        // The block must lie on the sheet; 0.0005 absorbs the third decimal.
        if (x0 + cols * subw > fwid + 0.0005 || y0 + rows * subh > fhig + 0.0005) {
            error = where + QStringLiteral(": the tickets do not fit on the sheet");
            return false;
        }
        const QString fode = src.value(r, QStringLiteral("FODE"));
        if (fode.size() > 40) {
            error = where + QStringLiteral(": FODE is longer than 40 characters");
            return false;
        }

        DBSERVER &t = *table;
        if (!t.APPEND()) {
            error = where + QStringLiteral(": append failed");
            return false;
        }
        // Columns not in the source get fixed values: FSID is empty, XDEV, YDEV and SDEV are 0,
        // FSCL is 1 and FVER is 1.0. FORI is stored as read, without a check.
        bool ok = put(t, QStringLiteral("FOID"), code, error) && put(t, QStringLiteral("FODE"), fode, error)
                  && put(t, QStringLiteral("FORI"), src.value(r, QStringLiteral("FORI")), error)
                  && put(t, QStringLiteral("FSID"), QString(), error) && put(t, QStringLiteral("FHIG"), fhig, error)
                  && put(t, QStringLiteral("FWID"), fwid, error) && put(t, QStringLiteral("SUBH"), subh, error)
                  && put(t, QStringLiteral("SUBW"), subw, error) && put(t, QStringLiteral("NSUB"), nsub, error)
                  && put(t, QStringLiteral("SCAL"), scal, error) && put(t, QStringLiteral("XDEV"), 0, error)
                  && put(t, QStringLiteral("YDEV"), 0, error) && put(t, QStringLiteral("SDEV"), 0, error)
                  && put(t, QStringLiteral("SHIG"), shig, error) && put(t, QStringLiteral("SWID"), swid, error)
                  && put(t, QStringLiteral("FSCL"), 1.0, error) && put(t, QStringLiteral("FVER"), QStringLiteral("1.0"), error);
        // Ticket 1 is the top-left one; positions run along each row.
        for (int i = 0; ok && i < 10; ++i) {
            // Positions past NSUB stay 0, so all ten X and Y pairs are written for every format.
            double x = 0, y = 0;
            if (i < int(nsub)) {
                const int c = i % cols;
                const int row = i / cols;
                x = x0 + c * subw;
                // Rows count from the bottom of the sheet. With 2 columns and 5 rows, ticket 1 (i
                // 0) has y = Y0 + 4·SUBH, ticket 2 sits at x = X0 + SUBW on the same row, ticket 3
                // has y = Y0 + 3·SUBH, and ticket 10 has y = Y0.
                y = y0 + (rows - 1 - row) * subh;
            }
            // Each position is rounded to three decimals; for example 12.34567 is stored as
            // 12.346.
            ok = put(t, QStringLiteral("X%1UP").arg(i + 1), std::round(x * 1000) / 1000, error)
                 && put(t, QStringLiteral("Y%1UP").arg(i + 1), std::round(y * 1000) / 1000, error);
        }
        if (!ok)
            return false;
        // The canvas is SWID by SHIG, cut to whole numbers. It is recorded only after the whole
        // record was stored.
        canvases.insert(code, QSize(int(swid), int(shig)));
    }
    return finish(*table, error);
}

bool writeLayouts(const QString &sourceDir, const QString &outDir, const Canvases &canvases, QString &error)
{
    auto table = createTable(outDir + QStringLiteral("/layout.dbf"), pv::tables::LAYOUTS::fieldDefs(), error);
    if (!table)
        return false;
    // Layout files are taken in name order, so the layout records follow the file names.
    const QStringList files = QDir(sourceDir).entryList({QStringLiteral("*.layout")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const QString path = sourceDir + QLatin1Char('/') + name;
        QList<Section> sections;
        if (!readSections(path, sections, error))
            return false;
        // The [layout] section must come first. Each section after it becomes one object slot, in
        // file order, and the names of those later sections are not checked.
        if (sections.isEmpty() || sections.first().name != QLatin1String("layout")) {
            error = path + QStringLiteral(": must begin with [layout]");
            return false;
        }
        const Section &head = sections.first();
        const QString code = head.value(QStringLiteral("format"));
        if (!canvases.contains(code)) {
            error = path + QStringLiteral(": unknown format ") + code;
            return false;
        }
        const QSize canvas = canvases.value(code);
        // sections.size() - 1 counts the object sections; more of them than kSlots fail here.
        if (sections.size() - 1 > pv::tables::LAYOUTS::kSlots) {
            error = path + QStringLiteral(": more than 42 objects");
            return false;
        }

        DBSERVER &t = *table;
        if (!t.APPEND()) {
            error = path + QStringLiteral(": append failed");
            return false;
        }
        // The [layout] keys name, stub, date and time fill LODE, XTRA, DSTAMP and TSTAMP as
        // written. Absent keys store empty strings.
        bool ok = put(t, QStringLiteral("LODE"), head.value(QStringLiteral("name")), error)
                  && put(t, QStringLiteral("FOID"), code, error)
                  && put(t, QStringLiteral("XTRA"), head.value(QStringLiteral("stub")), error)
                  && put(t, QStringLiteral("DSTAMP"), head.value(QStringLiteral("date")), error)
                  && put(t, QStringLiteral("TSTAMP"), head.value(QStringLiteral("time")), error);
        // Every slot up to kSlots is written. Slot n takes section n, and slots past the last
        // section get a descriptor of 80 blanks.
        for (int slot = 1; ok && slot <= pv::tables::LAYOUTS::kSlots; ++slot) {
            BuiltObject obj;
            obj.descriptor = QString(80, QLatin1Char(' '));
            if (slot < sections.size()) {
                if (!buildObject(sections[slot], obj, error)) {
                    error = path + QStringLiteral(": ") + error;
                    return false;
                }
                // For example, on a 500 x 300 canvas an object at x 450 with w 60 ends at 510 and
                // fails.
                if (obj.x + obj.w > canvas.width() || obj.y + obj.h > canvas.height()) {
                    error = path + QStringLiteral(": object at line %1 leaves the %2 x %3 canvas")
                                       .arg(sections[slot].line).arg(canvas.width()).arg(canvas.height());
                    return false;
                }
            }
            ok = put(t, QStringLiteral("OB%1").arg(slot), obj.descriptor, error);
            // A number or seat field keeps no slot text; a free slot an empty one.
            if (ok && !obj.slotText.isEmpty())
                ok = put(t, QStringLiteral("OT%1").arg(slot), obj.slotText, error);
        }
        if (!ok)
            return false;
    }
    return finish(*table, error);
}

bool writeSeating(const QString &source, const QString &outDir, QString &error)
{
    PipeTable src;
    if (!readPipeTable(source, src, error))
        return false;
    const std::vector<FieldDef> fields = {
        {QStringLiteral("THEATER"), 'C', 25, 0},   {QStringLiteral("SECTION"), 'C', 25, 0},
        {QStringLiteral("FIRSTROW"), 'C', 3, 0},   {QStringLiteral("LASTROW"), 'C', 3, 0},
        {QStringLiteral("FIRSTSEAT"), 'N', 4, 0},  {QStringLiteral("LASTSEAT"), 'N', 4, 0},
        {QStringLiteral("ODDEVENALL"), 'C', 1, 0}, {QStringLiteral("USEROWI"), 'L', 1, 0},
    };
    auto table = createTable(outDir + QStringLiteral("/seating.dbf"), fields, error);
    if (!table)
        return false;
    for (int r = 0; r < src.rows.size(); ++r) {
        DBSERVER &t = *table;
        if (!t.APPEND()) {
            error = source + QStringLiteral(": append failed");
            return false;
        }
        bool ok = true;
        for (const FieldDef &f : fields) {
            // Cells are matched to fields by column name. A column the source lacks stores an
            // empty string, 0 or false.
            const QString text = src.value(r, f.name);
            QVariant value = text;
            // N cells become whole numbers, with a non-number stored as 0. L cells are true only
            // for exactly T.
            if (f.type == 'N')
                value = text.toInt();
            else if (f.type == 'L')
                value = text == QLatin1String("T");
            // After the first failure, ok && put skips the remaining puts while the loop over the
            // fields runs on.
            ok = ok && put(t, f.name, value, error);
        }
        if (!ok)
            return false;
    }
    return finish(*table, error);
}

bool writeSeatList(const QString &outDir, QString &error)
{
    // Only the empty table is created; no source is read.
    const std::vector<FieldDef> fields = {
        {QStringLiteral("SECTION"), 'C', 25, 0}, {QStringLiteral("ROW"), 'C', 3, 0}, {QStringLiteral("SEAT"), 'C', 4, 0}};
    auto table = createTable(outDir + QStringLiteral("/seatlist.dbf"), fields, error);
    return table && finish(*table, error);
}

bool writeSysset(const QString &source, const QString &outDir, QString &error)
{
    // One "FIELD = T|F" line per logical field.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = source + QStringLiteral(": ") + in.errorString();
        return false;
    }
    std::vector<FieldDef> fields;
    QList<bool> values;
    // Each line that is not blank and not a '#' line adds one logical field, named by the text
    // before '=', with its value. The table has exactly these fields, in file order.
    for (const QByteArray &raw : in.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString value = line.mid(eq + 1).trimmed();
        // eq is -1 when there is no '='. Then mid(0) is the whole line, and the eq test still
        // rejects it even if the line is just T. The test also rejects a line that starts with
        // '='.
        if (eq <= 0 || (value != QLatin1String("T") && value != QLatin1String("F"))) {
            error = source + QStringLiteral(": expected \"FIELD = T\" or \"FIELD = F\": ") + line;
            return false;
        }
        fields.push_back(FieldDef{line.left(eq).trimmed(), 'L', 1, 0});
        values << (value == QLatin1String("T"));
    }
    auto table = createTable(outDir + QStringLiteral("/syssetnu.dbf"), fields, error);
    // All the settings go into one single record.
    if (!table || !table->APPEND())
        return false;
    for (size_t i = 0; i < fields.size(); ++i)
        if (!put(*table, fields[i].name, values[qsizetype(i)], error))
            return false;
    return finish(*table, error);
}

bool writeAssets(const QString &outDir, QString &error)
{
    const QString dir = outDir + QStringLiteral("/assets");
    QDir().mkpath(dir);
    // A small picture for the sample layouts: a gold star on a blue disc.
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 60, 150));
        p.drawEllipse(QRectF(4, 4, 112, 112));
        QPolygonF star;
        // Ten points alternate between radius 50 and radius 20, 36 degrees apart around (60, 62).
        // The first point sits straight above the centre, because the angle starts at -90 degrees
        // and y grows downward.
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2) ? 20 : 50;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(60 + r * std::cos(a), 62 + r * std::sin(a));
        }
        p.setBrush(QColor(240, 190, 40));
        p.drawPolygon(star);
    }
    const QString path = dir + QStringLiteral("/sample.bmp");
    if (!image.save(path, "BMP")) {
        error = path + QStringLiteral(": cannot be written");
        return false;
    }
    return true;
}

bool copyFolder(const QString &from, const QString &to, QString &error)
{
    QDir().mkpath(to);
    // Only the files directly in the source folder are copied, not its subfolders, and a missing
    // source folder copies nothing and succeeds. Each target is removed first because QFile::copy
    // does not overwrite an existing file.
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files)) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        QFile::remove(target);
        if (!QFile::copy(fi.filePath(), target)) {
            error = target + QStringLiteral(": cannot be written");
            return false;
        }
    }
    return true;
}

} // namespace pv::mktables
