// The main window's font state: shown on the designer toolbar, applied to
// the active designer's rich-text block, previewed in the font sample.
#include "app/shellwindow.h"

#include "designer/tickets.h"

#include "platform/gui/commands.h"
#include "platform/gui/system.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QSignalBlocker>

namespace pv::app {

namespace {

// A rich-text block is of the class MULTIRICH (or derived from it).
bool isRichTextBlock(const QObject *o)
{
    for (const QMetaObject *m = o ? o->metaObject() : nullptr; m; m = m->superClass()) {
        const QByteArray name(m->className());
        if (name == "MULTIRICH" || name.endsWith("::MULTIRICH"))
            return true;
    }
    return false;
}

void showInBox(QComboBox *box, const QString &text)
{
    if (!box)
        return;
    const QSignalBlocker block(box);
    box->setCurrentIndex(box->findText(text));
    box->setEditText(text);
    // A face stands padded to its list entry; from its start, as an edit
    // shows a text set into it, or a narrow box shows only the blanks.
    if (QLineEdit *edit = box->lineEdit())
        edit->setCursorPosition(0);
}

} // namespace

void STANDARDSHELLWINDOW::SETFONTINFO()
{
    // Two characters wide, as the size box always showed it: 100 and more
    // do not fit and show as "**".
    QString size = QString::number(NPTS).rightJustified(2);
    if (size.size() > 2)
        size = QStringLiteral("**");
    showInBox(O_SIZECB, size.trimmed());
    showInBox(O_FACECB, SFACE.trimmed().leftJustified(40));
    if (!m_toolbar)
        return;
    const QString strip = MYTOOLBAR::kSubStrip;
    const std::pair<int, bool> states[] = {
        {ids::FontBold, LBOLD}, {ids::FontItalic, LITALIC}, {ids::FontUnderline, LUNDERLINE}};
    for (const auto &[id, on] : states)
        on ? m_toolbar->CLICKITEM(id, strip) : m_toolbar->UNCLICKITEM(id, strip);
}

void STANDARDSHELLWINDOW::SETALIGNMENT()
{
    if (!m_toolbar)
        return;
    const int buttons[] = {ids::TextLeft, ids::TextRight, ids::TextCenter, ids::TextJustify}; // NALIGN 1..4
    for (int i = 0; i < 4; ++i) {
        if (NALIGN == i + 1)
            m_toolbar->CLICKITEM(buttons[i], MYTOOLBAR::kSubStrip);
        else
            m_toolbar->UNCLICKITEM(buttons[i], MYTOOLBAR::kSubStrip);
    }
}

void STANDARDSHELLWINDOW::CHECKFONT(int what)
{
    QWidget *designer = OACTIVE;
    if (!designer)
        return;
    QObject *block = nullptr;
    if (auto *d = qobject_cast<designer::DesignerWindow *>(designer))
        block = d->OSELEDIT;
    else
        block = designer->property("OSELEDIT").value<QObject *>();
    if (!isRichTextBlock(block))
        return;
    // RTFSETFONT(block, what): the designer applies that one attribute.
    if (!QMetaObject::invokeMethod(designer, "RTFSETFONT", Qt::DirectConnection, Q_ARG(QObject *, block),
                                   Q_ARG(int, what)))
        QMetaObject::invokeMethod(designer, "RTFSETFONT", Qt::DirectConnection,
                                  Q_ARG(QWidget *, qobject_cast<QWidget *>(block)), Q_ARG(int, what));
}

designer::FontState STANDARDSHELLWINDOW::fontState() const
{
    return {SFACE, NPTS, LBOLD, LITALIC, LUNDERLINE, fontColor()};
}

void STANDARDSHELLWINDOW::showFontState(const designer::FontState &st)
{
    SFACE = st.face;
    NPTS = st.points;
    LBOLD = st.bold;
    LITALIC = st.italic;
    LUNDERLINE = st.underline;
    NRED = st.colour.red();
    NGREEN = st.colour.green();
    NBLUE = st.colour.blue();
    SETFONTINFO();
}

void STANDARDSHELLWINDOW::showAlignment(int alignment)
{
    NALIGN = alignment;
    SETALIGNMENT();
}

bool STANDARDSHELLWINDOW::isToolbarItemPressed(int id) const
{
    return m_toolbar && m_toolbar->ISCLICKED(id, MYTOOLBAR::kSubStrip);
}

void STANDARDSHELLWINDOW::setToolbarItemPressed(int id, bool pressed)
{
    if (m_toolbar)
        pressed ? m_toolbar->CLICKITEM(id, MYTOOLBAR::kSubStrip) : m_toolbar->UNCLICKITEM(id, MYTOOLBAR::kSubStrip);
}

void STANDARDSHELLWINDOW::FONTSHOW(const QPoint &point, const QString &face, int points)
{
    if (!OFONTSHOW)
        OFONTSHOW = new drawing::FONTSAMPLE(this, this);
    OFONTSHOW->move(point);
    OFONTSHOW->FONTSET(face.trimmed(), points);
    OFONTSHOW->show();
    OFONTSHOW->raise();
}

QPoint STANDARDSHELLWINDOW::fontSamplePoint(const QWidget *box) const
{
    // Right of the box, and one toolbar height below the toolbar's lower edge.
    const int x = box->mapTo(this, QPoint(box->width(), 0)).x();
    const QWidget *bar = m_toolbar ? static_cast<const QWidget *>(m_toolbar) : box;
    const int y = bar->mapTo(this, QPoint(0, bar->height())).y() + bar->height();
    return {x, y};
}

void STANDARDSHELLWINDOW::closeFontSample()
{
    delete OFONTSHOW.data();
}

void STANDARDSHELLWINDOW::LISTBOXSELECT()
{
    gui::BEEP();
}

} // namespace pv::app
