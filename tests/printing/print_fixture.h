#pragma once
// The delivered 4-up raffle layout, read from the tables of a fresh data
// folder, as the Print command receives it from the designer; and readers
// for the PDF files a job writes.
#include "layout/layoutrecord.h"
#include "layout/stockformat.h"
#include "layout/ticketpicture.h"
#include "printing/printcommand.h"
#include "printing/raffleprintdlg.h"
#include "tables/formats.h"
#include "tables/layouts.h"

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

#include <vector>

#include <gtest/gtest.h>

namespace pvtest {

// The raffle dialog's print mode of this value chosen, as the user picks it.
inline void chooseMode(pv::printing::TKPRINTDLG &dlg, int value)
{
    const int index = dlg.COMBOBOX1->findData(value);
    ASSERT_GE(index, 0);
    dlg.COMBOBOX1->setCurrentIndex(index);
    emit dlg.COMBOBOX1->activated(index);
}

inline QVariantMap recordOf(const pv::dbf::DBSERVER &table, const QStringList &names)
{
    QVariantMap r;
    for (const QString &name : names)
        r.insert(name, table.FIELDGET(name));
    return r;
}

// The stock format and the first layout of a format code from the data folder.
inline bool loadDesignerData(const QString &formatCode, pv::printing::DesignerPrintData &data)
{
    using namespace pv::layout;
    QStringList formatNames = StockFormatValues::fieldOrder();
    formatNames << "FOID" << "SHIG" << "SWID";
    pv::tables::FORMATS formats;
    bool found = false;
    for (formats.GOTOP(); !formats.EOF_(); formats.SKIP()) {
        const QVariantMap r = recordOf(formats, formatNames);
        if (r.value("FOID").toString().trimmed() != formatCode)
            continue;
        data.APRINTS = StockFormatValues::fromRecord(r);
        data.canvas = QSize(r.value("SWID").toInt(), r.value("SHIG").toInt());
        found = true;
        break;
    }
    formats.CLOSE();
    if (!found)
        return false;
    QStringList layoutNames{"FOID", "LODE"};
    for (int n = 1; n <= kSlotCount; ++n)
        layoutNames << descriptorFieldName(n) << textFieldName(n);
    pv::tables::LAYOUTS layouts(QVariant(), true, true);
    found = false;
    for (layouts.GOTOP(); !layouts.EOF_(); layouts.SKIP()) {
        const QVariantMap r = recordOf(layouts, layoutNames);
        if (r.value("FOID").toString().trimmed() != formatCode)
            continue;
        const auto table = tableFromRecord<int>(r);
        data.objects = ticketObjects(table);
        found = true;
        break;
    }
    layouts.CLOSE();
    data.CFORMAT = formatCode;
    for (const auto &o : data.objects) {
        data.hasNumberField |= o.descriptor.kind() == ObjectKind::Number;
        data.hasRandomField |= o.descriptor.kind() == ObjectKind::Number && o.descriptor.isRandom();
    }
    return found;
}

inline QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &file)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool("pdfinfo", {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QSizeF pdfPageSize(const QString &file)
{
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                       .match(runTool("pdfinfo", {file}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

struct PdfWord
{
    int page = 0; // 1-based
    QString text;
    QRectF box;   // points, y down from the page's top
};

inline std::vector<PdfWord> pdfWords(const QString &file)
{
    const QString html = runTool("pdftotext", {"-bbox", file, "-"});
    std::vector<PdfWord> words;
    int page = 0;
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        words.push_back({page, m.captured(5), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return words;
}

// The first page of a PDF file rendered by pdftoppm at dpi pixels an inch;
// null when it cannot be.
inline QImage pdfPageImage(const QString &file, int dpi)
{
    const QString base = file + QStringLiteral(".page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"),
                                         file, base});
    p.waitForFinished(120000);
    QImage page(base + QStringLiteral(".png"));
    return page.convertToFormat(QImage::Format_RGB32);
}

// A ticket rectangle (device pixels of the printable area) in page points.
inline QRectF rectInPoints(const pv::printing::DeviceRect &r, int dpiX, int dpiY)
{
    const double edge = 0.25 * 72;
    return QRectF(edge + r.left * 72.0 / dpiX, edge + r.top * 72.0 / dpiY, r.width() * 72.0 / dpiX,
                  r.height() * 72.0 / dpiY);
}

} // namespace pvtest
