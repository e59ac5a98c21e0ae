#pragma once
// RANDSELECT, "Select a number": the winner drawing. A large display steps
// through the range in shuffled order until Draw takes the number it shows;
// the drawn list lives as long as the dialog and can be printed.
#include "platform/gui/dialog.h"
#include "tools/winnerdraw.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QTimer>

#include <memory>

namespace pv::print { class PrintingDevice; }

namespace pv::tools {

class RANDSELECT;

// SUBNUM: the six-digit display.
class SUBNUM : public QWidget
{
    Q_OBJECT
public:
    SUBNUM(RANDSELECT *owner, QRect place);
    // Writes six characters on the display.
    void write(const QString &text);
    QString shown() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RANDSELECT *m_owner;
    QString m_text;
};

class RANDSELECT : public gui::Dialog
{
    Q_OBJECT
public:
    explicit RANDSELECT(QWidget *owner, std::unique_ptr<WinnerDraw> draw = nullptr);
    ~RANDSELECT() override;

    QPushButton *PUSHBUTTON1; // "Start"
    QPushButton *PUSHBUTTON2; // "Draw"
    QPushButton *PUSHBUTTON3; // "Print List"
    QPushButton *PUSHBUTTON4; // "&Cancel"
    QLineEdit *SINGLELINEEDIT1; // low end
    QLineEdit *SINGLELINEEDIT2; // high end
    QLineEdit *SINGLELINEEDIT3; // event name
    QLineEdit *SINGLELINEEDIT4; // official
    QLineEdit *SINGLELINEEDIT5; // date
    QLineEdit *SINGLELINEEDIT6; // time
    QListWidget *LISTBOX1;      // the drawn list
    SUBNUM *DISPLAY;

    void POSTINIT() override;
    void BUTTONCLICK(gui::ControlEvent &event) override;
    // A range typed anew may have numbers left: Start takes it again.
    void EDITCHANGE(gui::ControlEvent &event) override;
    // One display step.
    void NEWVALUE();
    void UPDATEDATETIME();
    // Print List: the print question on the run's printing device, or on the device given.
    void PRINTIT();
    void PRINTIT(print::PrintingDevice &device);

    const WinnerDraw &drawing() const { return *m_draw; }
    bool displayRunning() const { return m_timer && m_timer->isActive(); }
    // What the display shows when repainted; empty for blank.
    QString displayText() const;

    // Every sound of the dialog is the error beep; tests count them.
    using Beeper = std::function<void()>;
    static Beeper setBeeper(Beeper beeper);

protected:
    // However the dialog ends, no display step outlives it.
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<WinnerDraw> m_draw;
    QPointer<QTimer> m_timer;
    void start();
    void drawNumber();
    void stopDisplay();
};

} // namespace pv::tools
