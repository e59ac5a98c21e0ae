#pragma once
// The card designer's print command: the card print dialog, then the card
// job through the printing layer the ticket printers use, each card drawn
// by the card picture. Numbered jobs are "Print Auction sheets", jobs from
// a number list "Print Cards".
#include "printing/auprintdlg.h"
#include "printing/printcommand.h"

namespace pv::cards {

inline const QString kAuctionSheetsJobName = QStringLiteral("Print Auction sheets");
inline const QString kCardListJobName = QStringLiteral("Print Cards");

// The values of the card print dialog that make the job.
using CardJobRequest = printing::CardPrintParams;

// The sheets, scale, offsets and paper of a card job. A list job is one
// whose mode is 2 and whose list holds entries.
printing::RaffleJob planCardJob(const CardJobRequest &request, const printing::StockFormatInfo &stock,
                                const printing::PrinterSettings &settings);

// The card job of the request on the device as Setup left it; settings
// becomes what the device follows.
printing::RaffleJob cardJobOn(const CardJobRequest &request, const printing::DesignerPrintData &data,
                              printing::PrinterSettings &settings, print::PrintingDevice &device);

// Prints a card job; the caller has chosen it in the dialog. A job written
// to PDF is one file whose pages are the stock's sheets.
printing::PrintReport printCardJob(const CardJobRequest &request, const printing::DesignerPrintData &data,
                                   printing::PrinterSettings settings, print::PrintingDevice &device,
                                   printing::DesignerJobValues &values);

// PRINTIT of the card designer over its data: the dialog, then the job.
// The prefix chosen when the dialog's Print was pressed goes to chosen, and
// the start number as typed to chosenStart unless the job prints a list.
printing::PrintReport PRINTCARDS(printing::DesignerPrintData &data, const printing::PrinterSettings &settings,
                                 print::PrintingDevice &device, printing::DesignerJobValues &values,
                                 printing::CardPrefix &chosen, QString &chosenStart);

template <typename Designer>
printing::PrintReport printCards(Designer &d, print::PrintingDevice &device)
{
    d.FORMVIEW();
    printing::DesignerPrintData data = printing::printDataOf(d);
    data.UPFORMAT = [&d, &data] {
        d.APRINTS = data.APRINTS;
        d.UPFORMAT();
    };
    printing::DesignerJobValues values;
    values.NCARDS = d.NCARDS;
    values.NSTART = d.NSTART;
    const printing::PrintReport report =
        PRINTCARDS(data, printing::currentPrinterSettings(), device, values, d.lastPrefix, d.lastStart);
    printing::takeJobValues(d, data, values);
    return report;
}

// The same on the run's printing device, as the ticket print does, so that
// a printer or PDF file chosen in Setup stays chosen for the rest of the run.
template <typename Designer>
printing::PrintReport printCards(Designer &d)
{
    return printCards(d, print::runDevice());
}

} // namespace pv::cards
