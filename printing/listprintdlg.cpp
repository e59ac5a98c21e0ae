/*
 * Builds the "Print list" dialog and maps its buttons: Print closes to print, Setup runs the
 * device's job setup, and Cancel ends with result 0.
 */
#include "printing/listprintdlg.h"

#include "printing/raffleprintdlg.h"

namespace pv::printing {

RPRINTDLG::RPRINTDLG(QWidget *owner, print::PrintingDevice &device) : PrintDialog(owner, /*modal=*/true), m_device(device)
{
    setObjectName(QStringLiteral("RPRINTDLG"));
    setWindowTitle(QStringLiteral("Print list"));
    setFixedSize(gui::dialogUnits(0, 0, 263, 133).size());
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1", QStringLiteral("Print a list of the numbers drawn:"),
                                          gui::dialogUnits(24, 22, 136, 12));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Print"), gui::dialogUnits(176, 48, 53, 13));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Setup"), gui::dialogUnits(176, 73, 53, 13));
    PUSHBUTTON3 = gui::makeControl<QPushButton>(this, "PUSHBUTTON3", QStringLiteral("&Cancel"), gui::dialogUnits(176, 99, 53, 13));
    // No button becomes the default one on focus, so Enter presses none of them.
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3})
        b->setAutoDefault(false);
    wireControls();
}

void RPRINTDLG::BUTTONCLICK(gui::ControlEvent &event)
{
    // Control names are compared upper-cased.
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        closeToPrint();
    else if (name == QLatin1String("PUSHBUTTON2"))
        runJobSetup(m_device, this);
    else if (name == QLatin1String("PUSHBUTTON3"))
        ENDDIALOG(0);
}

} // namespace pv::printing
