#pragma once
// The "Font Selection" dialog NEWGETFONT and the font sample popup
// FONTSAMPLE, with what both read of the main window's font state.
#include "platform/gui/dialog.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>

namespace pv::drawing {

// The main window's font state as the sample and the toolbar's font boxes
// see it; the main window implements it.
class FontHost
{
public:
    virtual ~FontHost() = default;
    virtual QString fontFace() const = 0;   // SFACE
    virtual int fontPoints() const = 0;     // NPTS
    virtual bool fontBold() const = 0;      // LBOLD
    virtual bool fontItalic() const = 0;    // LITALIC
    virtual bool fontUnderline() const = 0; // LUNDERLINE
    virtual QColor fontColor() const = 0;   // NRED, NGREEN, NBLUE
    // FONTSHOW: shows the sample with its top-left corner at the point
    // (host coordinates).
    virtual void FONTSHOW(const QPoint &point, const QString &face, int points) = 0;
    // Where the sample goes beside a font box: right of the box, below the
    // toolbar, in host coordinates.
    virtual QPoint fontSamplePoint(const QWidget *box) const = 0;
};

// The 26 sizes of the dialog's size list and the toolbar's size box.
const QStringList &fontSizeEntries();

// "AaBbCc..." in a face and size with the host's attributes and colour; a
// child window of the main window, placed and destroyed by it.
class FONTSAMPLE : public QFrame
{
    Q_OBJECT
public:
    FONTSAMPLE(QWidget *owner, const FontHost *host);
    // The whole sample in that face and size (12 points when size is 0).
    void FONTSET(const QString &face, int size = 0);
    QTextEdit *RICHEDIT1;

private:
    const FontHost *m_host;
};

class NEWGETFONT : public gui::Dialog
{
    Q_OBJECT
public:
    explicit NEWGETFONT(QWidget *owner = nullptr);

    // Written by the caller before SETVALUES, read after an OK.
    QString CFACE;
    int NSTYLE = 1; // 1 Regular, 2 Italic, 3 Bold, 4 Bold Italic
    int NSIZE = 0;
    bool LULIN = false;
    bool LSTKO = false;
    int NRED = 0, NGREEN = 0, NBLUE = 0;
    // Set when the user changed that value through its control.
    bool LCFACE = false, LCSTYLE = false, LCSIZE = false, LCULIN = false, LCSTKO = false, LCCOLOR = false;

    QListWidget *LISTBOX1;  // faces
    QListWidget *LISTBOX2;  // sizes
    QListWidget *LISTBOX3;  // styles
    QPushButton *PUSHBUTTON1, *PUSHBUTTON2, *PUSHBUTTON3; // Color, OK, Cancel
    QCheckBox *CHECKBOX1, *CHECKBOX2; // Underlined, Strikeout
    QLineEdit *SINGLELINEEDIT1, *SINGLELINEEDIT2, *SINGLELINEEDIT3; // face, size, style
    QTextEdit *RICHEDIT1;

    void SETVALUES();
    void SETSAMPLE();

    void BUTTONCLICK(gui::ControlEvent &event) override;
    void LISTBOXSELECT(gui::ControlEvent &event) override;
    void EDITCHANGE(gui::ControlEvent &event) override;
    void EDITFOCUSCHANGE(gui::FocusEvent &event) override;

private:
    void fillLists();
};

} // namespace pv::drawing
