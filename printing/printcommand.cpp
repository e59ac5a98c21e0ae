/*
 * Drives a ticket print from the designer. PRINTIT names the job, orients the device and shows the
 * raffle dialog (theater layouts go to printTheater instead). It then plans the job on the
 * device's current stock and settings. printRaffleJob builds the ticket picture, and
 * printPlannedJob composes the sheets and runs one TKPRINTER per spool pass behind a PRINTABORT
 * box. The passes and the box share DesignerJobValues::state: NLEFT counts the tickets still to
 * print, and OPRNTR points to the live printer. When output goes to PDF, replacing existing files
 * is confirmed in the dialog and asked again just before printing.
 */
#include "printing/printcommand.h"

#include "layout/numbering.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/widget.h"
#include "platform/print/printingdevice.h"
#include "platform/print/printjob.h"
#include "printing/printprogressdlg.h"
#include "printing/raffleprintdlg.h"
#include "printing/theaterprint.h"
#include "seating/seatlist.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <memory>

namespace pv::printing {

bool printsToFile(print::PrintingDevice &device)
{
    // Output counts as a file only when the printer's format is PDF.
    return device.printer().outputFormat() == QPrinter::PdfFormat;
}

void orientDevice(print::PrintingDevice &device, const layout::StockFormatValues &aprints)
{
    // Landscape only when the stored orientation, after trimming, starts with an upper-case 'L';
    // anything else is portrait.
    const bool landscape = aprints.text(layout::kOrientation).trimmed().startsWith(u'L');
    print::DevMode &dm = device.GETDEVMODE();
    dm.orientation = landscape ? print::DMORIENT_LANDSCAPE : print::DMORIENT_PORTRAIT;
    // The field flag marks the orientation as set, and UPDATEDEVMODE applies the changed mode to
    // the device.
    dm.fields |= print::DM_ORIENTATION;
    device.UPDATEDEVMODE();
}

namespace {


// _SETPAPERSIZE and the copy count, written into the device mode and applied.
void prepareDevice(print::PrintingDevice &device, const RaffleJob &job)
{
    print::DevMode &dm = device.GETDEVMODE();
    // Custom paper sets height as paper length and width as paper width, so all three fields are
    // flagged.
    if (job.customPaper) {
        dm.paperSize = print::DMPAPER_USER;
        dm.paperLength = job.customPaper->height();
        dm.paperWidth = job.customPaper->width();
        dm.fields |= print::DM_PAPERSIZE | print::DM_PAPERLENGTH | print::DM_PAPERWIDTH;
    } else if (printsToFile(device)) {
        // Sheets are placed on a letter page unless their own size is set; a
        // file has no paper of its own to fall back on.
        dm.paperSize = print::DMPAPER_LETTER;
        dm.fields |= print::DM_PAPERSIZE;
    }
    // Copies are clamped to 1..9999, so 0 becomes 1 and 20000 becomes 9999, before the narrowing
    // to short.
    dm.copies = short(qBound(1, job.copies, 9999));
    dm.fields |= print::DM_COPIES;
    device.UPDATEDEVMODE();
}

PrinterSettingsSource &settingsSource()
{
    // A function-local static: one source for the whole process, empty until
    // setPrinterSettingsSource is called.
    static PrinterSettingsSource source;
    return source;
}

} // namespace

void tellNoPrinter(QWidget *owner, const print::PrintingDevice &device)
{
    gui::WARNINGBOX(owner, QStringLiteral("No printer available"), print::noPrinterReason(device));
}

void tellNotPrinted(QWidget *owner, const QString &why)
{
    // An empty reason falls back to a general message.
    gui::WARNINGBOX(owner, QStringLiteral("Not printed"),
                    why.isEmpty() ? QStringLiteral("The print job did not reach the printer.") : why);
}

namespace {
// The files of the list that exist and were not agreed to be replaced.
QStringList unconfirmedFiles(const QStringList &files, const print::PrintingDevice &device)
{
    QStringList existing;
    for (const QString &f : files)
        if (QFileInfo::exists(f) && !device.replaceConfirmed(f))
            existing << f;
    return existing;
}
} // namespace

bool mayReplaceFiles(QWidget *owner, const QStringList &files, print::PrintingDevice &device)
{
    const QStringList existing = unconfirmedFiles(files, device);
    // Nothing to ask means printing may go ahead.
    if (existing.isEmpty())
        return true;
    QStringList names;
    for (const QString &f : existing)
        names << QDir::toNativeSeparators(f);
    const QString text = names.size() == 1
                             ? QStringLiteral("The file \"%1\" already exists. Replace it?").arg(names.first())
                             : QStringLiteral("These files already exist:\n%1\nReplace them?").arg(names.join(u'\n'));
    // One question covers all existing files; anything but Yes refuses.
    if (gui::TEXTBOX(owner, QStringLiteral("Replace file?"), text, gui::Buttons::YesNo, gui::Icon::Question)
        != gui::Reply::Yes)
        return false;
    // Recorded on the device, so later checks (as in mayStillReplaceFiles) do not ask about these
    // files again.
    device.noteReplaceConfirmed(existing);
    return true;
}

bool mayStillReplaceFiles(QWidget *owner, const QStringList &files, print::PrintingDevice &device)
{
    // Counted before asking, because a Yes records the files and would empty the list; the count
    // only picks singular or plural wording.
    const qsizetype existing = unconfirmedFiles(files, device).size();
    if (mayReplaceFiles(owner, files, device))
        return true;
    gui::INFOBOX(owner, QStringLiteral("Nothing printed"),
                 existing == 1 ? QStringLiteral("Nothing was printed, and the file was kept as it was.")
                               : QStringLiteral("Nothing was printed, and the files were kept as they were."));
    return false;
}

QStringList jobFiles(const RaffleJob &job, const PrinterSettings &settings, print::PrintingDevice &device)
{
    QStringList files;
    // Printing to a printer yields no files, so no question is asked.
    if (!printsToFile(device))
        return files;
    const QString baseFile = device.printer().outputFileName();
    // One file per spool pass. For example, three passes on "out.pdf" give "out.pdf", "out-2.pdf"
    // and "out-3.pdf".
    const size_t passes = job.plan.spoolJobs(settings.LPJSPOOL).size();
    for (size_t i = 0; i < passes; ++i)
        files << jobFileName(baseFile, int(i) + 1);
    return files;
}

bool askBeforeReplacing(QWidget *dialog, const RaffleJob &job, const PrinterSettings &settings,
                        print::PrintingDevice &device)
{
    return mayReplaceFiles(dialog, jobFiles(job, settings, device), device);
}

QString jobFileProposal(const QString &title, const QString &fallback)
{
    QString name;
    for (const QChar c : title.trimmed())
        name += c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ? QChar(u'_') : c;
    // A leading dot would hide the file.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = name.trimmed();
    // A title left empty falls back. For example, "" with "tickets" gives "tickets.pdf".
    return (name.isEmpty() ? fallback : name) + QStringLiteral(".pdf");
}

void beginJobOf(print::PrintingDevice &device, const DesignerPrintData &data, const QString &fallback)
{
    device.beginJob(jobFileProposal(data.layoutName, fallback));
}

void tellPrintedTo(QWidget *owner, const QStringList &files)
{
    // With no file printed, no status message is shown.
    if (files.isEmpty())
        return;
    QStringList names;
    for (const QString &f : files)
        names << QDir::toNativeSeparators(QFileInfo(f).absoluteFilePath());
    gui::showStatusMessage(owner, QStringLiteral("Printed to ") + names.join(QStringLiteral(", ")));
}

void setPrinterSettingsSource(PrinterSettingsSource source)
{
    settingsSource() = std::move(source);
}

PrinterSettings currentPrinterSettings()
{
    // With no source set, default settings are used.
    return settingsSource() ? settingsSource()() : PrinterSettings{};
}

StockSheet stockSheetOf(const QString &formatCode, const layout::StockFormatValues &aprints)
{
    StockSheet s;
    s.formatCode = formatCode;
    for (int i = 1; i <= 10; ++i)
        s.positions[i - 1] = aprints.ticketPosition(i);
    s.ticketHeight = aprints.ticketHeight();
    s.ticketWidth = aprints.ticketWidth();
    s.nsub = int(aprints.number(layout::kTicketsPerSheet));
    s.scal = aprints.number(layout::kScale);
    return s;
}

StockFormatInfo stockInfoOf(const QString &formatCode, const layout::StockFormatValues &aprints, bool landscape)
{
    StockFormatInfo info;
    info.formatCode = formatCode;
    info.nsub = int(aprints.number(layout::kTicketsPerSheet));
    info.landscape = landscape;
    info.sheetHeight = aprints.number(layout::kSheetHeight);
    info.sheetWidth = aprints.number(layout::kSheetWidth);
    return info;
}

QString jobFileName(const QString &pdfFile, int jobNumber)
{
    // Pass 1, or an empty name, keeps the name unchanged.
    if (jobNumber <= 1 || pdfFile.isEmpty())
        return pdfFile;
    const QFileInfo fi(pdfFile);
    const QString suffix = fi.suffix().isEmpty() ? QString() : "." + fi.suffix();
    // For example, "b.tar.pdf" for pass 2 gives "b.tar-2.pdf", and "out" gives "out-2".
    return fi.dir().filePath(fi.completeBaseName() + "-" + QString::number(jobNumber) + suffix);
}

PrinterSettings settingsForDevice(PrinterSettings settings, print::PrintingDevice &device)
{
    if (printsToFile(device)) {
        // File output forces both settings on, whatever was given.
        settings.LPJSPOOL = true;
        settings.LPSETSIZ = true;
    }
    return settings;
}

PrintReport printRaffleJob(const RaffleJob &job, const PrintJobParams &params, const DesignerPrintData &data,
                           const PrinterSettings &givenSettings, print::PrintingDevice &device,
                           DesignerJobValues &values)
{
    layout::TicketJobValues jv;
    // Which layers are drawn follows from the print mode.
    const LayerFilter layers = layersFor(int(job.mode));
    jv.drawPictures = layers.pictures;
    jv.drawNumbers = layers.numbers;
    jv.NSTART = job.NSTART;
    jv.LNONO = params.LNONO;
    // Random numbers are drawn from values.ARA only when the layout has a random field.
    jv.pool = data.hasRandomField ? &values.ARA : nullptr;
    jv.dataFolder = data.dataFolder;
    // Ticket n of a theater job shows seat-list record n.
    const bool theater = job.printer == PrinterClass::Theater;
    std::vector<layout::SeatValues> seats;
    if (theater) {
        // Filled as the list is read: a house of 100,000 seats read into a
        // list of its own first would be held twice for a moment.
        seating::readSeatList(data.dataFolder, [&](size_t count) { seats.reserve(count); },
                              [&](seating::SeatRecord &&r) {
                                  seats.push_back({std::move(r.section), std::move(r.row), std::move(r.seat)});
                              });
        jv.seats = &seats;
    }
    const layout::TicketPicture picture(data.objects, data.canvas, jv);
    return printPlannedJob(job, kTicketJobName, picture, theater ? SheetKind::Theater : SheetKind::Tickets, data,
                           givenSettings, device, values);
}

PrintReport printPlannedJob(const RaffleJob &job, const QString &jobName, const layout::TicketPicture &picture,
                            SheetKind kind, const DesignerPrintData &data, const PrinterSettings &givenSettings,
                            print::PrintingDevice &device, DesignerJobValues &values)
{
    // printed is true from the start; the noPrinter, fileKept, cancelled and failed flags below
    // tell why fewer tickets came out.
    PrintReport report;
    report.printed = true;
    const PrinterSettings settings = settingsForDevice(givenSettings, device);
    // Settings and device mode are fixed before the probe, so the capabilities reflect the paper
    // and copies actually used.
    prepareDevice(device, job);
    const QString baseFile = printsToFile(device) ? device.printer().outputFileName() : QString();

    print::DeviceCaps caps;
    {
        // A probe job used only for the device's capabilities; its scope closes it before any real
        // pass opens.
        const print::PrintJob probe(device, jobName, baseFile);
        if (!probe.isValid()) {
            // NLEFT = 0 tells anyone watching the shared state that nothing is left to print.
            values.state.NLEFT = 0;
            report.noPrinter = true;
            tellNoPrinter(data.owner, device);
            return report;
        }
        caps = probe.caps();
        report.caps = caps;
    }
    const SheetComposition composition(job, stockSheetOf(data.CFORMAT, data.APRINTS),
                                       DeviceMetrics{caps.LOGPIXELSX, caps.LOGPIXELSY, caps.VERTRES}, kind);

    values.NCARDS = job.NCARDS;
    values.NSTART = job.NSTART;
    values.NTIC = layout::textValue(job.NSTART);
    // Every ticket the plan places, so that the count runs out exactly with
    // the last one (a page map may leave positions blank).
    qint64 planned = 0;
    // Sheets are numbered from 1.
    for (int k = 1; k <= composition.sheetCount(); ++k)
        planned += qint64(composition.sheet(k).size());
    values.state.NLEFT = planned;

    const std::vector<SpoolJob> passes = composition.spoolJobs(settings.LPJSPOOL);
    // Asked in the print dialog already; a file made since then is asked about now.
    if (!mayStillReplaceFiles(data.owner, jobFiles(job, settings, device), device)) {
        values.state.NLEFT = 0;
        report.fileKept = true;
        return report;
    }
    // Stops early once NLEFT falls below 1, which happens when a pass is cancelled or fails, or
    // when the printer has used up the count.
    for (size_t i = 0; i < passes.size() && values.state.NLEFT >= 1; ++i) {
        auto printer = std::make_unique<TKPRINTER>(jobName, device, picture, composition, passes[i],
                                                   values.state, jobFileName(baseFile, int(i) + 1));
        // OPRNTR points to the live printer only while its pass runs, and is cleared after each
        // pass.
        values.state.OPRNTR = printer.get();
        if (!printer->ISVALID()) {
            values.state.NLEFT = 0;
            report.noPrinter = true;
            tellNoPrinter(data.owner, device);
        } else {
            auto box = std::make_unique<PRINTABORT>(data.owner, &values.state, printer.get());
            box->SHOW();
            ++report.passes;
            const TKPRINTER::Outcome outcome = printer->START();
            report.tickets += printer->ticketsPrinted();
            // A file is reported only when its pass printed in full.
            if (outcome == TKPRINTER::Outcome::Printed && !printer->outputFile().isEmpty())
                report.files << printer->outputFile();
            if (outcome == TKPRINTER::Outcome::Cancelled)
                report.cancelled = true;
            if (outcome == TKPRINTER::Outcome::Failed) {
                report.failed = true;
                tellNotPrinted(data.owner, printer->failure());
            }
            // Any outcome but Printed stops the remaining passes.
            if (outcome != TKPRINTER::Outcome::Printed)
                values.state.NLEFT = 0;
            printer.reset();
            box.reset();
        }
        values.state.OPRNTR = nullptr;
    }
    values.state.OPRNTR = nullptr;
    // A device that prints to files goes on with the name the user chose.
    if (!baseFile.isEmpty())
        device.printer().setOutputFileName(baseFile);
    tellPrintedTo(data.owner, report.files);
    return report;
}

StockFormatInfo stockOnDevice(const DesignerPrintData &data, PrinterSettings &settings,
                              print::PrintingDevice &device)
{
    // Setup may have switched between a printer and a PDF file, or turned the paper.
    settings = settingsForDevice(settings, device);
    // Orientation is read from the device as it is now, since printer setup may have turned it
    // since orientDevice.
    const bool landscape = device.orientation() == QPageLayout::Landscape;
    return stockInfoOf(data.CFORMAT, data.APRINTS, landscape);
}

RaffleJob raffleJobOn(const PrintJobParams &params, const DesignerPrintData &data, PrinterSettings &settings,
                      print::PrintingDevice &device)
{
    const StockFormatInfo stock = stockOnDevice(data, settings, device);
    return planRaffleJob(params, stock, settings);
}

PrintReport PRINTIT(DesignerPrintData &data, const PrinterSettings &givenSettings, print::PrintingDevice &device,
                    DesignerJobValues &values)
{
    PrintReport report;
    // The fallback name for an untitled layout depends on the kind of job.
    beginJobOf(device, data, data.isTheater ? QStringLiteral("theater tickets") : QStringLiteral("tickets"));
    orientDevice(device, data.APRINTS);
    // Proposes a quantity from the tickets per sheet; the dialog may change it.
    values.NCARDS = defaultQuantity(int(data.APRINTS.number(layout::kTicketsPerSheet)));

    if (data.isTheater)
        return printTheater(data, givenSettings, device, values);
    TKPRINTDLG dialog(data.owner, data, device, values.NCARDS);
    // Runs before the dialog closes: it plans the job from the dialog's current values on a copy
    // of the settings, and asks about replacing files while the user can still change them.
    dialog.setPrintGate([&] {
        PrinterSettings settings = givenSettings;
        const RaffleJob job = raffleJobOn(dialog.params(), data, settings, device);
        return askBeforeReplacing(&dialog, job, settings, device);
    });
    dialog.SHOW();
    // Any result but 1 returns a report with printed false.
    if (dialog.RESULT() != 1)
        return report;
    const PrintJobParams params = dialog.params();

    // Planned again after the dialog closes, from fresh settings, because setup in the dialog may
    // have changed the device.
    PrinterSettings settings = givenSettings;
    const RaffleJob job = raffleJobOn(params, data, settings, device);
    values.NCARDS = params.NCARDS;
    values.NSTART = params.NSTART;
    if (job.printer == PrinterClass::Pages && job.plan.sheetCount() == 0) {
        // The page selection accepted with no line chosen, or a stock whose
        // sheets have no stored ticket count to recalculate.
        gui::INFOBOX(data.owner, QStringLiteral("Nothing to print"),
                     params.NPAGES < 1
                         ? QStringLiteral("No pages were chosen in \"Select Pages\", so nothing was printed.")
                         : QStringLiteral("Pages of this stock format cannot be recalculated, so nothing was printed."));
        values.state.NLEFT = 0;
        return report;
    }
    if (data.hasRandomField)
        values.ARA.build(params.NPOOLFROM, params.NPOOLTO, layout::clockUniform());
    return printRaffleJob(job, params, data, settings, device, values);
}

} // namespace pv::printing
