#pragma once
// The five printer settings: run-wide globals named after the fields of the
// one-record table "sysset.dbf".
#include "platform/dbf/dbserver.h"

namespace pv::app {

extern bool LPMFEDGE;  // manual feed holds the sheet against an edge (else centred)
extern bool LRITEDGE;  // landscape: the right edge leaves the printer first
extern bool LPJSPOOL;  // a print run is one spooled job (else one job per sheet)
extern bool LPFROT;    // reverse font rotation; stored and shown only
extern bool LPSETSIZ;  // set the printer's paper size from the stock format

struct PrinterSettings
{
    bool pmfEdge = true;
    bool ritEdge = true;
    bool pjSpool = false;
    bool pfRot = false;
    bool setSiz = false;
    friend bool operator==(const PrinterSettings &, const PrinterSettings &) = default;
};

PrinterSettings currentPrinterSettings();
void setPrinterSettings(const PrinterSettings &s);

// Table class of "sysset.dbf", opened exclusively; reads and writes only the
// first record.
class SYSSETTINGS : public dbf::DBSERVER
{
public:
    SYSSETTINGS();
    bool read(PrinterSettings &out);
    bool write(const PrinterSettings &s);
};

// Loads the globals from "sysset.dbf"; the defaults when it cannot be read.
// Returns true when the table was read.
bool loadPrinterSettings();

// Writes the globals into "sysset.dbf"; false (nothing written) when the
// table cannot be opened or has no record.
bool savePrinterSettings();

} // namespace pv::app
