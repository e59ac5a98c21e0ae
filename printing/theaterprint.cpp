/*
 * Runs a theater print from dialog to printer. A print gate hands the job planned from the
 * dialog's current choices to askBeforeReplacing. Once the dialog closes with result 1, the seat
 * list is rebuilt from the chosen blocks and the designer's quantity and start are taken from it.
 * The job is then planned and printed on the dialog's device. Cancelling, a failed rebuild or an
 * empty seat list ends the command before anything prints.
 */
#include "printing/theaterprint.h"

#include "platform/gui/msgbox.h"
#include "printing/theaterprintdlg.h"
#include "seating/seatlist.h"

namespace pv::printing {

namespace {
// The theater job of seatCount seats on the device as Setup left it;
// settings becomes what the device follows.
RaffleJob theaterJobOn(qint64 seatCount, const PrintJobParams &params, const DesignerPrintData &data,
                       PrinterSettings &settings, print::PrintingDevice &device)
{
    const StockFormatInfo stock = stockOnDevice(data, settings, device);
    return planTheaterJob(seatCount, params, stock, settings);
}
} // namespace

PrintReport printTheater(DesignerPrintData &data, const PrinterSettings &givenSettings, print::PrintingDevice &device,
                         DesignerJobValues &values)
{
    PrintReport report;
    TTPRINTDLG dialog(data.owner, data, device, values.NCARDS, data.dataFolder);
    dialog.setPrintGate([&] {
        const PrintJobParams params = dialog.params();
        // A fresh copy each time the gate runs, so every check starts from the given settings and
        // not from an earlier check's changes.
        PrinterSettings settings = givenSettings;
        const RaffleJob job = theaterJobOn(params.NCARDS, params, data, settings, device);
        return askBeforeReplacing(&dialog, job, settings, device);
    });
    dialog.SHOW();
    // A cancelled dialog returns the report untouched and leaves values unchanged.
    if (dialog.RESULT() != 1)
        return report;
    const PrintJobParams params = dialog.params();
    // The same blocks give the same list; built again so that what prints is
    // what the table holds now.
    const seating::SeatListResult built = seating::buildSeatList(dialog.ABLOCKS, data.dataFolder);
    if (built.outcome != seating::SeatListOutcome::Built) {
        gui::WARNINGBOX(data.owner, QStringLiteral("Seat list"),
                        built.outcome == seating::SeatListOutcome::TooManySeats
                            ? seating::tooManySeatsText(built.count)
                            : QStringLiteral("The seat list \"SEATLIST.DBF\" could not be written: %1").arg(built.reason));
        return report;
    }
    values.NCARDS = built.count;
    // Seat-list tickets are numbered from 1, whatever start the designer held.
    values.NSTART = QStringLiteral("1");
    if (built.count < 1) {
        values.state.NLEFT = 0;
        // An empty seat list counts as a finished print with nothing left, not as a failure.
        report.printed = true;
        gui::INFOBOX(data.owner, QStringLiteral("No seats to print"),
                     QStringLiteral("The chosen blocks hold no seats; check their rows and seats in Theater Setup."));
        return report;
    }
    // Copied again here so the printed job does not inherit changes made while the gate ran.
    PrinterSettings settings = givenSettings;
    const RaffleJob job = theaterJobOn(built.count, params, data, settings, device);
    return printRaffleJob(job, params, data, settings, device, values);
}

} // namespace pv::printing
