#pragma once
// A printing device over QPrinter with a Windows-like device mode: paper
// size (a predefined size or a custom one in tenths of a millimetre),
// orientation and copies, changed in place and applied on request.
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace pv::print {

// Bits of DevMode::fields.
inline constexpr unsigned DM_ORIENTATION = 0x1;
inline constexpr unsigned DM_PAPERSIZE = 0x2;
inline constexpr unsigned DM_PAPERLENGTH = 0x4;
inline constexpr unsigned DM_PAPERWIDTH = 0x8;
inline constexpr unsigned DM_COPIES = 0x100;

inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;

// Windows paper codes the program meets; 0 means the custom size of
// paperLength x paperWidth.
inline constexpr short DMPAPER_USER = 0;
inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_LEGAL = 5;
inline constexpr short DMPAPER_A4 = 9;

struct DevMode
{
    unsigned fields = 0;
    short orientation = DMORIENT_PORTRAIT;
    short paperSize = DMPAPER_LETTER;
    int paperLength = 0;     // tenths of a millimetre, portrait height
    int paperWidth = 0;      // tenths of a millimetre, portrait width
    short copies = 1;
};

class PrintingDevice
{
public:
    // The default printer; with a file name, a PDF file instead (tests,
    // previews). A PDF target with an empty file name is no printer at all.
    PrintingDevice();
    explicit PrintingDevice(const QString &pdfFile);
    ~PrintingDevice();
    PrintingDevice(const PrintingDevice &) = delete;
    PrintingDevice &operator=(const PrintingDevice &) = delete;

    // The device mode as the printer has it now; changes stay here until UPDATEDEVMODE.
    DevMode &GETDEVMODE();
    // Applies the device mode's fields to the printer. False when the printer
    // refused the page size (for example a non-positive custom size).
    bool UPDATEDEVMODE();

    QPrinter &printer() { return *m_printer; }
    // A printer made anew with all that is chosen on this one. Qt's PDF
    // writer keeps a failed write's state for every later document, so that
    // after a full disk each one would come out empty. No job may be running.
    void renewPrinter();
    // Paper size now in force, portrait, in millimetres.
    QSizeF paperSizeMM() const;
    QPageLayout::Orientation orientation() const;

    // The queue chosen in Setup that the print system has taken away while
    // the user kept it (Setup cancelled): the printer cannot hold a queue
    // name the system no longer knows, so the device remembers it here and
    // prints nothing until Setup chooses again. Empty otherwise.
    QString lostQueue() const { return m_lostQueue; }
    void setLostQueue(const QString &queue) { m_lostQueue = queue; }

    // The job at hand, by the name of the PDF file it proposes ("Spring
    // raffle.pdf"). While the device writes PDF files it then writes to the
    // file chosen in Setup for a job of that name or, once Setup chose a
    // file for another job, to this name in that file's folder: one job's
    // file is not proposed for another. Also ends what Setup confirmed for
    // the job before.
    void beginJob(const QString &fileName);
    // Setup was confirmed for the job at hand, on a printer or on a PDF file;
    // replaceConfirmed: that file existed and the user agreed there to
    // replace it.
    void noteChosenFile(bool replaceConfirmed);
    // The user agreed to replace these files for the job at hand, so that
    // the job does not ask about them again.
    void noteReplaceConfirmed(const QStringList &files);
    // Whether the user agreed, in this job's Setup or since, to replace that file.
    bool replaceConfirmed(const QString &file) const;

private:
    std::unique_ptr<QPrinter> m_printer;
    DevMode m_devMode;
    QString m_lostQueue;
    QString m_jobFile;
    QHash<QString, QString> m_chosenFiles; // by job file name
    QString m_chosenFolder;
    QSet<QString> m_confirmedFiles; // absolute paths
    void readDevMode();
};

// The device the program prints on for the whole run: what Setup chose
// (a printer, or a PDF file and its name) stays chosen until the program
// ends. Needs a running QApplication.
PrintingDevice &runDevice();

} // namespace pv::print
