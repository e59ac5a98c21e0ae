#pragma once
// The layout selection dialog (SELECTLAYOUT over DLGSELECTLAYOUT): the
// formats of one family and the layouts of the chosen format, with Open,
// New, Rename, Delete and Cancel. It is the only place where layouts are
// renamed or deleted.
#include "platform/gui/dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace pv::layout {

class DLGSELECTLAYOUT : public gui::Dialog
{
    Q_OBJECT
public:
    explicit DLGSELECTLAYOUT(QWidget *owner);
    QPushButton *PUSHBUTTON5; // "&New"
    QLabel *FIXEDTEXT1;
    QListWidget *LISTBOX2;    // formats: description shown, code held
    QLabel *FIXEDTEXT2;
    QListWidget *LISTBOX1;    // layouts
    QPushButton *PUSHBUTTON1; // "&Open"
    QPushButton *PUSHBUTTON2; // "&Rename"
    QPushButton *PUSHBUTTON3; // "&Delete"
    QPushButton *PUSHBUTTON4; // "&Cancel"
};

class SELECTLAYOUT : public DLGSELECTLAYOUT
{
    Q_OBJECT
public:
    SELECTLAYOUT(QWidget *owner, const QString &formatCode, const QString &caption, const QString &family,
                 const QString &lastLayout);
    QString CFOR;         // the format whose layouts are listed
    QString LDE;          // chosen layout name; empty for New
    QString FID;          // chosen format code, trimmed
    bool LRNMDEL = false; // a layout was renamed or deleted

    void BUTTONCLICK(gui::ControlEvent &event) override;
    void LISTBOXSELECT(gui::ControlEvent &event) override;
    // Says why the lists could not be read, if they could not, and ends
    // before it is shown.
    void PREINIT() override;

private:
    QString m_fileProblem;
    // Why the list could not be read (it is then left as it was), or empty.
    QString fillLayouts(const QString &preselect, bool usePreselect);
    void setLayoutButtons(bool on);
    QString selectedFormat() const;
    QString selectedLayout() const;
    void openLayout();
    void rename();
    void remove();
};

} // namespace pv::layout
