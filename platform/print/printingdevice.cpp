/*
 * Wraps a high-resolution QPrinter and mirrors its paper, orientation and copies into a DevMode.
 * readDevMode fills the DevMode at construction; callers edit it through GETDEVMODE and apply it
 * with UPDATEDEVMODE. renewPrinter replaces the QPrinter, so references taken earlier from
 * printer() refer to the destroyed one. beginJob, noteChosenFile and the confirmed-file set
 * remember, per job file name, which PDF file Setup chose and which files the user agreed to
 * replace. runDevice keeps a single device for the whole run.
 */
#include "platform/print/printingdevice.h"

#include "platform/print/printerchoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace pv::print {

namespace {
// Paper codes other than these three map to Custom; UPDATEDEVMODE calls this only for codes other
// than DMPAPER_USER.
QPageSize::PageSizeId pageSizeId(short paper)
{
    switch (paper) {
    case DMPAPER_LETTER: return QPageSize::Letter;
    case DMPAPER_LEGAL: return QPageSize::Legal;
    case DMPAPER_A4: return QPageSize::A4;
    default: return QPageSize::Custom;
    }
}

// Any other size becomes DMPAPER_USER. readDevMode still fills paperLength and paperWidth but sets
// neither DM_PAPERLENGTH nor DM_PAPERWIDTH, so UPDATEDEVMODE applies such a size only once a
// caller adds those bits.
short paperCode(QPageSize::PageSizeId id)
{
    switch (id) {
    case QPageSize::Letter: return DMPAPER_LETTER;
    case QPageSize::Legal: return DMPAPER_LEGAL;
    case QPageSize::A4: return DMPAPER_A4;
    default: return DMPAPER_USER;
    }
}
} // namespace

PrintingDevice::PrintingDevice() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    readDevMode();
}

PrintingDevice::PrintingDevice(const QString &pdfFile)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    // An empty name would turn the printer back into the system's default
    // printer where one is installed; a PDF target without a file stays a
    // PDF target, which prints nothing.
    if (!pdfFile.isEmpty())
        m_printer->setOutputFileName(pdfFile);
    readDevMode();
}

PrintingDevice::~PrintingDevice() = default;

void PrintingDevice::readDevMode()
{
    const QPageLayout layout = m_printer->pageLayout();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    m_devMode.fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    m_devMode.orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    m_devMode.paperSize = paperCode(layout.pageSize().id());
    // Tenths of a millimetre: A4's 297 mm height gives 2970, and Letter's 279.4 mm gives 2794.
    m_devMode.paperLength = qRound(mm.height() * 10);
    m_devMode.paperWidth = qRound(mm.width() * 10);
    m_devMode.copies = short(m_printer->copyCount());
}

void PrintingDevice::renewPrinter()
{
    // The choice is read before the old printer goes. Document name, creator and full page are not
    // part of PrinterChoice, so they are copied one by one.
    const PrinterChoice chosen(*m_printer);
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    chosen.restore(*fresh);
    fresh->setDocName(m_printer->docName());
    fresh->setCreator(m_printer->creator());
    fresh->setFullPage(m_printer->fullPage());
    m_printer = std::move(fresh);
}

DevMode &PrintingDevice::GETDEVMODE()
{
    return m_devMode;
}

bool PrintingDevice::UPDATEDEVMODE()
{
    bool ok = true;
    const DevMode &dm = m_devMode;
    if (dm.fields & DM_PAPERSIZE) {
        QPageSize size;
        if (dm.paperSize == DMPAPER_USER) {
            // A custom size needs both dimension bits and positive values, or size stays a
            // default, invalid QPageSize and ok turns false. For example, width 2159 and length
            // 2794 become 215.9 x 279.4 mm, and ExactMatch keeps that size as given.
            if ((dm.fields & DM_PAPERLENGTH) && (dm.fields & DM_PAPERWIDTH) && dm.paperLength > 0 && dm.paperWidth > 0)
                size = QPageSize(QSizeF(dm.paperWidth / 10.0, dm.paperLength / 10.0), QPageSize::Millimeter,
                                 QString(), QPageSize::ExactMatch);
        } else {
            size = QPageSize(pageSizeId(dm.paperSize));
        }
        // Each later step folds its own result into ok, so one refusal is not lost; copies never
        // count as a failure.
        ok = size.isValid() && m_printer->setPageSize(size);
    }
    if (dm.fields & DM_ORIENTATION)
        ok = m_printer->setPageOrientation(dm.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait) && ok;
    if (dm.fields & DM_COPIES)
        m_printer->setCopyCount(qMax<short>(1, dm.copies));
    return ok;
}

QSizeF PrintingDevice::paperSizeMM() const
{
    return m_printer->pageLayout().pageSize().size(QPageSize::Millimeter);
}

QPageLayout::Orientation PrintingDevice::orientation() const
{
    return m_printer->pageLayout().orientation();
}

void PrintingDevice::beginJob(const QString &fileName)
{
    m_jobFile = fileName;
    m_confirmedFiles.clear();
    // What the system's Setup proposes when it turns from a printer to a file.
    m_printer->setDocName(QFileInfo(fileName).completeBaseName());
    // For printer jobs and nameless jobs the output file stays as it is, but the document name
    // above is still set.
    if (fileName.isEmpty() || m_printer->outputFormat() != QPrinter::PdfFormat)
        return;
    // Example: if Setup chose /out/a.pdf for job "Spring raffle.pdf", that job writes there again;
    // a later job "B.pdf" with no choice of its own writes /out/B.pdf.
    if (const auto chosen = m_chosenFiles.constFind(fileName); chosen != m_chosenFiles.constEnd())
        m_printer->setOutputFileName(*chosen);
    else if (!m_chosenFolder.isEmpty())
        m_printer->setOutputFileName(QDir(m_chosenFolder).filePath(fileName));
}

void PrintingDevice::noteChosenFile(bool replaceConfirmed)
{
    // On a printer the file is empty, so the confirmations are cleared but earlier file choices
    // and the folder stay.
    const QString file = m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName() : QString();
    m_confirmedFiles.clear();
    if (replaceConfirmed && !file.isEmpty())
        m_confirmedFiles.insert(QFileInfo(file).absoluteFilePath());
    if (file.isEmpty())
        return;
    if (!m_jobFile.isEmpty())
        m_chosenFiles.insert(m_jobFile, file);
    m_chosenFolder = QFileInfo(file).absolutePath();
}

void PrintingDevice::noteReplaceConfirmed(const QStringList &files)
{
    for (const QString &f : files)
        m_confirmedFiles.insert(QFileInfo(f).absoluteFilePath());
}

bool PrintingDevice::replaceConfirmed(const QString &file) const
{
    // Absolute paths let relative and absolute spellings of one file match.
    return m_confirmedFiles.contains(QFileInfo(file).absoluteFilePath());
}

namespace {
PrintingDevice *s_runDevice = nullptr;
void dropRunDevice()
{
    delete s_runDevice;
    s_runDevice = nullptr;
}
} // namespace

PrintingDevice &runDevice()
{
    if (!s_runDevice) {
        // Created on first call, so a QApplication must already exist.
        s_runDevice = new PrintingDevice;
        // QPrinter must go before the application object does.
        qAddPostRoutine(dropRunDevice);
    }
    return *s_runDevice;
}

} // namespace pv::print
