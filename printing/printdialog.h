#pragma once
// Base of the dialogs that end a print command with Print. What the command
// must ask before anything is written (a PDF file that would be replaced)
// is asked while the dialog is still open, so that a No leaves the user
// where another file can be chosen in Setup, with every value kept.
#include "platform/gui/dialog.h"

#include <functional>

namespace pv::printing {

class PrintDialog : public gui::Dialog
{
    Q_OBJECT
public:
    using gui::Dialog::Dialog;

    // Asked once Print passed the dialog's own checks, just before the
    // dialog closes with result 1; false keeps it open.
    using PrintGate = std::function<bool()>;
    void setPrintGate(PrintGate gate) { m_gate = std::move(gate); }

protected:
    // The end of Print: result 1, unless the gate keeps the dialog open.
    void closeToPrint();

private:
    PrintGate m_gate;
};

} // namespace pv::printing
