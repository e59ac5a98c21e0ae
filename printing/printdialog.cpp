/*
 * Closes a print dialog with result 1 unless its gate refuses.
 */
#include "printing/printdialog.h"

namespace pv::printing {

void PrintDialog::closeToPrint()
{
    if (m_gate && !m_gate())
        return;
    ENDDIALOG(1);
}

} // namespace pv::printing
