/*
 * The print adjustments dialog. PRINTADJUSTDLG builds the controls, and PRINTADJUST seeds its
 * three spinners from the caller's horizontal, vertical and scale values. It repaints a
 * two-outline scale diagram whenever a spinner changes. OK copies the spinner values into NADJH,
 * NADJV and NADJS, sets LUPDT when the save box is ticked, and ends with 1; Cancel ends with 0 and
 * leaves those fields as they were passed in. AdjustSpinBox shows each value as adjustmentWording
 * text, which can only be changed by stepping.
 */
#include "printing/printadjustdlg.h"

#include "platform/gui/dialog.h"
#include "platform/gui/canvas.h"
#include "printing/printchecks.h"

#include <QLineEdit>
#include <QPainter>
#include <QPen>

namespace pv::printing {

namespace {

// Given with y pointing up; gui::Canvas with the dialog's height converts it to Qt's y-down pixels
// on each use.
constexpr QPoint kDiagramCorner(320, 190); // lower-left corner, y up
// The 0% outline, which matches scaledOutline(0) = 40 x 60.
constexpr QSize kReferenceSize(40, 60);

AdjustSpinBox *spinner(QWidget *parent, const char *name, QRect geometry, AdjustAxis axis, int limit)
{
    // The spinner covers −limit..limit, so the value 0 means no adjustment.
    auto *s = new AdjustSpinBox(parent, axis, limit);
    s->setObjectName(QString::fromLatin1(name));
    s->setGeometry(geometry);
    return s;
}

} // namespace

AdjustSpinBox::AdjustSpinBox(QWidget *parent, AdjustAxis axis, int limit) : QSpinBox(parent), m_axis(axis)
{
    setRange(-limit, limit);
    setAlignment(Qt::AlignCenter);
    // The arrows, the wheel and the arrow keys change the value; the wording is not typed.
    lineEdit()->setReadOnly(true);
}

// For example, Horizontal −5 shows "Left 5/32 Inch", Scale 20 shows "20% larger than normal", and
// 0 shows "0" (or "0%" for scale).
QString AdjustSpinBox::textFromValue(int value) const
{
    return adjustmentWording(m_axis, value);
}

// Reverses the wording by trying every value in range (129 at most, for ±64). Text that matches no
// value keeps the current value.
int AdjustSpinBox::valueFromText(const QString &text) const
{
    for (int v = minimum(); v <= maximum(); ++v)
        if (textFromValue(v) == text)
            return v;
    return value();
}

// Only the exact wording of some value in range is Acceptable. Partial text is Invalid rather than
// Intermediate, which together with the read-only editor blocks typing.
QValidator::State AdjustSpinBox::validate(QString &text, int &) const
{
    for (int v = minimum(); v <= maximum(); ++v)
        if (textFromValue(v) == text)
            return QValidator::Acceptable;
    return QValidator::Invalid;
}

PRINTADJUSTDLG::PRINTADJUSTDLG(QWidget *owner) : gui::Dialog(owner, /*modal=*/true)
{
    setObjectName(QStringLiteral("PRINTADJUSTDLG"));
    setWindowTitle(QStringLiteral("Print adjustments"));
    setFixedSize(gui::dialogUnits(0, 0, 299, 212).size());
    GROUPBOX1 = gui::makeControl<QGroupBox>(this, "GROUPBOX1", QStringLiteral("Adjust printer output registration"), gui::dialogUnits(9, 6, 137, 135));
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1",
                              QStringLiteral("Move printed output left/right in 1/32 inch increments:"), gui::dialogUnits(20, 23, 122, 18));
    FIXEDTEXT1->setWordWrap(true);
    HORIZONTALSPINNER1 = spinner(this, "HORIZONTALSPINNER1", gui::dialogUnits(24, 50, 106, 14), AdjustAxis::Horizontal, 64);
    FIXEDTEXT2 = gui::makeControl<QLabel>(this, "FIXEDTEXT2",
                              QStringLiteral("Move printed output up/down in 1/32 inch increments:"), gui::dialogUnits(20, 88, 122, 17));
    FIXEDTEXT2->setWordWrap(true);
    VERTICALSPINNER1 = spinner(this, "VERTICALSPINNER1", gui::dialogUnits(24, 112, 106, 14), AdjustAxis::Vertical, 64);
    GROUPBOX2 = gui::makeControl<QGroupBox>(this, "GROUPBOX2", QStringLiteral("Scale printed output"), gui::dialogUnits(156, 6, 132, 135));
    FIXEDTEXT3 = gui::makeControl<QLabel>(this, "FIXEDTEXT3",
                              QStringLiteral("Scale printed output per diagram below (maximum of +/- 20% ."), gui::dialogUnits(169, 25, 109, 19));
    FIXEDTEXT3->setWordWrap(true);
    VERTICALSPINNER2 = spinner(this, "VERTICALSPINNER2", gui::dialogUnits(164, 108, 116, 14), AdjustAxis::Scale, 20);
    CHECKBOX1 = gui::makeControl<QCheckBox>(this, "CHECKBOX1",
                                QStringLiteral("Save adjustments for selected format and use whenever this format is selected."),
                                gui::dialogUnits(19, 145, 276, 14));
    FIXEDTEXT4 = gui::makeControl<QLabel>(this, "FIXEDTEXT4", QStringLiteral("Selected format is: "), gui::dialogUnits(31, 161, 63, 13));
    FIXEDTEXT5 = gui::makeControl<QLabel>(this, "FIXEDTEXT5", QStringLiteral("None"), gui::dialogUnits(95, 161, 196, 13));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&OK"), gui::dialogUnits(91, 186, 53, 12));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Cancel"), gui::dialogUnits(158, 186, 53, 12));
    // The group boxes go to the bottom of the stacking order, so they do not cover the labels and
    // spinners laid inside their frames.
    GROUPBOX1->lower();
    GROUPBOX2->lower();
    PUSHBUTTON1->setAutoDefault(false);
    PUSHBUTTON2->setAutoDefault(false);
}

// The NADJ fields start as the caller's values, so reading them after Cancel gives the values
// passed in.
PRINTADJUST::PRINTADJUST(QWidget *owner, int NHADJ, int NVADJ, int NSADJ, const QString &formatDescription)
    : PRINTADJUSTDLG(owner), NADJH(NHADJ), NADJV(NVADJ), NADJS(NSADJ)
{
    HORIZONTALSPINNER1->setValue(NADJH);
    VERTICALSPINNER1->setValue(NADJV);
    VERTICALSPINNER2->setValue(NADJS);
    // The signals are connected only after the initial setValue calls, so the first repaint
    // request is made once here instead of once per spinner.
    spun();
    FIXEDTEXT5->setText(formatDescription.trimmed());
    CHECKBOX1->setChecked(false);
    for (QSpinBox *s : {HORIZONTALSPINNER1, VERTICALSPINNER1, VERTICALSPINNER2})
        connect(s, &QSpinBox::valueChanged, this, &PRINTADJUST::spun);
    wireControls();
}

void PRINTADJUST::spun()
{
    // update() only schedules a repaint; paintEvent reads the scale spinner's value when it runs.
    update(); // the scale diagram
}

QRect PRINTADJUST::referenceOutline() const
{
    // Built from height() on each call, so the diagram stays anchored to the lower-left even if
    // the height differs from the laid-out size.
    return gui::Canvas{height()}.toQt(kDiagramCorner, kReferenceSize);
}

QRect PRINTADJUST::scaledOutlineRect() const
{
    // For example, +20% gives 48 x 60 × 1.2 = 48 x 72, and −20% gives 32 x 48; both share the
    // reference's lower-left corner.
    return gui::Canvas{height()}.toQt(kDiagramCorner, scaledOutline(VERTICALSPINNER2->value()));
}

void PRINTADJUST::paintEvent(QPaintEvent *event)
{
    // The base dialog paints first, so the outlines are drawn over it.
    PRINTADJUSTDLG::paintEvent(event);
    QPainter p(this);
    p.setBrush(Qt::NoBrush);
    // The reference is drawn in black at 2 px and the scaled outline in blue at 1 px, so the two
    // stay distinguishable where they overlap.
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(referenceOutline());
    p.setPen(QPen(Qt::blue, 1));
    p.drawRect(scaledOutlineRect());
}

void PRINTADJUST::BUTTONCLICK(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1")) {
        NADJH = HORIZONTALSPINNER1->value();
        NADJV = VERTICALSPINNER1->value();
        NADJS = VERTICALSPINNER2->value();
        // LUPDT is only ever set true here; it stays false unless the save box is ticked when OK
        // is pressed.
        if (CHECKBOX1->isChecked())
            LUPDT = true;
        ENDDIALOG(1);
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        ENDDIALOG(0);
    }
}

} // namespace pv::printing
