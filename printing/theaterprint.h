#pragma once
// The theater branch of the designer's Print command: the theater print
// dialog, the seat list built again from the chosen blocks, and one ticket
// per seat-list record on the raffle printer's sheets.
#include "printing/printcommand.h"

namespace pv::printing {

PrintReport printTheater(DesignerPrintData &data, const PrinterSettings &settings, print::PrintingDevice &device,
                         DesignerJobValues &values);

} // namespace pv::printing
