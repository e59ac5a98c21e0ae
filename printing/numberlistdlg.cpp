/*
 * A modal dialog of ten single-line boxes that collects up to ten ticket numbers. Pressing
 * Continue reads every box in order and keeps only the entries that printing::GETARRAY accepts. It
 * stores that list for ATNUMS() and ends the dialog with result 1.
 */
#include "printing/numberlistdlg.h"

#include "printing/printchecks.h"

namespace pv::printing {

namespace {
// Rows of the ten boxes, dialog units; their heights alternate as laid out.
constexpr int kBoxTop[10] = {32, 44, 57, 69, 82, 96, 108, 121, 133, 145};
constexpr int kBoxHeight[10] = {12, 13, 12, 12, 12, 12, 13, 12, 12, 13};
constexpr int kEntryLength = 6;
} // namespace

NUMBERLIST::NUMBERLIST(QWidget *owner) : gui::Dialog(owner, /*modal=*/true)
{
    setObjectName(QStringLiteral("NumberList"));
    setWindowTitle(QStringLiteral("List ticket numbers to print"));
    setFixedSize(gui::dialogUnits(0, 0, 163, 196).size());

    // One box per row. Box i takes its top and height from kBoxTop[i] and kBoxHeight[i], so both
    // tables must keep ten entries.
    for (int i = 0; i < 10; ++i) {
        auto *e = new drawing::SLESPECIAL(this);
        e->setObjectName(QStringLiteral("SINGLELINEEDIT%1").arg(i + 1));
        e->setGeometry(gui::dialogUnits(51, kBoxTop[i], 53, kBoxHeight[i]));
        e->setMaxLength(kEntryLength);
        // Only boxes 1 to 5 are limited to digits. Boxes 6 to 10 take any six characters, and
        // GETARRAY's value test alone decides whether such an entry is kept.
        if (i < 5)
            gui::acceptDigitsOnly(e);
        SINGLELINEEDIT[size_t(i)] = e;
    }
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1",
                                          QStringLiteral("Enter up to 10 numbers to print on tickets."),
                                          gui::dialogUnits(9, 15, 147, 12));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Continue"),
                                                gui::dialogUnits(51, 168, 53, 12));
    // Enter in a box moves on; only a click or Space on Continue ends the list.
    PUSHBUTTON1->setAutoDefault(false);
    SINGLELINEEDIT[0]->setFocus();
    wireControls();
}

QStringList NUMBERLIST::GETARRAY() const
{
    QStringList boxes;
    for (const auto *e : SINGLELINEEDIT)
        boxes << e->text();
    // For example, boxes "12", "", "0" and "7" give the list "12", "7": only values above 0
    // survive, in box order.
    return printing::GETARRAY(boxes);
}

void NUMBERLIST::BUTTONCLICK(gui::ControlEvent &event)
{
    // Names are compared upper-cased, and a click on any other control is ignored.
    if (event.NAME().toUpper() != QLatin1String("PUSHBUTTON1"))
        return;
    // The list is stored before ENDDIALOG, so the owner can read ATNUMS() as soon as the result is
    // 1.
    m_list = GETARRAY();
    ENDDIALOG(1);
}

} // namespace pv::printing
