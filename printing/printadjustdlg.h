#pragma once
// "Print adjustments": registration in 1/32 inch and scale in percent for
// one print job, and optionally for every later job on the stock format.
#include "platform/gui/dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace pv::printing {

enum class AdjustAxis;

// One value of the dialog: its up/down arrows change it and its text is the
// dialog's own wording ("Left 5/32 Inch"); nothing can be typed into it.
class AdjustSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    AdjustSpinBox(QWidget *parent, AdjustAxis axis, int limit);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;

private:
    AdjustAxis m_axis;
};

class PRINTADJUSTDLG : public gui::Dialog
{
    Q_OBJECT
public:
    explicit PRINTADJUSTDLG(QWidget *owner);

    QGroupBox *GROUPBOX1;
    QLabel *FIXEDTEXT1;
    AdjustSpinBox *HORIZONTALSPINNER1; // -64..64
    QLabel *FIXEDTEXT2;
    AdjustSpinBox *VERTICALSPINNER1;   // -64..64
    QGroupBox *GROUPBOX2;
    QLabel *FIXEDTEXT3;
    AdjustSpinBox *VERTICALSPINNER2;   // -20..20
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
