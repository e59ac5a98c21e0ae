#pragma once
// "Theater Setup": the seating blocks of every theater in a grid, edited in
// place, with an opening copy for Cancel and a last-saved copy for Return
// and the close box.
#include "platform/gui/dialog.h"
#include "seating/seatinggrid.h"
#include "seating/setupfiles.h"

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

namespace pv::seating {

// The modal "Saving" note that closes itself after two seconds.
class SAVEMSG : public gui::Dialog
{
    Q_OBJECT
public:
    explicit SAVEMSG(QWidget *owner);
    void POSTINIT() override;
    QLabel *FIXEDTEXT1;
};

class DLGTHEATER : public gui::Dialog
{
    Q_OBJECT
public:
    // folder: the data folder (empty: the working folder); hook: file steps
    // for tests.
    explicit DLGTHEATER(QWidget *owner, const QString &folder = {}, SetupStepHook hook = {});
    ~DLGTHEATER() override;

    // The owner's status-bar message while the dialog is open, and the text
    // it gets back when the dialog closes.
    void setStatusBar(std::function<void(const QString &)> show, std::function<QString()> ownerText);

    bool LCHANGE = false;
    bool LSAVED() const { return m_saved; }

    QPushButton *PUSHBUTTON1; // "&Add Block"
    QPushButton *PUSHBUTTON2; // "&Delete Block"
    QPushButton *PUSHBUTTON3; // "&Edit Block"
    QPushButton *PUSHBUTTON4; // "&Save changes"
    QPushButton *PUSHBUTTON5; // "&Cancel"
    QPushButton *PUSHBUTTON6; // "&Return"
    QLabel *FIXEDTEXT1;
    QBROWSER *grid() const { return m_grid; }
    SeatingSetupFiles &files() { return *m_files; }

    void POSTINIT() override;
    void BUTTONCLICK(gui::ControlEvent &event) override;
    void SAVE();
    // The close check: true lets the dialog close.
    bool QUERYCLOSE();

    void reject() override;

private:
    void addBlock();
    void deleteBlock();
    void editBlock();
    void cancel();
    void return_();
    // Return and the close box: with unsaved changes, save them or back them out.
    void saveOrBackOut(const QString &question);
    void rollBack(const QString &copy, const QString &missingText);
    void finish();
    void writeCopy(const QString &copy, const QString &failureText);
    void disableEditing();
    // After a write that failed: when it may still show all the same (see
    // DBSERVER), says so with failure, counts it as a change and settles
    // the table; false when it surely did not happen.
    bool toldItMayShow(const QString &caption, const QString &failure);
    // Opens the table anew, which settles it, and shows what it holds.
    void settle();

    std::unique_ptr<SeatingSetupFiles> m_files;
    SeatingGridModel *m_model = nullptr;
    QBROWSER *m_grid = nullptr;
    bool m_saved = false;
    bool m_closing = false;
    std::function<void(const QString &)> m_status;
    std::function<QString()> m_ownerText;
};

} // namespace pv::seating
