#pragma once
// "Print theater tickets": the theater, its seating blocks for this job, the
// print mode and the adjustments. There is no quantity to type: a job prints
// one ticket per seat of the chosen blocks.
#include "printing/printdialog.h"
#include "printing/jobparams.h"
#include "seating/tables.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <vector>

namespace pv::print { class PrintingDevice; }

namespace pv::printing {

struct DesignerPrintData;

class TTPRINTDLG : public PrintDialog
{
    Q_OBJECT
public:
    // folder: the data folder whose seating table is read (empty: the working folder).
    TTPRINTDLG(QWidget *owner, DesignerPrintData &designer, print::PrintingDevice &device, qint64 NCARDS,
               const QString &folder = {});

    QLabel *FIXEDTEXT1;
    QLabel *FIXEDTEXT2;
    QTreeWidget *LISTVIEW1;       // the blocks of the chosen theater
    QComboBox *COMBOBOX1;         // theater
    QPushButton *PUSHBUTTON1;     // "&Print"
    QPushButton *PUSHBUTTON2;     // "&Setup"
    QPushButton *PUSHBUTTON3;     // "&Cancel"
    QPushButton *PUSHBUTTON4;     // "&Adjustments"
    QComboBox *COMBOBOX2;         // print mode
    QLabel *FIXEDTEXT3;

    // The chosen blocks, in list order, once Print was pressed.
    std::vector<seating::SeatingBlock> ABLOCKS;
    // RESULT, NCARDS (seats listed), NPMODE, NSADJ, NHADJ, NVADJ, LNONO.
    PrintJobParams params() const;

    void BUTTONCLICK(gui::ControlEvent &event) override;
    void LISTBOXSELECT(gui::ControlEvent &event) override;

    // The print mode list: text and value, in the order shown.
    static std::vector<std::pair<QString, int>> theaterModes();

private:
    DesignerPrintData &m_designer;
    print::PrintingDevice &m_device;
    QString m_folder;
    PrintJobParams m_params;
    std::vector<seating::SeatingBlock> m_rowBlocks; // the block of each list row
    void fillTheaters();
    void showTheater(const QString &theater);
    void print_();
    void adjustments();
    void setup();
};

} // namespace pv::printing
