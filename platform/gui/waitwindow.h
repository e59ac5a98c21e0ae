#pragma once
// While the program waits for another copy of itself: a window that says
// what it waits for, and pauses that keep every window painted while no
// window but one opened during the pause takes the user's input.
#include <QDialog>
#include <QString>

class QLabel;

namespace pv::gui {

// Nothing to press and nothing to close: it goes when the wait is over.
class WaitWindow : public QDialog
{
    Q_OBJECT
public:
    WaitWindow(QWidget *owner, const QString &text);
    QString text() const;

    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_text;
};

// Runs the event loop for ms milliseconds. The user's clicks, keys,
// shortcuts and close requests to the windows that were open when it began
// are dropped meanwhile, so that no command starts in the middle of the one
// that waits; a box that opens during the pause takes them as usual.
void keepWindowsAlive(int ms);

// Makes each key, click or drop of the user's in the program's windows a
// new user action for the waits for other copies of the program
// (dbf::io::newUserAction), while owner lives.
void watchUserActions(QObject *owner);

} // namespace pv::gui
