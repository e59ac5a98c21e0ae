#pragma once
// The on-canvas controls of number (TNCONTROL), seat (TSCONTROL) and
// rotatable text (DECONTROL) objects: a tinted box with a placeholder word,
// or the text itself, in the object's font, colour, rotation and alignment.
// They hold no ticket values; the designer feeds and repaints them.
#include "platform/gui/widget.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace pv::drawing {

// Rotation angle in tenths of a degree of a rotation code: "L" 900, "R" 2700, else 0.
int rotationAngle(const QString &rotation);

class FieldControl : public pv::gui::EventWidget
{
    Q_OBJECT
public:
    FieldControl(QWidget *owner, int id, QColor marker);

    QString CROT = QStringLiteral("C"); // "C", "L" or "R"
    QString CFNT;                       // 51-character font description
    QString CALIGN;                     // "L", "R", anything else centres

    int controlId() const { return m_id; }
    QColor markerColour() const { return m_marker; }
    // An empty font gives the default; a rotation not within "CLR" is ignored.
    void SETFONT(const QString &font, const QString &rotation = {});

    // The lines the control draws.
    virtual QStringList drawnLines() const = 0;

protected:
    void EXPOSE(pv::gui::ExposeEvent &e) override;

private:
    int m_id;
    QColor m_marker;
};

class TNCONTROL : public FieldControl
{
    Q_OBJECT
public:
    TNCONTROL(QWidget *owner, int id);
    bool LROMAN = false;
    bool LRAND = false;
    QStringList drawnLines() const override;
};

class TSCONTROL : public FieldControl
{
    Q_OBJECT
public:
    TSCONTROL(QWidget *owner, int id);
    bool LALPHA = false;
    bool LROW = false;
    QStringList drawnLines() const override;
};

class DECONTROL : public FieldControl
{
    Q_OBJECT
public:
    DECONTROL(QWidget *owner, int id);
    QString CTEXT; // lines separated by CR LF
    QStringList drawnLines() const override;
};

// CTEXT split into its lines at its line breaks, a line longer than 254
// characters word-wrapped into further lines, each line trimmed. The
// designer's control, its preview and the ticket picture all draw these.
QStringList rotatableTextLines(const QString &text);

} // namespace pv::drawing
