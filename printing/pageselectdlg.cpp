/*
 * A modal dialog that picks which sheets of a booklet job to print again. It has two tickable
 * lines: a count of sheets starting at the sheet that holds a given ticket number, or all
 * remaining sheets from that sheet. Ticking one line enables its boxes and unticks and disables
 * the other. "Print pages" hands the ticked line's texts, with the job's typed start, quantity and
 * number map, to printing::CLIPARRAY. On success it stores the returned range and ends with 1; a
 * refused choice shows a warning and keeps the dialog open. The number map is held by reference,
 * so the caller's map must outlive the dialog.
 */
#include "printing/pageselectdlg.h"

#include "platform/gui/msgbox.h"

namespace pv::printing {

PAGESELECT::PAGESELECT(QWidget *owner, const QString &typedStart, qint64 quantity, const NumberMap &map,
                       PageRange current)
    : gui::Dialog(owner, /*modal=*/true), m_start(typedStart), m_quantity(quantity), m_map(map), m_range(current)
{
    setObjectName(QStringLiteral("PageSelect"));
    setWindowTitle(QStringLiteral("Select Pages"));
    setFixedSize(gui::dialogUnits(0, 0, 351, 121).size());
    // The second column sits a little further right than laid out, so that
    // the captions before it fit this system's dialog font.

    CHECKBOX2 = gui::makeControl<QCheckBox>(this, "CHECKBOX2", QStringLiteral("Print "), gui::dialogUnits(23, 33, 36, 11));
    SINGLELINEEDIT2 = gui::makeControl<QLineEdit>(this, "SINGLELINEEDIT2", QString(), gui::dialogUnits(61, 32, 20, 12));
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1",
                                          QStringLiteral("page(s) beginning with the page containing  ticket number"),
                                          gui::dialogUnits(85, 35, 190, 13));
    SINGLELINEEDIT3 = gui::makeControl<QLineEdit>(this, "SINGLELINEEDIT3", QString(), gui::dialogUnits(277, 33, 44, 12));
    CHECKBOX3 = gui::makeControl<QCheckBox>(this, "CHECKBOX3",
                                            QStringLiteral("Print ALL REMAINING pages in set starting at ticket number"),
                                            gui::dialogUnits(23, 62, 214, 11));
    SINGLELINEEDIT4 = gui::makeControl<QLineEdit>(this, "SINGLELINEEDIT4", QString(), gui::dialogUnits(240, 60, 44, 13));
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Print pages"), gui::dialogUnits(82, 94, 53, 12));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Cancel"), gui::dialogUnits(205, 93, 53, 12));
    // The two read-only display boxes are computed once from the typed start and the quantity. For
    // example, start 100 and quantity 50 give a last ticket of 100 + 50 − 1 = 149.
    SINGLELINEEDIT5 = gui::makeControl<QLineEdit>(this, "SINGLELINEEDIT5", firstNumberText(typedStart), gui::dialogUnits(113, 6, 43, 13));
    SINGLELINEEDIT6 = gui::makeControl<QLineEdit>(this, "SINGLELINEEDIT6", lastNumberText(typedStart, quantity), gui::dialogUnits(218, 6, 43, 13));
    FIXEDTEXT2 = gui::makeControl<QLabel>(this, "FIXEDTEXT2", QStringLiteral("Starting with ticket number"), gui::dialogUnits(21, 8, 89, 12));
    FIXEDTEXT3 = gui::makeControl<QLabel>(this, "FIXEDTEXT3", QStringLiteral("and ending with"), gui::dialogUnits(162, 9, 53, 12));

    gui::labelFor(FIXEDTEXT1, SINGLELINEEDIT3);
    gui::labelFor(FIXEDTEXT2, SINGLELINEEDIT5);
    gui::labelFor(FIXEDTEXT3, SINGLELINEEDIT6);
    // The count is proposed as "1": typing replaces it.
    for (QLineEdit *e : {SINGLELINEEDIT2, SINGLELINEEDIT3, SINGLELINEEDIT4})
        gui::selectAllOnFocus(e);
    for (QLineEdit *e : {SINGLELINEEDIT5, SINGLELINEEDIT6})
        e->setReadOnly(true);
    // Every edit box starts disabled, so nothing can be typed until a line is ticked.
    for (QLineEdit *e : {SINGLELINEEDIT2, SINGLELINEEDIT3, SINGLELINEEDIT4, SINGLELINEEDIT5, SINGLELINEEDIT6})
        e->setEnabled(false);
    // With auto-default off, neither button becomes the default on focus.
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2})
        b->setAutoDefault(false);
    wireControls();
}

// Runs for each click on CHECKBOX2 and readies the count line, leaving CHECKBOX3 unticked and its
// ticket box disabled.
void PAGESELECT::chooseCount()
{
    SINGLELINEEDIT2->setEnabled(true);
    SINGLELINEEDIT3->setEnabled(true);
    // Each time this line is chosen, the count is reset to "1", replacing any earlier count.
    SINGLELINEEDIT2->setText(QStringLiteral("1"));
    CHECKBOX3->setChecked(false);
    SINGLELINEEDIT4->setEnabled(false);
    SINGLELINEEDIT3->setFocus();
}

// Runs for each click on CHECKBOX3. It mirrors chooseCount, but leaves the count box's text as it
// was.
void PAGESELECT::chooseRemaining()
{
    SINGLELINEEDIT4->setEnabled(true);
    CHECKBOX2->setChecked(false);
    SINGLELINEEDIT2->setEnabled(false);
    SINGLELINEEDIT3->setEnabled(false);
    SINGLELINEEDIT4->setFocus();
}

// CHECKBOX2 is tested first. With neither box ticked, the selection keeps PageChoice::None and
// CLIPARRAY returns the current range.
bool PAGESELECT::CLIPARRAY()
{
    PageSelection selection;
    if (CHECKBOX2->isChecked()) {
        selection.choice = PageChoice::Count;
        selection.ticketText = SINGLELINEEDIT3->text();
        selection.countText = SINGLELINEEDIT2->text();
    } else if (CHECKBOX3->isChecked()) {
        selection.choice = PageChoice::AllRemaining;
        selection.ticketText = SINGLELINEEDIT4->text();
    }
    // The Count line fills countText; the AllRemaining line leaves it empty, since CLIPARRAY reads
    // no count for that line.
    const auto range = printing::CLIPARRAY(m_map, m_start, m_quantity, selection, m_range);
    // A refusal leaves m_range untouched, so range() still holds what the constructor was given.
    if (!range)
        return false;
    m_range = *range;
    return true;
}

void PAGESELECT::BUTTONCLICK(gui::ControlEvent &event)
{
    // Dispatches on the upper-cased name of the clicked control.
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("CHECKBOX2")) {
        chooseCount();
    } else if (name == QLatin1String("CHECKBOX3")) {
        chooseRemaining();
    } else if (name == QLatin1String("PUSHBUTTON1")) {
        // Neither line ticked keeps the range, which prints nothing when
        // none was chosen before: say so here, where a line can be ticked.
        if (!CHECKBOX2->isChecked() && !CHECKBOX3->isChecked() && m_range.NPAGES < 1) {
            const Message m = noPagesChosenMessage();
            gui::INFOBOX(this, m.caption, m.text);
            return;
        }
        // A valid choice, or no choice with a range already set, closes the dialog with result 1.
        if (CLIPARRAY()) {
            ENDDIALOG(1);
            return;
        }
        const Message m = pagesOutOfRangeMessage();
        gui::WARNINGBOX(this, m.caption, m.text);
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        // Cancel ends with 0, and range() keeps whatever it held.
        ENDDIALOG(0);
    }
}

} // namespace pv::printing
