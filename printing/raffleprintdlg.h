#pragma once
// "Print Raffle Tickets": quantity, start number, numbering, prefix, print
// mode, random range and the adjustments of one print command. Print checks
// the input and stays open on anything it refuses.
#include "printing/printdialog.h"
#include "printing/jobparams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace pv::print { class PrintingDevice; }

namespace pv::printing {

struct DesignerPrintData;

// The Adjustments button of the print dialogs: the adjustments dialog on the
// job's values (1/32 inch, percent), which it changes on OK; saved for the
// stock format when the user asks.
void runAdjustments(QWidget *owner, DesignerPrintData &designer, int &NHADJ, int &NVADJ, int &NSADJ);
// The Setup button of the print dialogs: the printer setup of the job's
// device (the runner TKPRINTDLG::setSetupRunner installs).
void runJobSetup(print::PrintingDevice &device, QWidget *owner);

class TKPRINTDLG : public PrintDialog
{
    Q_OBJECT
public:
    // NCARDS: the quantity the designer proposes.
    TKPRINTDLG(QWidget *owner, DesignerPrintData &designer, print::PrintingDevice &device, qint64 NCARDS);

    QPushButton *PUSHBUTTON1;     // "&Print"
    QPushButton *PUSHBUTTON2;     // "&Setup"
    QPushButton *PUSHBUTTON3;     // "&Cancel"
    QPushButton *PUSHBUTTON4;     // "&Adjustments"
    QLineEdit *SINGLELINEEDIT1;   // quantity
    QLabel *FIXEDTEXT1;
    QLabel *FIXEDTEXT2;
    QLineEdit *SINGLELINEEDIT2;   // start number
    QGroupBox *GROUPBOX1;
    QRadioButton *RADIOBUTTON1;   // consecutive
    QRadioButton *RADIOBUTTON2;   // booklets
    QCheckBox *CHECKBOX1;         // "No. " prefix
    QLabel *FIXEDTEXT3;
    QLabel *FIXEDTEXT4;
    QComboBox *COMBOBOX1;         // print mode
    QLabel *FIXEDTEXT5;
    QLineEdit *SINGLELINEEDIT3;   // random range, first value
    QLineEdit *SINGLELINEEDIT4;   // random range, second value
    QLabel *FIXEDTEXT6;
    QLabel *FIXEDTEXT7;

    // The exported print job parameters (RESULT, NCARDS, NSTART ...).
    PrintJobParams params() const;
    int NPMODE() const { return m_params.NPMODE; }

    void BUTTONCLICK(gui::ControlEvent &event) override;
    void LISTBOXSELECT(gui::ControlEvent &event) override;

    // The printer setup of the job's device; tests and platforms without a
    // print dialog replace it. Returns whether the user confirmed.
    using SetupRunner = std::function<bool(print::PrintingDevice &, QWidget *owner)>;
    static SetupRunner setSetupRunner(SetupRunner runner);

private:
    DesignerPrintData &m_designer;
    print::PrintingDevice &m_device;
    PrintJobParams m_params;
    void modeChosen(int index);
    void takeNumberList();
    bool selectPages();
    void print_();
    void adjustments();
    void setup();
    void proposeQuantity(bool booklets);
};

} // namespace pv::printing
