#include "printing/printadjustdlg.h"

#include "platform/gui/dialog.h"
#include "platform/gui/canvas.h"
#include "printing/printchecks.h"

#include <QPainter>
#include <QPen>

namespace pv::printing {

namespace {

QSpinBox *spinner(QWidget *parent, const char *name, QRect geometry, int limit)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setGeometry(geometry);
    s->setRange(-limit, limit);
    // The arrows alone change the value; the edit beside it words it.
    s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    if (auto *edit = s->findChild<QLineEdit *>())
        edit->setReadOnly(true);
    return s;
}

QLineEdit *wordingEdit(QWidget *parent, const char *name, QRect geometry)
{
    auto *e = gui::makeControl<QLineEdit>(parent, name, QString(), geometry);
    e->setReadOnly(true);
    return e;
}

constexpr QPoint kDiagramCorner(320, 190); // lower-left corner, y up
constexpr QSize kReferenceSize(40, 60);

} // namespace

PRINTADJUSTDLG::PRINTADJUSTDLG(QWidget *owner) : gui::Dialog(owner, /*modal=*/true)
{
    setObjectName(QStringLiteral("PRINTADJUSTDLG"));
    setWindowTitle(QStringLiteral("Print adjustments"));
    setFixedSize(gui::dialogUnits(0, 0, 299, 212).size());
    GROUPBOX1 = gui::makeControl<QGroupBox>(this, "GROUPBOX1", QStringLiteral("Adjust printer output registration"), gui::dialogUnits(9, 6, 137, 135));
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1",
                              QStringLiteral("Move printed output left/right in 1/32 inch increments:"), gui::dialogUnits(20, 23, 122, 18));
    FIXEDTEXT1->setWordWrap(true);
    SINGLELINEEDIT1 = wordingEdit(this, "SINGLELINEEDIT1", gui::dialogUnits(41, 46, 75, 13));
    HORIZONTALSPINNER1 = spinner(this, "HORIZONTALSPINNER1", gui::dialogUnits(40, 59, 75, 12), 64);
    FIXEDTEXT2 = gui::makeControl<QLabel>(this, "FIXEDTEXT2",
                              QStringLiteral("Move printed output up/down in 1/32 inch increments:"), gui::dialogUnits(20, 88, 122, 17));
    FIXEDTEXT2->setWordWrap(true);
    VERTICALSPINNER1 = spinner(this, "VERTICALSPINNER1", gui::dialogUnits(42, 112, 14, 19), 64);
    SINGLELINEEDIT2 = wordingEdit(this, "SINGLELINEEDIT2", gui::dialogUnits(55, 113, 61, 17));
    GROUPBOX2 = gui::makeControl<QGroupBox>(this, "GROUPBOX2", QStringLiteral("Scale printed output"), gui::dialogUnits(156, 6, 132, 135));
    FIXEDTEXT3 = gui::makeControl<QLabel>(this, "FIXEDTEXT3",
                              QStringLiteral("Scale printed output per diagram below (maximum of +/- 20% ."), gui::dialogUnits(169, 25, 109, 19));
    FIXEDTEXT3->setWordWrap(true);
    VERTICALSPINNER2 = spinner(this, "VERTICALSPINNER2", gui::dialogUnits(176, 107, 13, 19), 20);
    SINGLELINEEDIT3 = wordingEdit(this, "SINGLELINEEDIT3", gui::dialogUnits(189, 108, 81, 17));
    CHECKBOX1 = gui::makeControl<QCheckBox>(this, "CHECKBOX1",
                                QStringLiteral("Save adjustments for selected format and use whenever this format is selected."),
                                gui::dialogUnits(19, 145, 276, 17));
    FIXEDTEXT4 = gui::makeControl<QLabel>(this, "FIXEDTEXT4", QStringLiteral("Selected format is: "), gui::dialogUnits(31, 161, 63, 13));
    FIXEDTEXT5 = gui::makeControl<QLabel>(this, "FIXEDTEXT5", QStringLiteral("None"), gui::dialogUnits(95, 161, 196, 13));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&OK"), gui::dialogUnits(91, 186, 53, 12));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Cancel"), gui::dialogUnits(158, 186, 53, 12));
    GROUPBOX1->lower();
    GROUPBOX2->lower();
    PUSHBUTTON1->setAutoDefault(false);
    PUSHBUTTON2->setAutoDefault(false);
}

PRINTADJUST::PRINTADJUST(QWidget *owner, int NHADJ, int NVADJ, int NSADJ, const QString &formatDescription)
    : PRINTADJUSTDLG(owner), NADJH(NHADJ), NADJV(NVADJ), NADJS(NSADJ)
{
    HORIZONTALSPINNER1->setValue(NADJH);
    VERTICALSPINNER1->setValue(NADJV);
    VERTICALSPINNER2->setValue(NADJS);
    spun();
    FIXEDTEXT5->setText(formatDescription.trimmed());
    CHECKBOX1->setChecked(false);
    for (QSpinBox *s : {HORIZONTALSPINNER1, VERTICALSPINNER1, VERTICALSPINNER2})
        connect(s, &QSpinBox::valueChanged, this, &PRINTADJUST::spun);
    wireControls();
}

void PRINTADJUST::spun()
{
    SINGLELINEEDIT1->setText(adjustmentWording(AdjustAxis::Horizontal, HORIZONTALSPINNER1->value()));
    SINGLELINEEDIT2->setText(adjustmentWording(AdjustAxis::Vertical, VERTICALSPINNER1->value()));
    SINGLELINEEDIT3->setText(adjustmentWording(AdjustAxis::Scale, VERTICALSPINNER2->value()));
    update();
}

QRect PRINTADJUST::referenceOutline() const
{
    return gui::Canvas{height()}.toQt(kDiagramCorner, kReferenceSize);
}

QRect PRINTADJUST::scaledOutlineRect() const
{
    return gui::Canvas{height()}.toQt(kDiagramCorner, scaledOutline(VERTICALSPINNER2->value()));
}

void PRINTADJUST::paintEvent(QPaintEvent *event)
{
    PRINTADJUSTDLG::paintEvent(event);
    QPainter p(this);
    p.setBrush(Qt::NoBrush);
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
        if (CHECKBOX1->isChecked())
            LUPDT = true;
        ENDDIALOG(1);
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        ENDDIALOG(0);
    }
}

} // namespace pv::printing
