#include "platform/print/printjob.h"

#include "platform/dbf/fileio.h"
#include "platform/print/printingdevice.h"
#include "platform/print/printqueue.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>

#include <utility>

namespace pv::print {

bool hasUsablePrinter(const PrintingDevice &device)
{
    if (!device.lostQueue().isEmpty())
        return false;
    const QPrinter &p = const_cast<PrintingDevice &>(device).printer();
    if (p.outputFormat() == QPrinter::PdfFormat)
        return !p.outputFileName().isEmpty();
    return p.isValid() && !p.printerName().isEmpty();
}

QString noPrinterReason(const PrintingDevice &device)
{
    if (hasUsablePrinter(device))
        return {};
    if (!device.lostQueue().isEmpty())
        return QStringLiteral("The printer \"%1\" chosen in Setup is no longer installed, so nothing was printed. "
                              "Choose a printer, or \"Print to File (PDF)\" and a file, in Setup.")
            .arg(device.lostQueue());
    return QStringLiteral("No usable printer was found; choose \"Print to File (PDF)\" and a file in Setup to "
                          "print to a file.");
}

PrintJob::PrintJob(PrintingDevice &device, const QString &jobName, const QString &outputFile)
    : m_device(device), m_jobName(jobName)
{
    QPrinter &p = m_device.printer();
    if (p.outputFormat() == QPrinter::PdfFormat && !outputFile.isEmpty())
        p.setOutputFileName(outputFile);
    m_outputFile = p.outputFormat() == QPrinter::PdfFormat ? p.outputFileName() : QString();
    p.setDocName(jobName);
    p.setCreator(QStringLiteral("Pellandrovick Pro"));
    // The whole sheet is addressed and the quarter inch is ours, so every
    // printer places tickets alike whatever margins its hardware keeps.
    p.setFullPage(true);
    m_valid = hasUsablePrinter(device);
    if (m_valid) {
        m_caps.LOGPIXELSX = p.logicalDpiX();
        m_caps.LOGPIXELSY = p.logicalDpiY();
        const QRect paper = p.pageLayout().fullRectPixels(p.resolution());
        m_caps.HORZRES = paper.width() - int(2 * kPrintableEdgeInches * m_caps.LOGPIXELSX);
        m_caps.VERTRES = paper.height() - int(2 * kPrintableEdgeInches * m_caps.LOGPIXELSY);
        m_valid = m_caps.LOGPIXELSX > 0 && m_caps.LOGPIXELSY > 0 && m_caps.VERTRES > 0;
    }
}

PrintJob::~PrintJob()
{
    if (isActive())
        abort();
    dropWriteFile();
}

void PrintJob::dropWriteFile()
{
    if (m_writeFile.isEmpty())
        return;
    QFile::remove(m_writeFile);
    m_writeFile.clear();
    // The device goes on with the name the user chose.
    m_device.printer().setOutputFileName(m_outputFile);
}

namespace {
// The PDF engine does not tell when the disk took only part of a document:
// a whole one ends with its trailer.
bool wholePdf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16)
        return false;
    f.seek(f.size() - 16);
    return f.read(16).contains("%%EOF");
}
} // namespace

void PrintJob::fail(const QString &why)
{
    if (!m_outputFile.isEmpty())
        m_failure = QStringLiteral("The print job \"%1\" could not be written to the file \"%2\"%3.")
                        .arg(m_jobName, QDir::toNativeSeparators(m_outputFile),
                             why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    else
        m_failure = QStringLiteral("The print job \"%1\" was not accepted by the printer \"%2\"%3.")
                        .arg(m_jobName, m_device.printer().printerName(),
                             why.isEmpty() ? QString() : QStringLiteral(": ") + why);
}

bool PrintJob::begin()
{
    if (!m_valid || isActive())
        return false;
    QPrinter &p = m_device.printer();
    if (p.outputFormat() == QPrinter::NativeFormat) {
        // The queue chosen in Setup may have been removed or set to refuse
        // jobs since; the print engine would drop such a job without a word.
        if (const QString why = queueRefusal(p.printerName()); !why.isEmpty()) {
            fail(why);
            return false;
        }
    }
    const auto fileRefused = [this] {
        return QFileInfo(QFileInfo(m_outputFile).absolutePath()).isDir()
                   ? QStringLiteral("the file cannot be created there")
                   : QStringLiteral("its folder does not exist");
    };
    if (!m_outputFile.isEmpty()) {
        m_writeFile = dbf::io::newReplacement(m_outputFile);
        if (m_writeFile.isEmpty()) {
            fail(fileRefused());
            return false;
        }
        p.setOutputFileName(m_writeFile);
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&p)) {
        m_painter.reset();
        dropWriteFile();
        fail(m_outputFile.isEmpty() ? QString() : fileRefused());
        return false;
    }
    moveToPrintableArea();
    return true;
}

void PrintJob::moveToPrintableArea()
{
    m_painter->resetTransform();
    m_painter->translate(kPrintableEdgeInches * m_caps.LOGPIXELSX, kPrintableEdgeInches * m_caps.LOGPIXELSY);
}

bool PrintJob::newPage()
{
    if (!isActive() || !m_device.printer().newPage())
        return false;
    moveToPrintableArea();
    return true;
}

bool PrintJob::end()
{
    if (!isActive())
        return false;
    const bool native = m_device.printer().outputFormat() == QPrinter::NativeFormat;
    if (!m_painter->end()) {
        dropWriteFile();
        fail({});
        return false;
    }
    if (!m_writeFile.isEmpty()) {
        const QString written = std::exchange(m_writeFile, QString());
        m_device.printer().setOutputFileName(m_outputFile);
        if (!wholePdf(written)) {
            QFile::remove(written);
            m_device.renewPrinter();
            fail(QStringLiteral("the disk took only part of it and may be full"));
            return false;
        }
        if (!dbf::io::renameIntoPlace(written, m_outputFile, dbf::io::modeOf(m_outputFile))) {
            fail(dbf::io::systemError());
            return false;
        }
    }
    // The job went to the print system only now, which may still refuse it.
    if (native) {
        if (const QString why = lastSubmissionRefusal(); !why.isEmpty()) {
            fail(why);
            return false;
        }
    }
    return true;
}

void PrintJob::abort()
{
    if (!isActive())
        return;
    m_aborted = true;
    QPrinter &p = m_device.printer();
    // The PDF engine cannot abandon a document; closing it and removing the
    // file leaves nothing of the abandoned job.
    if (p.outputFormat() != QPrinter::PdfFormat)
        p.abort();
    m_painter->end();
    dropWriteFile();
}

} // namespace pv::print

#include "platform/gui/msgbox.h"

#include "platform/print/printerchoice.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrinterInfo>

namespace pv::print {

bool runPrinterSetup(PrintingDevice &device, QWidget *owner)
{
    QPrinter &p = device.printer();
    PrinterChoice before(p);
    if (!device.lostQueue().isEmpty()) {
        before.format = QPrinter::NativeFormat;
        before.queue = device.lostQueue();
    }
    // The queue the user kept may be gone: then the dialog cannot show it and
    // would offer another one as if it were the choice.
    const bool lost = !before.toFile() && !before.queue.isEmpty()
                      && !QPrinterInfo::availablePrinterNames().contains(before.queue);
    if (lost)
        gui::WARNINGBOX(owner, QStringLiteral("Print Setup"),
                        QStringLiteral("The printer \"%1\" chosen before is no longer installed. Choose a printer, "
                                       "or \"Print to File (PDF)\" and a file.")
                            .arg(before.queue));

    // The dialog opens on the printer's queue, one that came back included.
    if (!before.toFile() && !lost)
        before.pointAt(p);
    QPrintDialog dialog(&p, owner);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // The system's dialog says "Print", but here it only chooses: the print
    // dialog it came from prints.
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>())
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    // Building the dialog points the printer at the system's default queue,
    // which would take over a PDF file chosen before (a printer plugged in
    // during the run); the dialog opens on the file instead.
    if (before.toFile() && !before.file.isEmpty())
        before.pointAt(p);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (!ok)
        before.restore(p);
    // The system's dialog asked before it accepted a file that exists.
    else
        device.noteChosenFile(p.outputFormat() == QPrinter::PdfFormat && QFileInfo::exists(p.outputFileName()));
    // The printer cannot hold a queue the system has no more; the device
    // keeps the user's choice and prints nothing until Setup chooses again.
    device.setLostQueue(!ok && lost ? before.queue : QString());
    refreshDevMode(device);
    return ok;
}

void refreshDevMode(PrintingDevice &device)
{
    QPrinter &p = device.printer();
    DevMode &dm = device.GETDEVMODE();
    const QPageLayout layout = p.pageLayout();
    dm.orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    switch (layout.pageSize().id()) {
    case QPageSize::Letter: dm.paperSize = DMPAPER_LETTER; break;
    case QPageSize::Legal: dm.paperSize = DMPAPER_LEGAL; break;
    case QPageSize::A4: dm.paperSize = DMPAPER_A4; break;
    default: {
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        dm.paperSize = DMPAPER_USER;
        dm.paperLength = qRound(mm.height() * 10);
        dm.paperWidth = qRound(mm.width() * 10);
        dm.fields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        break;
    }
    }
    dm.copies = short(qMax(1, p.copyCount()));
    dm.fields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
}
} // namespace pv::print
