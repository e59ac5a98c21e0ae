/*
 * Turns a card print request into a planned raffle job and prints it. PRINTCARDS opens the card
 * print dialog, whose print gate plans a job from the dialog's current parameters on a copy of the
 * settings so askBeforeReplacing can check it first. After a confirmed dialog, it reports the
 * chosen prefix and start back and passes the same parameters to printCardJob. That function plans
 * through cardJobOn and planCardJob, builds a CardPicture, and leaves the sheets to
 * printPlannedJob.
 */
#include "cards/cardprint.h"

#include "cards/cardpicture.h"

namespace pv::cards {

using namespace pv::printing;

RaffleJob planCardJob(const CardJobRequest &r, const StockFormatInfo &stock, const PrinterSettings &settings)
{
    PrintJobParams p;
    p.NCARDS = r.NCARDS;
    p.NSTART = r.NSTART;
    p.LROW = r.LROW;
    p.LNONO = r.LNONO;
    p.NSADJ = r.NSADJ;
    p.NHADJ = r.NHADJ;
    p.NVADJ = r.NVADJ;
    // A list mode without entries prints as a numbered job.
    const bool list = r.NPMODE == 2 && !r.ATNUMS.isEmpty();
    p.NPMODE = list ? int(PrintMode::FromList) : int(PrintMode::Standard);
    if (list)
        p.ATNUMS = r.ATNUMS;
    return planRaffleJob(p, stock, settings);
}

RaffleJob cardJobOn(const CardJobRequest &r, const DesignerPrintData &data, PrinterSettings &settings,
                    print::PrintingDevice &device)
{
    const StockFormatInfo stock = stockOnDevice(data, settings, device);
    return planCardJob(r, stock, settings);
}

PrintReport printCardJob(const CardJobRequest &r, const DesignerPrintData &data, PrinterSettings settings,
                         print::PrintingDevice &device, DesignerJobValues &values)
{
    // settings arrives by value, so whatever stockOnDevice changes stays within this job.
    const RaffleJob job = cardJobOn(r, data, settings, device);
    values.NCARDS = job.NCARDS;
    values.NSTART = job.NSTART;
    CardJobValues cj;
    cj.NSTART = job.NSTART;
    cj.LNONO = r.LNONO;
    cj.CPFX = r.CPFX;
    cj.dataFolder = data.dataFolder;
    const CardPicture picture(data.CFORMAT, data.objects, data.canvas, data.APRINTS.ticketWidth(), cj);
    const QString jobName = job.printer == PrinterClass::List ? kCardListJobName : kAuctionSheetsJobName;
    return printPlannedJob(job, jobName, picture, SheetKind::Cards, data, settings, device, values);
}

PrintReport PRINTCARDS(DesignerPrintData &data, const PrinterSettings &settings, print::PrintingDevice &device,
                       DesignerJobValues &values, CardPrefix &chosen, QString &chosenStart)
{
    beginJobOf(device, data, QStringLiteral("cards"));
    orientDevice(device, data.APRINTS);
    values.NCARDS = defaultQuantity(int(data.APRINTS.number(layout::kTicketsPerSheet)));
    AUPRINTDLG dialog(data.owner, data, device, values.NCARDS);
    dialog.setPrintGate([&] {
        PrinterSettings jobSettings = settings;
        const RaffleJob job = cardJobOn(dialog.params(), data, jobSettings, device);
        return askBeforeReplacing(&dialog, job, jobSettings, device);
    });
    dialog.SHOW();
    // Any result other than 1 returns an empty report and leaves chosen and chosenStart as they
    // were.
    if (dialog.RESULT() != 1)
        return {};
    chosen = {dialog.LNONO, dialog.CPFX};
    // A list's cards carry numbers of their own; the boxes keep the start.
    if (dialog.NPMODE != 2)
        chosenStart = dialog.NSTART;
    return printCardJob(dialog.params(), data, settings, device, values);
}

} // namespace pv::cards
