#include "fields/editdesc.h"

#include "platform/dbf/dbserver.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/pasteguard.h"

#include <QKeyEvent>
#include <QTextDocument>

#include <algorithm>

namespace pv::fields {

namespace {

// What was typed, as typed: toPlainText() turns a no-break space, which
// the layout file holds, into a plain one.
QString typedText(const QPlainTextEdit *edit)
{
    QString text = edit->document()->toRawText();
    for (QChar &c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    return text;
}

// Blanks, tabs and line ends at either end go; a no-break space is text.
QString trimBlanks(const QString &s)
{
    auto blank = [](QChar c) { return c.unicode() < 0x80 && c.isSpace(); };
    qsizetype from = 0, to = s.size();
    while (from < to && blank(s[from]))
        ++from;
    while (to > from && blank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

// A character that the keyboard sends but the edit would drop unsaid,
// such as a zero-width no-break space (X names it by its key symbol and
// gives no text), goes in as a pasted one does when the layout file cannot
// hold it, so that OK names it. Control characters stay the edit's (Ctrl+Z).
class TextFieldEdit : public gui::PasteGuarded<QPlainTextEdit>
{
public:
    using PasteGuarded::PasteGuarded;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        QString typed = e->text();
        // X's key symbols of Unicode characters are the code point plus this.
        constexpr quint32 kUnicodeKeysym = 0x1000000;
        const quint32 keysym = e->nativeVirtualKey();
        if (typed.isEmpty() && keysym > kUnicodeKeysym && keysym <= kUnicodeKeysym + 0x10FFFF)
            typed = QStringView(QChar::fromUcs4(keysym - kUnicodeKeysym)).toString(); // fromUcs4() drops a BOM
        const bool control = std::any_of(typed.cbegin(), typed.cend(),
                                         [](QChar c) { return c.category() == QChar::Other_Control; });
        if (!typed.isEmpty() && !control && !dbf::unstorable(typed).isEmpty()) {
            insertPlainText(typed);
            e->accept();
            return;
        }
        PasteGuarded::keyPressEvent(e);
    }
};

} // namespace

EDITDESC1::EDITDESC1(QWidget *owner, const QString &text) : gui::Dialog(owner), CTEXT(text)
{
    setWindowTitle(QStringLiteral("Edit a rotatable text field"));
    setFixedSize(gui::dialogUnits(0, 0, 228, 132).size());
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1", QStringLiteral("Enter text for rotatable text field."),
                                          gui::dialogUnits(12, 8, 156, 12));
    MULTILINEEDIT1 = new TextFieldEdit(this);
    MULTILINEEDIT1->setObjectName(QStringLiteral("MULTILINEEDIT1"));
    MULTILINEEDIT1->setGeometry(gui::dialogUnits(14, 23, 200, 73));
    MULTILINEEDIT1->setLineWrapMode(QPlainTextEdit::NoWrap);
    MULTILINEEDIT1->setPlainText(trimBlanks(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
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
        const QString typed = trimBlanks(typedText(MULTILINEEDIT1));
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
    const QString text = typedText(MULTILINEEDIT1);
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
