#include "fields/editdesc.h"

#include "platform/dbf/dbserver.h"
#include "platform/gui/msgbox.h"

namespace pv::fields {

EDITDESC1::EDITDESC1(QWidget *owner, const QString &text) : gui::Dialog(owner), CTEXT(text)
{
    setWindowTitle(QStringLiteral("Edit a rotatable text field"));
    setFixedSize(gui::dialogUnits(0, 0, 228, 132).size());
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1", QStringLiteral("Enter text for rotatable text field."),
                                          gui::dialogUnits(12, 8, 156, 12));
    MULTILINEEDIT1 = new QPlainTextEdit(this);
    MULTILINEEDIT1->setObjectName(QStringLiteral("MULTILINEEDIT1"));
    MULTILINEEDIT1->setGeometry(gui::dialogUnits(14, 23, 200, 73));
    MULTILINEEDIT1->setLineWrapMode(QPlainTextEdit::NoWrap);
    MULTILINEEDIT1->setPlainText(text.trimmed().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&OK"), gui::dialogUnits(50, 107, 53, 13));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Cancel"), gui::dialogUnits(116, 107, 53, 13));
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2}) {
        // Enter belongs to the edit: neither button is the default.
        b->setAutoDefault(false);
        b->resize(qMax(b->width(), b->sizeHint().width()), b->height()); // no caption cut off
    }
    MULTILINEEDIT1->setFocus();
    wireControls();
}

void EDITDESC1::BUTTONCLICK(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1")) {
        const QString typed = MULTILINEEDIT1->toPlainText().trimmed();
        // The layout file would keep "?" in their place: the text stays here
        // to be mended.
        if (const QString bad = dbf::unstorableNamed(typed); !bad.isEmpty()) {
            gui::WARNINGBOX(this, QStringLiteral("Text cannot be stored"),
                            QStringLiteral("The layout file cannot hold these characters of the text: %1.\n"
                                           "Please type the text without them.")
                                .arg(bad));
            selectFirstUnstorable();
            return;
        }
        // Layout files keep line breaks as CR LF.
        CTEXT = QString(typed).replace(u'\n', QLatin1String("\r\n"));
        ENDDIALOG(1);
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        ENDDIALOG(0);
    }
}

void EDITDESC1::selectFirstUnstorable()
{
    const QString text = MULTILINEEDIT1->toPlainText();
    const QString first = dbf::unstorable(text).value(0);
    QTextCursor cursor = MULTILINEEDIT1->textCursor();
    if (const qsizetype at = text.indexOf(first); !first.isEmpty() && at >= 0) {
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + first.size()), QTextCursor::KeepAnchor);
        MULTILINEEDIT1->setTextCursor(cursor);
    }
    MULTILINEEDIT1->setFocus();
}

} // namespace pv::fields
