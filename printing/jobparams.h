#pragma once
// The values a print dialog hands to the print command, and what the command
// makes of them before the first sheet: scale, offsets, paper, the printer
// class and the sheet plan.
#include "printing/sheetplan.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace pv::printing {

// Print modes; the value, not the dialog's list position, carries the meaning.
enum class PrintMode { Standard = 1, TextAndImages = 2, NumbersOnly = 3, BookletRecalc = 4, FromList = 5 };

// The printer-settings table (sysset.dbf).
struct PrinterSettings
{
    bool LPSETSIZ = false; // paper size from the stock format
    bool LPMFEDGE = true;  // sheet fed against the edge
    bool LRITEDGE = true;  // ... the right edge
    bool LPJSPOOL = false; // all sheets in one spooler job
};

// Print job parameters of the raffle print dialog. ATNUMS holds the number
// map of mode 4 or the number list of mode 5.
struct PrintJobParams
{
    int RESULT = 0;
    qint64 NCARDS = 0;
    QString NSTART;
    bool LROW = true;
    bool LNONO = false;
    int NPMODE = 1;
    int NSADJ = 0;
    int NHADJ = 0;
    int NVADJ = 0;
    qint64 NPOOLFROM = 0;
    qint64 NPOOLTO = 0;
    std::variant<std::monostate, NumberMap, QStringList> ATNUMS;
    qint64 NSITEM = 0;
    qint64 NPAGES = 0;
};

// Scale factor of an adjustment in percent: used only 1..20 away from 0.
double scaleFactor(int percent);
// Offset in inches of a registration in 1/32 inch: used only 1..64 away from 0.
double registrationInches(int thirtySeconds);

// Offsets that place a sheet on the page when the paper size is not set
// from the stock format, or the custom paper size (tenths of a millimetre,
// width x height as length and width of the device mode) when it is.
struct PaperPlacement
{
    double hoff = 0.0;
    double voff = 0.0;
    // length = height() and width = width(); none when the size cannot be set.
    std::optional<QSize> customPaper;
};
PaperPlacement placePaper(bool landscape, double sheetHeight, double sheetWidth,
                          const PrinterSettings &settings);

// Paper length and width in tenths of a millimetre, as the device mode
// holds them; none for a size of 0 or one past its 16-bit fields.
std::optional<QSize> paperSizeTenthsMm(double lengthInches, double widthInches);

enum class PrinterClass { Numbered /*TKPRINTER*/, Pages /*TPPRINTER*/, List /*TLPRINTER*/, Theater /*TTPRINTER*/ };

// What the print command runs for a raffle job.
struct RaffleJob
{
    PrinterClass printer = PrinterClass::Numbered;
    PrintMode mode = PrintMode::Standard;
    SheetPlan plan;
    qint64 NCARDS = 0;     // the job's quantity; one sheet's worth in mode 2
    QString NSTART;
    int copies = 1;        // device copy count; never below 1
    double scale = 1.0;
    double hoff = 0.0;     // inches, registration and paper placement together
    double voff = 0.0;
    std::optional<QSize> customPaper;
};

struct StockFormatInfo
{
    QString formatCode;
    int nsub = 1;             // tickets per sheet as stored
    bool landscape = false;   // orientation of the device after the dialog
    double sheetHeight = 0;   // FHIG
    double sheetWidth = 0;    // FWID
};

RaffleJob planRaffleJob(const PrintJobParams &params, const StockFormatInfo &stock,
                        const PrinterSettings &settings);

// A theater job: ticket n is seat-list record n, numbered consecutively
// from 1; seatCount is what the seat list holds.
RaffleJob planTheaterJob(qint64 seatCount, const PrintJobParams &params, const StockFormatInfo &stock,
                         const PrinterSettings &settings);

// The quantity the print dialogs propose: one sheet's worth.
qint64 defaultQuantity(int nsub);

// Which layers of a layout the ticket picture draws in a print mode.
struct LayerFilter
{
    bool pictures = true;
    bool texts = true;      // rotatable texts and rich-text blocks
    bool numbers = true;    // number and seat fields
    bool operator==(const LayerFilter &) const = default;
};
LayerFilter layersFor(int printMode);

} // namespace pv::printing
