/*
 * Holds the five printer settings as run-wide globals and moves them to and from the first record
 * of "sysset.dbf". SYSSETTINGS reads or writes the fields named in kFields, whose order matches
 * the PrinterSettings members and the pointer and value arrays built from them.
 * loadPrinterSettings and savePrinterSettings open the table only when the file exists, make one
 * call and close it again.
 */
#include "app/printsettings.h"

#include "platform/dbf/filespec.h"

#include <QFile>

namespace pv::app {

bool LPMFEDGE = true;
bool LRITEDGE = true;
bool LPJSPOOL = false;
bool LPFROT = false;
bool LPSETSIZ = false;

namespace {
const QString kSysset = QStringLiteral("sysset.dbf");
const char *const kFields[] = {"LPMFEDGE", "LRITEDGE", "LPJSPOOL", "LPFROT", "LPSETSIZ"};
} // namespace

PrinterSettings currentPrinterSettings()
{
    return {LPMFEDGE, LRITEDGE, LPJSPOOL, LPFROT, LPSETSIZ};
}

void setPrinterSettings(const PrinterSettings &s)
{
    LPMFEDGE = s.pmfEdge;
    LRITEDGE = s.ritEdge;
    LPJSPOOL = s.pjSpool;
    LPFROT = s.pfRot;
    LPSETSIZ = s.setSiz;
}

SYSSETTINGS::SYSSETTINGS()
    : DBSERVER(dbf::FILESPEC(kSysset), /*shared=*/false, /*readOnly=*/false)
{
}

bool SYSSETTINGS::read(PrinterSettings &out)
{
    // Fails on a table that did not open or has no record, leaving out as it was given.
    if (!isOpen() || !GOTOP() || EOF_())
        return false;
    bool *targets[] = {&out.pmfEdge, &out.ritEdge, &out.pjSpool, &out.pfRot, &out.setSiz};
    for (int i = 0; i < 5; ++i) {
        const QVariant v = FIELDGET(QString::fromLatin1(kFields[i]));
        // An invalid value leaves that setting at whatever out already held.
        if (v.isValid())
            *targets[i] = v.toBool();
    }
    return true;
}

bool SYSSETTINGS::write(const PrinterSettings &s)
{
    if (!isOpen() || !GOTOP() || EOF_())
        return false;
    const bool values[] = {s.pmfEdge, s.ritEdge, s.pjSpool, s.pfRot, s.setSiz};
    for (int i = 0; i < 5; ++i)
        FIELDPUT(QString::fromLatin1(kFields[i]), values[i]);
    return COMMIT();
}

bool loadPrinterSettings()
{
    PrinterSettings s; // the defaults when the table cannot be read
    bool read = false;
    if (dbf::File(kSysset)) {
        SYSSETTINGS table;
        PrinterSettings fromTable;
        read = table.read(fromTable);
        if (read)
            s = fromTable;
        table.CLOSE();
    }
    // Applied whether or not the read succeeded, so a failed read puts the globals back to the
    // defaults.
    setPrinterSettings(s);
    return read;
}

bool savePrinterSettings()
{
    if (!dbf::File(kSysset))
        return false;
    SYSSETTINGS table;
    const bool ok = table.write(currentPrinterSettings());
    table.CLOSE();
    return ok;
}

} // namespace pv::app
