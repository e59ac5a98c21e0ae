#pragma once
// "Print adjustments": registration in 1/32 inch and scale in percent for
// one print job, and optionally for every later job on the stock format.
#include "platform/gui/dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace pv::printing {

class PRINTADJUSTDLG : public gui::Dialog
{
    Q_OBJECT
public:
    explicit PRINTADJUSTDLG(QWidget *owner);

    QGroupBox *GROUPBOX1;
    QLabel *FIXEDTEXT1;
    QLineEdit *SINGLELINEEDIT1;       // horizontal wording
    QSpinBox *HORIZONTALSPINNER1;     // -64..64
    QLabel *FIXEDTEXT2;
    QSpinBox *VERTICALSPINNER1;       // -64..64
    QLineEdit *SINGLELINEEDIT2;       // vertical wording
    QGroupBox *GROUPBOX2;
    QLabel *FIXEDTEXT3;
    QSpinBox *VERTICALSPINNER2;       // -20..20
    QLineEdit *SINGLELINEEDIT3;       // scale wording
    QCheckBox *CHECKBOX1;             // save for the format
    QLabel *FIXEDTEXT4;
    QLabel *FIXEDTEXT5;               // the format's description
    QPushButton *PUSHBUTTON1;         // "&OK"
    QPushButton *PUSHBUTTON2;         // "&Cancel"
};

class PRINTADJUST : public PRINTADJUSTDLG
{
    Q_OBJECT
public:
    // The print dialog's current NHADJ, NVADJ, NSADJ and the stock format's description.
    PRINTADJUST(QWidget *owner, int NHADJ, int NVADJ, int NSADJ, const QString &formatDescription);

    int NADJH = 0;
    int NADJV = 0;
    int NADJS = 0;
    bool LUPDT = false;

    // The two outlines of the scale diagram, client pixels, y down.
    QRect referenceOutline() const;
    QRect scaledOutlineRect() const;

    void BUTTONCLICK(gui::ControlEvent &event) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void spun();
};

} // namespace pv::printing
