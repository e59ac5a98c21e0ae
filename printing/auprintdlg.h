#pragma once
// "Print auction cards" ("Print bucket raffle cards"): quantity, start
// number, numbering, the prefix printed before each card number, the print
// mode (standard or from a number list) and the adjustments of one card
// print command. Print in standard mode asks before running past the number
// range of the typed start.
#include "printing/printdialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <functional>
#include <optional>

namespace pv::print { class PrintingDevice; }

namespace pv::printing {

struct DesignerPrintData;

// The prefix box: "<none>" prints no prefix; any other text, trimmed, is
// printed with one blank after it.
struct CardPrefix
{
    bool LNONO = false;
    QString CPFX;
    bool operator==(const CardPrefix &) const = default;
};
CardPrefix cardPrefix(const QString &boxText);

// The quantity box shows three characters, blank-padded ("***" past 999).
QString cardQuantityText(qint64 quantity);

// Whether start plus quantity runs past the range of the typed start.
bool cardOverflow(const QString &typedStart, qint64 quantity);

// The job a card print dialog hands to the print command.
struct CardPrintParams
{
    qint64 NCARDS = 0;
    QString NSTART;          // as typed; "1" for a list
    bool LROW = true;        // consecutive, else for booklets
    bool LNONO = false;
    QString CPFX;            // the prefix with its blank; empty with LNONO
    int NPMODE = 1;          // 1 standard, 2 from the number list
    QStringList ATNUMS;      // the list as typed
    int NSADJ = 0;           // percent
    int NHADJ = 0;           // 1/32 inch
    int NVADJ = 0;
};

// Its exported values are the job's (NCARDS, NSTART, ...), read after it closed.
class AUPRINTDLG : public PrintDialog, public CardPrintParams
{
    Q_OBJECT
public:
    AUPRINTDLG(QWidget *owner, DesignerPrintData &designer, print::PrintingDevice &device, qint64 NCARDS);

    QPushButton *PUSHBUTTON1;   // "&Print"
    QPushButton *PUSHBUTTON2;   // "&Setup"
    QPushButton *PUSHBUTTON3;   // "&Cancel"
    QPushButton *PUSHBUTTON4;   // "&Adjustments"
    QLineEdit *SINGLELINEEDIT1; // quantity
    QLabel *FIXEDTEXT1;
    QLabel *FIXEDTEXT2;
    QLineEdit *SINGLELINEEDIT2; // start number
    QGroupBox *GROUPBOX1;
    QRadioButton *RADIOBUTTON1; // consecutive
    QRadioButton *RADIOBUTTON2; // booklets
    QLabel *FIXEDTEXT3;
    QLabel *FIXEDTEXT4;
    QComboBox *COMBOBOX1;       // prefix
    QLabel *FIXEDTEXT5;
    QComboBox *COMBOBOX2;       // print mode
    QLabel *FIXEDTEXT6;

    const CardPrintParams &params() const { return *this; }

    void BUTTONCLICK(gui::ControlEvent &event) override;
    void LISTBOXSELECT(gui::ControlEvent &event) override;

private:
    DesignerPrintData &m_designer;
    print::PrintingDevice &m_device;
    void modeChosen(int index);
    void print_();
    void proposeQuantity(bool booklets);
};

} // namespace pv::printing
