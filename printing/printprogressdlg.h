#pragma once
// The "Printing . . ." box shown for one print pass. Its Cancel stops the
// job: nothing is left to print, the running printer abandons its job and
// the owner lets go of it. While it is up it is the only window that takes
// input, so nothing else can change what is being printed.
#include "platform/gui/dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace pv::printing {

struct PrintJobState;

class PRINTABORTDLG : public gui::Dialog
{
    Q_OBJECT
public:
    explicit PRINTABORTDLG(QWidget *owner);

    QLabel *FIXEDTEXT1;      // "Print job in progress . ."
    QPushButton *PUSHBUTTON1; // "&Cancel"
};

class PRINTABORT : public PRINTABORTDLG
{
    Q_OBJECT
public:
    // state: the owner's NLEFT and OPRNTR, or null for an owner without
    // them; printer: an object with an ABORT method.
    PRINTABORT(QWidget *owner, PrintJobState *state, QObject *printer);
    ~PRINTABORT() override;

    void BUTTONCLICK(gui::ControlEvent &event) override;
    bool cancelled() const { return m_cancelled; }

private:
    QPointer<QWidget> m_owner;
    PrintJobState *m_state;
    QPointer<QObject> m_printer;
    bool m_ownerWasEnabled = true;
    bool m_cancelled = false;
};

} // namespace pv::printing
