/*
 * RICHEDIT20 wraps QTextEdit so that its content goes in and out as RTF through the rtf reader and
 * writer, and a value that is not RTF is shown as plain text. Link detection is optional: URLSET
 * creates or drops a LinkHighlighter on the document, and linkAt finds links only while one
 * exists, which is what lets a left press emit linkPressed and a mouse move switch the cursor.
 * Each constructor call runs installFaceSubstitutions, which does its work only once per process.
 * CTEXT is a snapshot of VALUE taken on a resize and before a paste.
 */
#include "platform/rtf/richedit.h"

#include "platform/gui/drawcontext.h"
#include "platform/rtf/links.h"
#include "platform/rtf/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFont>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

namespace pv::rtf {

void installFaceSubstitutions()
{
    // The static initializer runs the substitution loop on the first call only; later calls return
    // at once.
    static const bool done = [] {
        for (const char *face : {"Arial", "Helvetica", "MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg",
                                 "MS Shell Dlg 2", "Arial Narrow", "Times New Roman", "Times", "MS Serif",
                                 "Courier New", "Courier"}) {
            const QString windows = QString::fromLatin1(face);
            // Each listed face is mapped to the face gui::resolveFace gives for it; the stored
            // face names in documents are left alone.
            QFont::insertSubstitution(windows, gui::resolveFace(windows));
        }
        return true;
    }();
    (void)done;
}

RICHEDIT20::RICHEDIT20(QWidget *owner) : QTextEdit(owner)
{
    installFaceSubstitutions();
    setAcceptRichText(true);
    setMouseTracking(true);
}

RICHEDIT20::~RICHEDIT20() = default;

QString RICHEDIT20::VALUE() const
{
    return writeString(*document());
}

bool RICHEDIT20::setVALUE(const QString &text)
{
    if (!looksLikeRtf(text)) {
        setPlainText(text);
        return true;
    }
    // read replaces the document; when the RTF yields no text, the format the caret had is put
    // back so typing continues in it.
    const QTextCharFormat typing = currentCharFormat();
    const ReadResult r = read(text, *document());
    if (document()->isEmpty())
        setCurrentCharFormat(typing);
    // Loading a value is not an edit, so UNDO cannot bring back the content that was there before.
    document()->clearUndoRedoStacks();
    return r.ok;
}

bool RICHEDIT20::LOADFROMFILE(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file cannot be opened.");
        clear();
        return false;
    }
    // The size is checked before readAll, so an oversized file is not read into memory; this
    // failure and the open failure both leave the control empty.
    if (f.size() > kMaxInputBytes) {
        if (error)
            *error = QStringLiteral("The rich text is too large.");
        clear();
        return false;
    }
    const ReadResult r = read(f.readAll(), *document());
    document()->clearUndoRedoStacks();
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

void RICHEDIT20::URLSET(bool on)
{
    if (on && !m_links)
        m_links = std::make_unique<LinkHighlighter>(document());
    else if (!on)
        m_links.reset();
}

bool RICHEDIT20::UNDO()
{
    if (!document()->isUndoAvailable())
        return false;
    undo();
    return true;
}

void RICHEDIT20::REDO()
{
    redo();
}

bool RICHEDIT20::CANUNDO() const
{
    return document()->isUndoAvailable();
}

void RICHEDIT20::setBACKGROUNDCOLOR(std::optional<QColor> colour)
{
    m_background = colour;
    QPalette p = palette();
    p.setColor(QPalette::Base, colour ? *colour : QColor(Qt::transparent));
    setPalette(p);
    viewport()->setAutoFillBackground(colour.has_value());
    viewport()->update();
}

QString RICHEDIT20::linkAt(QPoint viewportPoint) const
{
    if (!m_links)
        return {};
    // hitTest works in document coordinates, so the scroll offsets are added to the viewport
    // point; with ExactHit a point off the text gives -1.
    const int pos = document()->documentLayout()->hitTest(viewportPoint + QPoint(horizontalScrollBar()->value(),
                                                                                  verticalScrollBar()->value()),
                                                          Qt::ExactHit);
    return pos < 0 ? QString() : rtf::linkAt(*document(), pos);
}

void RICHEDIT20::mousePressEvent(QMouseEvent *e)
{
    // The link is taken before the base class handles the press, since that handling can move the
    // caret or the selection; the signal is emitted only after it.
    const QString link = e->button() == Qt::LeftButton ? linkAt(e->position().toPoint()) : QString();
    QTextEdit::mousePressEvent(e);
    if (!link.isEmpty())
        emit linkPressed(link);
}

void RICHEDIT20::mouseMoveEvent(QMouseEvent *e)
{
    // With link detection off, linkAt is always empty, so the cursor stays an I-beam.
    viewport()->setCursor(linkAt(e->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    QTextEdit::mouseMoveEvent(e);
}

void RICHEDIT20::resizeEvent(QResizeEvent *e)
{
    CTEXT = VALUE();
    QTextEdit::resizeEvent(e);
}

void RICHEDIT20::insertFromMimeData(const QMimeData *source)
{
    CTEXT = VALUE();
    // Pasted text takes the format at the caret, as typed text would; what
    // HTML could carry (pictures, tables, links) has no place in a block.
    if (source && source->hasText())
        textCursor().insertText(source->text());
}

} // namespace pv::rtf
