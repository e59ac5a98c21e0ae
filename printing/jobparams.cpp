/*
 * Turns dialog job values, the stock format and the printer settings into a RaffleJob.
 * applyAdjustments first sets the mode, scale and offsets: the offsets combine the registration
 * with placing the sheet on a letter page, or with a custom paper size. planRaffleJob or
 * planTheaterJob then picks the printer class and builds the sheet plan. Out-of-range adjustments
 * have no effect instead of failing.
 */
#include "printing/jobparams.h"

#include "printing/sheetgeometry.h"

#include <cstdlib>

namespace pv::printing {

namespace {

constexpr double kLetterShort = 8.5; // inches
constexpr double kLetterLong = 11.0;
constexpr double kThirtySecond = 0.03125;
constexpr int kMaxDevModeSize = 32767; // dmPaperLength/Width are 16-bit

} // namespace

// Examples: 5 gives 1.05, -20 gives 0.80, and 0 or 25 gives 1.0.
double scaleFactor(int percent)
{
    const int a = std::abs(percent);
    return a >= 1 && a <= 20 ? 1.0 + percent / 100.0 : 1.0;
}

// Examples: 8 gives 0.25 inch, -64 gives -2.0, and 65 gives 0.
double registrationInches(int thirtySeconds)
{
    const int a = std::abs(thirtySeconds);
    return a >= 1 && a <= 64 ? thirtySeconds * kThirtySecond : 0.0;
}

std::optional<QSize> paperSizeTenthsMm(double lengthInches, double widthInches)
{
    // One inch is 254 tenths of a millimetre, so 11 inches gives 2794 and 8.5 gives 2159. QSize
    // takes the width first.
    const int length = wholePart(lengthInches * 254);
    const int width = wholePart(widthInches * 254);
    // A zero or negative size would leave the device with no usable paper.
    if (length < 1 || width < 1 || length > kMaxDevModeSize || width > kMaxDevModeSize)
        return std::nullopt;
    return QSize(width, length);
}

PaperPlacement placePaper(bool landscape, double sheetHeight, double sheetWidth,
                          const PrinterSettings &settings)
{
    PaperPlacement p;
    // With the size set from the stock, no offsets are added. Landscape swaps the sides, so the
    // sheet width becomes the device length.
    if (settings.LPSETSIZ) {
        p.customPaper = landscape ? paperSizeTenthsMm(sheetWidth, sheetHeight)
                                  : paperSizeTenthsMm(sheetHeight, sheetWidth);
        return p;
    }
    if (landscape) {
        // Measured against a letter page lying 11 inches across, 8.5 high.
        if (sheetWidth > 0 && sheetWidth < kLetterLong && settings.LRITEDGE)
            p.hoff += kLetterLong - sheetWidth;
        if (settings.LPMFEDGE) {
            if (settings.LRITEDGE && sheetHeight > 0 && sheetHeight < kLetterShort)
                p.voff += kLetterShort - sheetHeight;
        } else if (sheetHeight > 0 && sheetHeight < kLetterShort) {
            p.voff += (kLetterShort - sheetHeight) / 2;
        }
    } else {
        // The sheet lies at the top of a letter page, centred across unless edge-fed.
        if (sheetHeight > 0 && sheetHeight < kLetterLong)
            p.voff += kLetterLong - sheetHeight;
        if (!settings.LPMFEDGE && sheetWidth > 0 && sheetWidth < kLetterShort)
            p.hoff += (kLetterShort - sheetWidth) / 2;
    }
    return p;
}

namespace {

void applyAdjustments(RaffleJob &job, const PrintJobParams &params, const StockFormatInfo &stock,
                      const PrinterSettings &settings)
{
    // A mode outside 1..5 falls back to Standard.
    job.mode = params.NPMODE >= 1 && params.NPMODE <= 5 ? PrintMode(params.NPMODE) : PrintMode::Standard;
    job.scale = scaleFactor(params.NSADJ);
    const PaperPlacement paper = placePaper(stock.landscape, stock.sheetHeight, stock.sheetWidth, settings);
    job.hoff = registrationInches(params.NHADJ) + paper.hoff;
    job.voff = registrationInches(params.NVADJ) + paper.voff;
    job.customPaper = paper.customPaper;
}

// Print mode 2 prints one sheet without numbers, repeated by copies.
void oneSheetWithCopies(RaffleJob &job, int positions)
{
    // Rounds up: 25 cards at 8 positions gives 4 copies of one sheet of 8.
    job.copies = int((job.NCARDS + positions - 1) / positions);
    job.NCARDS = positions;
}

} // namespace

qint64 defaultQuantity(int nsub)
{
    // Keeps 1..10 and gives 1 for any other stored value.
    return nsub >= 1 && nsub <= 10 ? nsub : 1;
}

LayerFilter layersFor(int printMode)
{
    switch (printMode) {
    // Mode 2 draws pictures and texts without numbers, mode 3 only numbers, and any other mode
    // every layer.
    case 2:
        return {true, true, false};
    case 3:
        return {false, false, true};
    default:
        return {};
    }
}

RaffleJob planTheaterJob(qint64 seatCount, const PrintJobParams &params, const StockFormatInfo &stock,
                         const PrinterSettings &settings)
{
    RaffleJob job;
    applyAdjustments(job, params, stock, settings);
    job.printer = PrinterClass::Theater;
    job.NSTART = QStringLiteral("1");
    job.NCARDS = seatCount;
    // No seats gives a job with adjustments but no sheet plan.
    if (seatCount < 1)
        return job;
    const int positions = positionsPerSheet(stock.nsub, stock.formatCode, SheetKind::Theater);
    if (job.mode == PrintMode::TextAndImages)
        oneSheetWithCopies(job, positions);
    job.plan = SheetPlan::numbered(positions, job.NCARDS, job.NSTART, Numbering::Consecutive);
    return job;
}

RaffleJob planRaffleJob(const PrintJobParams &params, const StockFormatInfo &stock,
                        const PrinterSettings &settings)
{
    RaffleJob job;
    applyAdjustments(job, params, stock, settings);
    job.NCARDS = params.NCARDS;
    job.NSTART = params.NSTART;

    const int positions = positionsPerSheet(stock.nsub, stock.formatCode);
    const auto *map = std::get_if<NumberMap>(&params.ATNUMS);
    const auto *list = std::get_if<QStringList>(&params.ATNUMS);
    const bool hasMap = map && !map->empty();
    const bool hasList = list && !list->isEmpty();

    // Modes 4 and 5 need some ATNUMS contents. With none, they fall through to a numbered job.
    if (job.mode == PrintMode::BookletRecalc && (hasMap || hasList)) {
        job.printer = PrinterClass::Pages;
        // A list left in the dialog is no map: nothing to print from.
        if (hasMap) {
            // Sixteen-position sheets count every position per page, while others count nsub when
            // it is 1..10 and 0 otherwise.
            const int perPage = isSixteenPositionSheet(stock.formatCode)
                                    ? positions
                                    : (stock.nsub >= 1 && stock.nsub <= 10 ? stock.nsub : 0);
            job.plan = SheetPlan::fromMap(positions, *map, params.NSITEM, params.NPAGES * perPage,
                                          params.NCARDS, params.NSTART);
        }
        return job;
    }
    if (job.mode == PrintMode::FromList && (hasMap || hasList)) {
        job.printer = PrinterClass::List;
        if (hasList) {
            job.NCARDS = list->size();
            job.NSTART = QStringLiteral("1");
            job.plan = SheetPlan::fromList(positions, *list);
        }
        return job;
    }

    job.printer = PrinterClass::Numbered;
    // A quantity below 1 leaves the numbered job without a plan.
    if (params.NCARDS < 1)
        return job;
    if (job.mode == PrintMode::TextAndImages)
        oneSheetWithCopies(job, positions);
    job.plan = SheetPlan::numbered(positions, job.NCARDS, job.NSTART,
                                   params.LROW ? Numbering::Consecutive : Numbering::Booklet);
    return job;
}

} // namespace pv::printing
