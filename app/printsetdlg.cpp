/*
 * Builds the modal Printer Setup dialog, fills its controls from the five printer globals, and on
 * Update copies the controls back into those globals and stores them. The constructor places each
 * control by dialog-unit rectangle, groups the radio buttons in two pairs, then calls POSTINIT so
 * the controls hold the current settings before the dialog is displayed. BUTTONCLICK routes the
 * two push buttons by object name: Update goes through update_, while Cancel ends the dialog with
 * 0 and leaves the globals as they were.
 */
#include "app/printsetdlg.h"

#include "platform/gui/dialog.h"
#include "app/printsettings.h"

#include <QButtonGroup>

namespace pv::app {

PRINTSETDLG::PRINTSETDLG(QWidget *owner)
    : gui::Dialog(owner, /*modal=*/true)
{
    setObjectName(QStringLiteral("PRINTSETDLG"));
    setWindowTitle(QStringLiteral("Printer Setup"));
    setFixedSize(gui::dialogUnits(0, 0, 262, 104).size());

    GROUPBOX1 = gui::makeControl<QGroupBox>(this, "GROUPBOX1", QStringLiteral("Type of printer manual feed"), gui::dialogUnits(10, 5, 102, 43));
    RADIOBUTTON1 = gui::makeControl<QRadioButton>(this, "RADIOBUTTON1", QStringLiteral("Edge justified"), gui::dialogUnits(20, 18, 80, 11));
    RADIOBUTTON2 = gui::makeControl<QRadioButton>(this, "RADIOBUTTON2", QStringLiteral("Centered"), gui::dialogUnits(20, 29, 80, 11));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Update"), gui::dialogUnits(44, 83, 54, 13));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Cancel"), gui::dialogUnits(163, 83, 53, 12));
    GROUPBOX2 = gui::makeControl<QGroupBox>(this, "GROUPBOX2", QStringLiteral("When printing landscape"), gui::dialogUnits(147, 5, 102, 43));
    RADIOBUTTON3 = gui::makeControl<QRadioButton>(this, "RADIOBUTTON3", QStringLiteral("Right edge exits first"), gui::dialogUnits(157, 18, 82, 11));
    RADIOBUTTON4 = gui::makeControl<QRadioButton>(this, "RADIOBUTTON4", QStringLiteral("Left edge exits first"), gui::dialogUnits(157, 29, 83, 11));
    CHECKBOX1 = gui::makeControl<QCheckBox>(this, "CHECKBOX1", QStringLiteral("Allow print jobs to be spooled."), gui::dialogUnits(20, 54, 120, 11));
    CHECKBOX2 = gui::makeControl<QCheckBox>(this, "CHECKBOX2", QStringLiteral("Reverse print font rotation."), gui::dialogUnits(150, 55, 108, 11));
    CHECKBOX3 = gui::makeControl<QCheckBox>(this, "CHECKBOX3", QStringLiteral("Set printer paper size parameters"), gui::dialogUnits(20, 67, 132, 11));
    // Group boxes are drawn behind the buttons that sit on them.
    GROUPBOX1->lower();
    GROUPBOX2->lower();
    // Neither push button turns itself into the default button when it gains focus.
    PUSHBUTTON1->setAutoDefault(false);
    PUSHBUTTON2->setAutoDefault(false);

    // The two pairs switch independently, like the template's two groups.
    auto *feed = new QButtonGroup(this);
    feed->addButton(RADIOBUTTON1);
    feed->addButton(RADIOBUTTON2);
    auto *landscape = new QButtonGroup(this);
    landscape->addButton(RADIOBUTTON3);
    landscape->addButton(RADIOBUTTON4);

    wireControls();
    // The controls show the settings from the start, not only once shown.
    POSTINIT();
}

void PRINTSETDLG::POSTINIT()
{
    (LPMFEDGE ? RADIOBUTTON1 : RADIOBUTTON2)->setChecked(true);
    (LRITEDGE ? RADIOBUTTON3 : RADIOBUTTON4)->setChecked(true);
    CHECKBOX1->setChecked(LPJSPOOL);
    CHECKBOX2->setChecked(LPFROT);
    CHECKBOX3->setChecked(LPSETSIZ);
}

void PRINTSETDLG::BUTTONCLICK(gui::ControlEvent &event)
{
    // Names are compared upper-cased, so "pushbutton1" in any case still matches; a click on any
    // other control does nothing.
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        update_();
    else if (name == QLatin1String("PUSHBUTTON2"))
        ENDDIALOG(0);
}

void PRINTSETDLG::update_()
{
    // Each if/else chain leaves its global unchanged when neither button of the pair is checked.
    if (RADIOBUTTON1->isChecked())
        LPMFEDGE = true;
    else if (RADIOBUTTON2->isChecked())
        LPMFEDGE = false;
    if (RADIOBUTTON3->isChecked())
        LRITEDGE = true;
    else if (RADIOBUTTON4->isChecked())
        LRITEDGE = false;
    LPJSPOOL = CHECKBOX1->isChecked();
    LPFROT = CHECKBOX2->isChecked();
    LPSETSIZ = CHECKBOX3->isChecked();
    // The new settings hold for this run even when the table cannot be written.
    savePrinterSettings();
    // Ends with 1 whatever savePrinterSettings returned.
    ENDDIALOG(1);
}

} // namespace pv::app
