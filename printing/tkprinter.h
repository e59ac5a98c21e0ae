#pragma once
// TKPRINTER: one print pass of a raffle job. It plays the ticket picture of
// each planned ticket into its rectangle, sheet after sheet of its spooler
// job, and lets the progress box's Cancel through between tickets.
#include "layout/ticketpicture.h"
#include "platform/print/printjob.h"
#include "printing/sheetcomposition.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace pv::print { class PrintingDevice; }

namespace pv::printing {

// The job values a running print job shares with the progress box: what is
// left to print, and the printer of the running pass (null between passes
// and once Cancel let go of it).
struct PrintJobState
{
    qint64 NLEFT = 0;
    QPointer<QObject> OPRNTR;
};

class TKPRINTER : public QObject
{
    Q_OBJECT
public:
    // Prints the sheets of one spooler job of the composition. outputFile
    // names the PDF file of this job when the device prints to files.
    TKPRINTER(const QString &jobName, print::PrintingDevice &device, const layout::TicketPicture &picture,
              const SheetComposition &composition, SpoolJob pass, PrintJobState &state,
              const QString &outputFile = {});
    ~TKPRINTER() override;

    bool ISVALID() const { return m_job->isValid(); }
    print::DeviceCaps caps() const { return m_job->caps(); }

    enum class Outcome { Printed, Cancelled, Failed };
    // The whole pass: every sheet of it, or until Cancel.
    Outcome START();
    // Abandons the running job at the next ticket.
    Q_INVOKABLE void ABORT() { m_abortRequested = true; }

    int ticketsPrinted() const { return m_printed; }
    QString outputFile() const { return m_job->outputFile(); }
    // Why a failed pass printed nothing, naming the printer or the file.
    QString failure() const { return m_job->failure(); }

private:
    std::unique_ptr<print::PrintJob> m_job;
    const layout::TicketPicture &m_picture;
    const SheetComposition &m_composition;
    SpoolJob m_pass;
    PrintJobState &m_state;
    bool m_abortRequested = false;
    int m_printed = 0;
};

} // namespace pv::printing
