#pragma once
// One print job on a printing device: the spooler job of a real printer or
// one PDF file. Pages are drawn with the device's own resolution, origin at
// the top left of a printable area that starts a quarter inch in from the
// paper's left and top edges.
#include <QPainter>
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace pv::print {

class PrintingDevice;

// The device context values the printers read.
struct DeviceCaps
{
    int LOGPIXELSX = 0;
    int LOGPIXELSY = 0;
    int HORZRES = 0; // printable width, pixels
    int VERTRES = 0; // printable height, pixels
};

// Quarter inch between the paper's edge and the printable area.
inline constexpr double kPrintableEdgeInches = 0.25;

// Whether a printer is there to print on: a PDF file target always is; a
// system printer needs a queue name the print system knows.
bool hasUsablePrinter(const PrintingDevice &device);
// Why nothing can be printed on the device, as a sentence that says what to
// choose in Setup; empty when hasUsablePrinter.
QString noPrinterReason(const PrintingDevice &device);

class PrintJob
{
public:
    // Starts nothing yet; outputFile, when not empty, replaces the device's
    // PDF file name for this job (one file per job).
    PrintJob(PrintingDevice &device, const QString &jobName, const QString &outputFile = {});
    ~PrintJob();
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    // ISVALID: the device can take a job.
    bool isValid() const { return m_valid; }
    DeviceCaps caps() const { return m_caps; }

    // Starts the document and its first page; false when the device or the
    // print system refused (failure() says why).
    bool begin();
    // NEWPAGE: ends the page and starts another in the same job.
    bool newPage();
    // Ends the job and hands it to the spooler (or puts the PDF file in
    // place); false when the job did not get there (failure() says why).
    bool end();
    // ABORT: abandons the job; a partly written PDF file is removed.
    void abort();
    bool isActive() const { return m_painter && m_painter->isActive(); }
    bool aborted() const { return m_aborted; }

    QPainter *painter() { return m_painter.get(); }
    QString jobName() const { return m_jobName; }
    QString outputFile() const { return m_outputFile; }
    // Why the job was not printed, as a sentence naming the printer or the
    // file; empty while nothing went wrong.
    QString failure() const { return m_failure; }

private:
    PrintingDevice &m_device;
    QString m_jobName;
    QString m_outputFile;
    // A PDF job writes beside its file and takes its place only once whole,
    // so that a failed job leaves a file it was to replace as it was.
    QString m_writeFile;
    std::unique_ptr<QPainter> m_painter;
    DeviceCaps m_caps;
    bool m_valid = false;
    bool m_aborted = false;
    QString m_failure;
    void moveToPrintableArea();
    void fail(const QString &why);
    void dropWriteFile();
};

} // namespace pv::print

namespace pv::print {
// The printer setup of a device: the system's print dialog, which also
// offers printing to a PDF file with a file name. It opens on what was
// chosen before and changes nothing unless the user confirms. True on OK.
bool runPrinterSetup(PrintingDevice &device, QWidget *owner);
// Reads back into the device mode what a setup changed on the printer
// (orientation, paper, copies), so that applying the mode keeps it.
void refreshDevMode(PrintingDevice &device);
} // namespace pv::print
