#pragma once
// The edit dialog of a rotatable text field: a multi-line edit whose text,
// trimmed at both ends, becomes the field's text on OK. Cancel, or closing
// the dialog, leaves CTEXT as it was given. A text the layout file cannot
// hold is refused on OK, naming the characters, and stays in the edit.
#include "platform/gui/dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pv::fields {

class EDITDESC1 : public gui::Dialog
{
    Q_OBJECT
public:
    EDITDESC1(QWidget *owner, const QString &text);

    QString CTEXT;
    QLabel *FIXEDTEXT1;
    QPlainTextEdit *MULTILINEEDIT1;
    QPushButton *PUSHBUTTON1; // "&OK"
    QPushButton *PUSHBUTTON2; // "&Cancel"

    void BUTTONCLICK(gui::ControlEvent &event) override;

private:
    // Shows the user where the first character the layout cannot hold is.
    void selectFirstUnstorable();
};

} // namespace pv::fields
