/*
 * Runs one print pass: it opens a spooler job on the device, then walks the sheets of the pass in
 * order and plays the ticket picture into each placed ticket's rectangle. Each ticket printed
 * raises the pass's count and lowers the job's shared NLEFT. Before every ticket it pumps events,
 * so the progress box's Cancel or ABORT can take effect there.
 */
#include "printing/tkprinter.h"

#include "platform/print/printingdevice.h"

#include <QCoreApplication>

namespace pv::printing {

TKPRINTER::TKPRINTER(const QString &jobName, print::PrintingDevice &device, const layout::TicketPicture &picture,
                     const SheetComposition &composition, SpoolJob pass, PrintJobState &state,
                     const QString &outputFile)
    : m_job(std::make_unique<print::PrintJob>(device, jobName, outputFile)), m_picture(picture),
      m_composition(composition), m_pass(pass), m_state(state)
{
}

TKPRINTER::~TKPRINTER() = default;

TKPRINTER::Outcome TKPRINTER::START()
{
    if (!ISVALID() || !m_job->begin())
        return Outcome::Failed;
    QPainter &painter = *m_job->painter();
    const auto cancelled = [this] {
        // Cancel is a click on the progress box: it can only arrive here.
        QCoreApplication::processEvents();
        // A job count that has reached zero also ends the pass, so tickets of the composition
        // beyond the job's total come out as Cancelled.
        return m_abortRequested || m_state.NLEFT <= 0;
    };
    // The first sheet goes on the page that begin() opened, and each later sheet asks for a new
    // page. A refused page ends the loop, and end() then decides the outcome.
    for (int k = m_pass.firstSheet; k <= m_pass.lastSheet; ++k) {
        if (k > m_pass.firstSheet && !m_job->newPage())
            break;
        for (const PlacedTicket &t : m_composition.sheet(k)) {
            if (cancelled()) {
                m_job->abort();
                return Outcome::Cancelled;
            }
            m_picture.play(painter, t.rect.toQRect(), t.ticket.number, t.ticket.typedStart);
            ++m_printed;
            --m_state.NLEFT;
        }
    }
    if (m_abortRequested) {
        m_job->abort();
        return Outcome::Cancelled;
    }
    return m_job->end() ? Outcome::Printed : Outcome::Failed;
}

} // namespace pv::printing
