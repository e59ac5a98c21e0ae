#pragma once
// RPRINTDLG: "Print list", the small question before the winner drawing
// prints its drawn list. It decides only between printing and not, and lets
// the user set up the device the list will use.
#include "printing/printdialog.h"

#include <QLabel>
#include <QPushButton>

namespace pv::print { class PrintingDevice; }

namespace pv::printing {

class RPRINTDLG : public PrintDialog
{
    Q_OBJECT
public:
    RPRINTDLG(QWidget *owner, print::PrintingDevice &device);

    QLabel *FIXEDTEXT1;       // "Print a list of the numbers drawn:"
    QPushButton *PUSHBUTTON1; // "&Print": RESULT 1
    QPushButton *PUSHBUTTON2; // "&Setup": the job setup every print dialog runs
    QPushButton *PUSHBUTTON3; // "&Cancel": RESULT 0

    void BUTTONCLICK(gui::ControlEvent &event) override;

private:
    print::PrintingDevice &m_device;
};

} // namespace pv::printing
