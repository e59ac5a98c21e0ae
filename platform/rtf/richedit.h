#pragma once
// RICHEDIT20: the rich edit control over QTextEdit. Its value is RTF; it
// can detect web addresses as links and reports a left press on one; its
// background is a colour or transparent.
#include <QColor>
#include <QString>
#include <QTextEdit>

#include <memory>
#include <optional>

namespace pv::rtf {

class LinkHighlighter;

class RICHEDIT20 : public QTextEdit
{
    Q_OBJECT
public:
    explicit RICHEDIT20(QWidget *owner = nullptr);
    ~RICHEDIT20() override;

    // The content as RTF; setting a text that is not RTF shows it as plain
    // text. Returns false when the text was RTF that could not be read.
    QString VALUE() const;
    bool setVALUE(const QString &rtf);
    // Reads a file of rich text, bounded by the reader's size limit; the
    // message says why when it fails, and the control is then empty.
    bool LOADFROMFILE(const QString &path, QString *error = nullptr);

    // Automatic link detection (URLSET/ISAUTOURL).
    void URLSET(bool on);
    bool ISAUTOURL() const { return m_links != nullptr; }
    bool UNDO();
    void REDO();
    bool CANUNDO() const;

    // BACKGROUNDCOLOR: a colour, or none for a transparent control.
    std::optional<QColor> BACKGROUNDCOLOR() const { return m_background; }
    void setBACKGROUNDCOLOR(std::optional<QColor> colour);

    // Copy of the value refreshed before a paste and on a resize.
    QString CTEXT;

    // The detected link at a point of the viewport; empty when none.
    QString linkAt(QPoint viewportPoint) const;

signals:
    // The left button was pressed on a detected link.
    void linkPressed(const QString &link);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    std::unique_ptr<LinkHighlighter> m_links;
    std::optional<QColor> m_background;
};

// The Windows faces of stored texts are drawn with their metric-compatible
// stand-ins; the stored names stay as written.
void installFaceSubstitutions();

} // namespace pv::rtf
