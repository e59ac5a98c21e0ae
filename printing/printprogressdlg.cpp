/*
 * Builds the non-modal "Printing . . ." box and the subclass that cancels a pass with it.
 * PRINTABORT disables its owner window for as long as it exists, and its destructor restores
 * whatever enabled state the owner had before. A Cancel click sets NLEFT to zero in the shared job
 * state, calls the printer's ABORT directly, clears OPRNTR and hides the box. Any click after the
 * first does nothing.
 */
#include "printing/printprogressdlg.h"

#include "platform/gui/dialog.h"
#include "printing/tkprinter.h"

#include <QMetaObject>

namespace pv::printing {

PRINTABORTDLG::PRINTABORTDLG(QWidget *owner) : gui::Dialog(owner, /*modal=*/false)
{
    setObjectName(QStringLiteral("PRINTABORTDLG"));
    setWindowTitle(QStringLiteral("Printing . . ."));
    // A caption bar without a system menu: Cancel is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(gui::dialogUnits(0, 0, 166, 36).size());
    FIXEDTEXT1 = new QLabel(QStringLiteral("Print job in progress . ."), this);
    FIXEDTEXT1->setObjectName(QStringLiteral("FIXEDTEXT1"));
    FIXEDTEXT1->setGeometry(gui::dialogUnits(10, 12, 77, 12));
    PUSHBUTTON1 = new QPushButton(QStringLiteral("&Cancel"), this);
    PUSHBUTTON1->setObjectName(QStringLiteral("PUSHBUTTON1"));
    PUSHBUTTON1->setGeometry(gui::dialogUnits(99, 11, 53, 13));
    wireControls();
}

PRINTABORT::PRINTABORT(QWidget *owner, PrintJobState *state, QObject *printer)
    : PRINTABORTDLG(owner), m_owner(owner), m_state(state), m_printer(printer)
{
    // Shown without waiting, yet the only window that takes input while the
    // pass runs its events through.
    setWindowModality(Qt::ApplicationModal);
    if (m_owner) {
        m_ownerWasEnabled = m_owner->isEnabled();
        m_owner->setEnabled(false);
        // The box is enabled again right after the owner is disabled, so that Cancel stays usable.
        setEnabled(true);
    }
}

PRINTABORT::~PRINTABORT()
{
    if (m_owner)
        m_owner->setEnabled(m_ownerWasEnabled);
}

void PRINTABORT::BUTTONCLICK(gui::ControlEvent &event)
{
    if (event.NAME().toUpper() != QLatin1String("PUSHBUTTON1") || m_cancelled)
        return;
    m_cancelled = true;
    if (m_state)
        m_state->NLEFT = 0;
    if (m_printer)
        QMetaObject::invokeMethod(m_printer, "ABORT", Qt::DirectConnection);
    if (m_state)
        m_state->OPRNTR = nullptr;
    hide();
}

} // namespace pv::printing
