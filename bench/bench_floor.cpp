// The floor the print benchmarks are measured against: the same sheets as
// the delivered 4-up raffle job (page size, tickets a page, as many texts in
// the same fonts, the same picture embedded once) drawn straight with
// QPainter into a QPdfWriter. Everything a ticket needs is worked out before
// the first page, so what is timed is Qt's own text and PDF work.
#include "bench_support.h"

#include "drawing/fieldcontrols.h"
#include "drawing/fonts.h"
#include "layout/numberfield.h"
#include "layout/ticketpicture.h"
#include "platform/gui/canvas.h"
#include "platform/print/printingdevice.h"
#include "platform/rtf/richpaint.h"
#include "printing/printcommand.h"
#include "printing/sheetcomposition.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <benchmark/benchmark.h>

using namespace pv::printing;
using pv::layout::ObjectKind;

namespace {

// One text of a ticket: where it starts (canvas pixels, y down), its turn,
// font and, for texts that do not change, its words and cell.
struct FloorText
{
    QPointF at;
    qreal angle = 0;
    QFont font;
    QString text;      // empty: the ticket's number
    bool opaque = true; // drawn over a white cell, as a text field is
    QSizeF cell;
    qreal ascent = 0;
};

struct FloorTicket
{
    QSize canvas;
    QImage picture;
    std::vector<FloorText> texts;
};

pv::gui::LogFont fontOf(const pv::layout::ObjectDescriptor &d, int angle)
{
    return pv::drawing::ROTFONT(d.head(), angle, pv::gui::SCREEN_DPI);
}

QSizeF cellOf(const QFont &font, const QString &text)
{
    const QFontMetricsF fm(font);
    return {fm.horizontalAdvance(text), fm.height()};
}

FloorTicket floorTicket(const DesignerPrintData &data, bool numbersOnly)
{
    FloorTicket t;
    t.canvas = data.canvas;
    const pv::gui::Canvas canvas{data.canvas.height()};
    for (const pv::layout::TicketObject &o : data.objects) {
        const pv::layout::ObjectDescriptor &d = o.descriptor;
        const pv::layout::Box box = d.geometry();
        const QPointF top(box.x, canvas.rowOf(box.top()));
        if (d.kind() == ObjectKind::Number) {
            const auto codes = pv::layout::NumberFieldCodes::fromDescriptor(d.text());
            const int angle = pv::layout::numberFontAngle(codes.rotation, false);
            const QFont font = pv::gui::toQFont(fontOf(d, angle));
            t.texts.push_back({top, -angle / 10.0, font, {}, true, cellOf(font, QStringLiteral("No. 00000"))});
        } else if (numbersOnly) {
            continue;
        } else if (d.kind() == ObjectKind::Text) {
            const int angle = d.rotation() == pv::layout::Rotation::Right ? 2700 : 900;
            const QFont font = pv::gui::toQFont(fontOf(d, angle));
            // Upward texts start at the box's bottom left, downward ones at its top right.
            const bool down = angle == 2700;
            QPointF at = down ? QPointF(box.x + box.width - 3, top.y()) : QPointF(box.x + 3, canvas.rowOf(box.y));
            for (const QString &line : pv::drawing::rotatableTextLines(o.text)) {
                const QSizeF cell = cellOf(font, line);
                if (!line.isEmpty())
                    t.texts.push_back({at, -angle / 10.0, font, line, true, cell});
                at.rx() += down ? -cell.height() : cell.height();
            }
        } else if (d.kind() == ObjectKind::RichText && !o.text.isEmpty()) {
            // Each line that fits its block, as a plain text in its first font.
            const pv::rtf::PreparedText prepared(o.text, box.width);
            const QTextDocument &doc = prepared.document();
            for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
                const QRectF at = doc.documentLayout()->blockBoundingRect(b);
                const QTextLayout *layout = b.layout();
                for (int i = 0; i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    if (at.top() + line.y() + line.height() > box.height)
                        break;
                    const QString text = b.text().mid(line.textStart(), line.textLength()).trimmed();
                    if (text.isEmpty())
                        continue;
                    // Laid out at 96 dots an inch: one point is 4/3 of a canvas pixel.
                    QFont font = b.begin().fragment().charFormat().font();
                    if (font.pointSizeF() > 0)
                        font.setPixelSize(qRound(font.pointSizeF() * 4 / 3));
                    t.texts.push_back({top + at.topLeft() + QPointF(0, line.y()), 0, font, text, false,
                                       {line.naturalTextWidth(), line.height()}});
                }
            }
        }
    }
    for (FloorText &text : t.texts)
        text.ascent = QFontMetricsF(text.font).ascent();
    if (!numbersOnly) {
        pv::layout::TicketJobValues jv;
        jv.dataFolder = data.dataFolder;
        t.picture = pv::layout::TicketPicture(data.objects, data.canvas, jv).pictureLayer();
    }
    return t;
}

void drawFloorTicket(QPainter &painter, const FloorTicket &t, const QRect &target, const QString &number)
{
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(double(target.width()) / t.canvas.width(), double(target.height()) / t.canvas.height());
    if (!t.picture.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(QPointF(0, 0), t.canvas), t.picture);
        painter.restore();
    }
    for (const FloorText &text : t.texts) {
        painter.save();
        painter.translate(text.at);
        painter.rotate(text.angle);
        painter.setFont(text.font);
        if (text.opaque)
            painter.fillRect(QRectF(QPointF(0, 0), text.cell), Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, text.ascent), text.text.isEmpty() ? number : text.text);
        painter.restore();
    }
    painter.restore();
}

void floorJob(benchmark::State &state, bool numbersOnly)
{
    const qint64 quantity = state.range(0);
    const pvbench::DeliveredFolder folder;
    DesignerPrintData designer;
    if (!pvbench::loadDelivered(state, QStringLiteral("T401"), folder, designer))
        return;
    const FloorTicket ticket = floorTicket(designer, numbersOnly);

    // The sheets the print benchmarks print: the job's paper and the
    // ticket rectangles of its first sheet, repeated.
    PrinterSettings settings;
    PrintJobParams params;
    const RaffleJob job = pvbench::raffleJobOf(designer, quantity, params, settings);
    const QString pdf = folder.filePath("floor.pdf");
    const QPageSize paper = job.customPaper
        ? QPageSize(QSizeF(job.customPaper->width() / 10.0, job.customPaper->height() / 10.0), QPageSize::Millimeter)
        : QPageSize(QPageSize::Letter);
    std::vector<QRect> rects;
    {
        QPdfWriter probe(folder.filePath("probe.pdf"));
        probe.setPageSize(paper);
        probe.setPageMargins(QMarginsF());
        const SheetComposition composition(job, stockSheetOf("T401", designer.APRINTS),
                                           DeviceMetrics{probe.logicalDpiX(), probe.logicalDpiY(), probe.height()});
        for (const PlacedTicket &p : composition.sheet(1))
            rects.push_back(p.rect.toQRect());
    }
    if (rects.empty()) {
        state.SkipWithError("the sheet holds no ticket");
        return;
    }

    pvbench::PeakMemory memory;
    memory.start();
    qint64 printed = 0;
    for (auto _ : state) {
        QPdfWriter writer(pdf);
        writer.setPageSize(paper);
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (qint64 n = 1; n <= quantity; ++n) {
            const size_t position = size_t((n - 1) % qint64(rects.size()));
            if (position == 0 && n > 1)
                writer.newPage();
            drawFloorTicket(painter, ticket, rects[position],
                            QStringLiteral("No. ") + QString::number(n).rightJustified(5, u'0'));
            ++printed;
        }
        painter.end();
    }
    pvbench::reportJob(state, "tickets_per_second", printed, memory, pdf);
    state.counters["texts_per_ticket"] = double(ticket.texts.size());
}

void BM_PdfFloor(benchmark::State &state)
{
    floorJob(state, false);
}

void BM_PdfFloorNumbersOnly(benchmark::State &state)
{
    floorJob(state, true);
}

} // namespace

BENCHMARK(BM_PdfFloor)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PdfFloorNumbersOnly)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
