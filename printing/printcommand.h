#pragma once
// PRINTIT, the designer's Print command, written over the designer's data so
// that the designer window, the tests and the benchmark run the same code:
// the raffle print dialog, the job set-up, the random pool and one printer
// pass after another under the progress box.
#include "layout/randompool.h"
#include "layout/stockformat.h"
#include "layout/ticketpicture.h"
#include "platform/print/printingdevice.h"
#include "platform/print/printjob.h"
#include "printing/jobparams.h"
#include "printing/tkprinter.h"

#include <QDir>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace pv::printing {

inline const QString kTicketJobName = QStringLiteral("Print Tickets");

// What the Print command reads from the designer.
struct DesignerPrintData
{
    QPointer<QWidget> owner;       // the designer window
    QString CFORMAT;
    layout::StockFormatValues APRINTS;
    std::vector<layout::TicketObject> objects; // the layout table
    QSize canvas;                  // NENDX x NTOPY
    bool hasNumberField = false;   // __ISRAFFLE
    bool hasRandomField = false;   // __ISRAND
    bool isTheater = false;        // __ISTHEATER
    QString dataFolder;            // where the layout's pictures are found
    QString layoutName;            // names the PDF file a job proposes
    std::function<void()> UPFORMAT; // stores APRINTS 28..30 in the stock format
};

// The designer's job values that outlive the command.
struct DesignerJobValues
{
    qint64 NCARDS = 0;
    QString NSTART;
    qint64 NTIC = 0;
    PrintJobState state;           // NLEFT, OPRNTR
    layout::RandomPool ARA;
};

struct PrintReport
{
    bool printed = false;          // the dialog ended with Print
    bool noPrinter = false;        // no usable printer: the user was told
    bool failed = false;           // the printer or the file did not take a job: the user was told
    bool fileKept = false;         // a file made after the dialog closed was not to be replaced: nothing printed
    bool cancelled = false;        // the progress box's Cancel stopped the job
    int passes = 0;                // printer objects started
    int tickets = 0;               // tickets played onto pages
    QStringList files;             // PDF files written, one per job
    print::DeviceCaps caps;        // the device's resolution and printable area
};

// The stock values the printers read, from APRINTS.
StockSheet stockSheetOf(const QString &formatCode, const layout::StockFormatValues &aprints);
StockFormatInfo stockInfoOf(const QString &formatCode, const layout::StockFormatValues &aprints, bool landscape);

// The PDF file of the n-th job (1-based) of a job printed to "base.pdf":
// the first keeps the name, later ones are "base-2.pdf", "base-3.pdf" ...
QString jobFileName(const QString &pdfFile, int jobNumber);

// The settings a job on this device follows. A PDF file is one file per
// job whose pages are the stock's sheets: spooling and the letter-paper
// placement apply to real printers only.
PrinterSettings settingsForDevice(PrinterSettings settings, print::PrintingDevice &device);

// Prints a planned raffle job on the device: the passes, each under the
// progress box. The caller has set the job values (NCARDS, NSTART, ARA).
PrintReport printRaffleJob(const RaffleJob &job, const PrintJobParams &params, const DesignerPrintData &data,
                           const PrinterSettings &settings, print::PrintingDevice &device,
                           DesignerJobValues &values);

// Prints a planned job on the device with the picture given, one printer
// pass after another under the progress box: the printing layer that the
// ticket and card print commands share. jobName names every spooler job.
PrintReport printPlannedJob(const RaffleJob &job, const QString &jobName, const layout::TicketPicture &picture,
                            SheetKind kind, const DesignerPrintData &data, const PrinterSettings &settings,
                            print::PrintingDevice &device, DesignerJobValues &values);

// Whether the device writes PDF files rather than printing.
bool printsToFile(print::PrintingDevice &device);
// Portrait, or landscape when the stock format's FORI is "L".
void orientDevice(print::PrintingDevice &device, const layout::StockFormatValues &aprints);

// No usable printer: the message every print command ends with, saying why.
void tellNoPrinter(QWidget *owner, const print::PrintingDevice &device);
// A job the printer or the file did not take; why names the one it was for.
void tellNotPrinted(QWidget *owner, const QString &why);
// Before a job writes PDF files that exist already: asks whether to replace
// them, naming them; true when none exists or the user agreed, here or in
// this job's Setup on the device. A Yes holds for the rest of the job. A
// print dialog asks this before it closes (see askBeforeReplacing), so that
// a No leaves the user in it.
bool mayReplaceFiles(QWidget *owner, const QStringList &files, print::PrintingDevice &device);
// The same once the print dialog has closed, for a file made meanwhile: a
// No ends the job, and the user is told that nothing was printed.
bool mayStillReplaceFiles(QWidget *owner, const QStringList &files, print::PrintingDevice &device);
// The PDF files the job would write on the device: one per spooler job
// (jobFileName), none on a printer. settings: as settingsForDevice gives them.
QStringList jobFiles(const RaffleJob &job, const PrinterSettings &settings, print::PrintingDevice &device);
// The print dialog's last step before it closes to print the job: the
// question about the files it would replace, with the dialog as owner.
bool askBeforeReplacing(QWidget *dialog, const RaffleJob &job, const PrinterSettings &settings,
                        print::PrintingDevice &device);
// The PDF file a job proposes, named for what it prints (a layout's name),
// or by fallback when that names nothing a file can be called.
QString jobFileProposal(const QString &title, const QString &fallback);
// Starts a print command's job on the device under its proposal.
void beginJobOf(print::PrintingDevice &device, const DesignerPrintData &data, const QString &fallback);
// After a job to PDF files: the status bar says where it went.
void tellPrintedTo(QWidget *owner, const QStringList &files);

// The designer's stock as the device prints it once Setup is done (a
// printer or a PDF file, the paper turned); settings becomes what the
// device follows.
StockFormatInfo stockOnDevice(const DesignerPrintData &data, PrinterSettings &settings,
                              print::PrintingDevice &device);
// The raffle job of the dialog's values on the device as Setup left it;
// settings becomes what the device follows.
RaffleJob raffleJobOn(const PrintJobParams &params, const DesignerPrintData &data, PrinterSettings &settings,
                      print::PrintingDevice &device);

// The whole command. device: the printing device the dialog's Setup
// works on (the default printer, or a PDF file); settings: LPSETSIZ,
// LPMFEDGE, LRITEDGE and LPJSPOOL.
PrintReport PRINTIT(DesignerPrintData &data, const PrinterSettings &settings, print::PrintingDevice &device,
                    DesignerJobValues &values);

// The run's printer settings. The application hands over its settings when
// it starts; until then the defaults of a missing settings table hold.
using PrinterSettingsSource = std::function<PrinterSettings()>;
void setPrinterSettingsSource(PrinterSettingsSource source);
PrinterSettings currentPrinterSettings();

// What the print commands read from a designer window: its layout table,
// stock-format values and canvas. Adjustments saved in the dialog go
// through the window's own UPFORMAT.
template <typename Designer>
DesignerPrintData printDataOf(Designer &d)
{
    DesignerPrintData data;
    data.owner = &d;
    data.CFORMAT = d.CFORMAT.trimmed();
    data.APRINTS = d.APRINTS;
    d.storeLiveTexts(); // what the controls show now: edited texts, dropped pictures
    data.objects = layout::ticketObjects(d.ALAYOUT, /*onlyWithControl=*/true);
    data.canvas = QSize(d.NENDX, d.NTOPY);
    data.hasNumberField = d.__ISRAFFLE();
    data.isTheater = d.__ISTHEATER();
    for (const auto &o : data.objects)
        data.hasRandomField |= o.descriptor.kind() == layout::ObjectKind::Number && o.descriptor.isRandom();
    data.dataFolder = QDir::currentPath();
    if constexpr (requires { d.CLAYOUT; })
        data.layoutName = d.CLAYOUT.trimmed();
    return data;
}

// The job values a print command leaves on its designer.
template <typename Designer>
void takeJobValues(Designer &d, const DesignerPrintData &data, const DesignerJobValues &values)
{
    d.APRINTS = data.APRINTS;
    d.NCARDS = int(values.NCARDS);
    d.NSTART = values.NSTART;
    d.NTIC = int(values.NTIC);
    d.NLEFT = int(values.state.NLEFT);
    d.OPRNTR = nullptr;
}

// The designer's Print command over a designer window: its job values go
// in and come back.
template <typename Designer>
PrintReport printFromDesigner(Designer &d, print::PrintingDevice &device)
{
    d.FORMVIEW();
    DesignerPrintData data = printDataOf(d);
    data.UPFORMAT = [&d, &data] {
        d.APRINTS = data.APRINTS;
        d.UPFORMAT();
    };
    DesignerJobValues values;
    values.NCARDS = d.NCARDS;
    values.NSTART = d.NSTART;
    const PrintReport report = PRINTIT(data, currentPrinterSettings(), device, values);
    takeJobValues(d, data, values);
    return report;
}

// The same on the run's printing device, so that a PDF file chosen in
// Setup stays chosen for the rest of the run.
template <typename Designer>
PrintReport printFromDesigner(Designer &d)
{
    return printFromDesigner(d, print::runDevice());
}

} // namespace pv::printing
