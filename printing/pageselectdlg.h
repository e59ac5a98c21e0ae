#pragma once
// "Select Pages": which sheets of a booklet job to print again, chosen by a
// ticket number they hold. It works on the raffle job's typed start,
// quantity and number map; after "Print pages" (RESULT 1) range() holds the
// map index of the first position and the sheet count.
#include "platform/gui/dialog.h"
#include "printing/printchecks.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pv::printing {

class PAGESELECT : public gui::Dialog
{
    Q_OBJECT
public:
    // current: the range kept when the user chooses neither line.
    PAGESELECT(QWidget *owner, const QString &typedStart, qint64 quantity, const NumberMap &map,
               PageRange current);

    QCheckBox *CHECKBOX2;         // "Print " n sheets ...
    QLineEdit *SINGLELINEEDIT2;   // number of sheets
    QLabel *FIXEDTEXT1;
    QLineEdit *SINGLELINEEDIT3;   // ticket number of the first line
    QCheckBox *CHECKBOX3;         // all remaining sheets ...
    QLineEdit *SINGLELINEEDIT4;   // ticket number of the second line
    QPushButton *PUSHBUTTON1;     // "&Print pages"
    QPushButton *PUSHBUTTON2;     // "&Cancel"
    QLineEdit *SINGLELINEEDIT5;   // first ticket number of the job
    QLineEdit *SINGLELINEEDIT6;   // last ticket number of the job
    QLabel *FIXEDTEXT2;
    QLabel *FIXEDTEXT3;

    // Reads the choice; false when it is out of range. A valid choice sets range().
    bool CLIPARRAY();
    PageRange range() const { return m_range; }

    void BUTTONCLICK(gui::ControlEvent &event) override;

private:
    QString m_start;
    qint64 m_quantity;
    const NumberMap &m_map;
    PageRange m_range;
    void chooseCount();
    void chooseRemaining();
};

} // namespace pv::printing
