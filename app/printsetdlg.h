#pragma once
// The "Printer Setup" dialog: shows the five printer settings and, on
// Update, makes them the run's settings and stores them in "sysset.dbf".
#include "platform/gui/dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace pv::app {

class PRINTSETDLG : public gui::Dialog
{
    Q_OBJECT
public:
    explicit PRINTSETDLG(QWidget *owner);

    QGroupBox *GROUPBOX1;
    QRadioButton *RADIOBUTTON1; // "Edge justified"
    QRadioButton *RADIOBUTTON2; // "Centered"
    QPushButton *PUSHBUTTON1;   // "&Update"
    QPushButton *PUSHBUTTON2;   // "&Cancel"
    QGroupBox *GROUPBOX2;
    QRadioButton *RADIOBUTTON3; // "Right edge exits first"
    QRadioButton *RADIOBUTTON4; // "Left edge exits first"
    QCheckBox *CHECKBOX1;       // spooling
    QCheckBox *CHECKBOX2;       // font rotation
    QCheckBox *CHECKBOX3;       // paper size

    // Sets the controls from the globals.
    void POSTINIT() override;
    void BUTTONCLICK(gui::ControlEvent &event) override;

private:
    void update_();
};

} // namespace pv::app
