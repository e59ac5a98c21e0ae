/*
 * Builds the "Font Selection" dialog and the sample frame shown beside the toolbar's font boxes.
 * The NEWGETFONT constructor lays out its controls in dialog units, fills the face, size and style
 * lists and then wires the controls. A caller sets CFACE, NSTYLE, NSIZE, LULIN, LSTKO and the
 * colour fields, then calls SETVALUES to move them into the lists and edits. Each user change,
 * through a list pick, a button, a check box or leaving an edit, updates its field, sets its
 * change flag where it does so and redraws the sample through SETSAMPLE. Lists are repositioned
 * with signals blocked so that code-driven moves raise no selection event.
 */
#include "drawing/fontdialog.h"

#include "platform/gui/dialog.h"
#include "drawing/fonts.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/pasteguard.h"

#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace pv::drawing {

namespace {

// Face entries are padded to this width by _FILLAFONTS, so padFace pads a face to the same width
// before rowOf looks for an exact match.
constexpr int kFaceWidth = 40;

// The leading number of a typed size: "12", " 14 ", "10.6" (rounded), "12 pt";
// 0 when the text does not start with one. What follows the number is
// ignored, so a size typed with a unit still counts.
int numericValue(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+(?:\\.\\d*)?)"));
    const auto m = re.match(text);
    // The match is rounded half away from zero: "10.5" gives 11 and "+5" gives 5.
    return m.hasMatch() ? int(std::lround(m.captured(1).toDouble())) : 0;
}

QString padFace(const QString &face)
{
    // Neither side truncates, so a name longer than 40 characters still matches its own entry.
    return face.trimmed().leftJustified(kFaceWidth, QLatin1Char(' '), /*truncate=*/false);
}

void formatWhole(QTextEdit *edit, const QString &face, int points, bool bold, bool italic, bool underline,
                 bool strikeout, const QColor &color)
{
    QTextCursor c(edit->document());
    // Formatting the whole document merges the format into all of the text; properties that f
    // leaves unset keep their values, so a size of 0 or less leaves the size unchanged.
    c.select(QTextCursor::Document);
    QTextCharFormat f;
    // The sample's own font record holds at most 31 characters of the face.
    f.setFontFamilies({face.left(31)});
    if (points > 0)
        f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontStrikeOut(strikeout);
    f.setForeground(color);
    c.mergeCharFormat(f);
}

template <typename T>
T *control(QWidget *parent, const char *name, QRect geometry)
{
    // The parent widget owns the control and deletes it with itself.
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// Sets a list's current entry without raising a selection event.
void setCurrent(QListWidget *list, int row)
{
    const QSignalBlocker block(list);
    list->setCurrentRow(row);
}

int rowOf(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text)
            return i;
    }
    return -1;
}

QString currentText(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    // Trimming removes the padding of face entries; no current item gives an empty string.
    return item ? item->text().trimmed() : QString();
}

} // namespace

const QStringList &fontSizeEntries()
{
    static const QStringList sizes = {
        QStringLiteral("5"),  QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),
        QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"),
        QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("20"),
        QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28"), QStringLiteral("30"),
        QStringLiteral("32"), QStringLiteral("36"), QStringLiteral("40"), QStringLiteral("48"), QStringLiteral("60"),
        QStringLiteral("72")};
    return sizes;
}

// --- FONTSAMPLE ---

FONTSAMPLE::FONTSAMPLE(QWidget *owner, const FontHost *host)
    : QFrame(owner), m_host(host)
{
    setObjectName(QStringLiteral("FONTSAMPLE"));
    setWindowTitle(QStringLiteral("Dialog Caption"));
    setAutoFillBackground(true);
    // The frame is sized first because the editor below takes its rectangle.
    resize(gui::dialogUnits(0, 0, 138, 64).size());
    RICHEDIT1 = control<gui::PasteGuarded<QTextEdit>>(this, "RICHEDIT1", rect());
    RICHEDIT1->setFrameShape(QFrame::StyledPanel);
    RICHEDIT1->setFrameShadow(QFrame::Sunken);
    RICHEDIT1->setPlainText(QStringLiteral("AaBbCc..."));
    // The initial face comes from the host (empty without one) at the default 12 points.
    FONTSET(host ? host->fontFace() : QString());
}

void FONTSAMPLE::FONTSET(const QString &face, int size)
{
    // Example: FONTSET(face) or a size of -3 both draw at 12 points.
    const int points = size > 0 ? size : 12;
    // Without a host the sample is plain, unstyled and black.
    formatWhole(RICHEDIT1, face, points, m_host && m_host->fontBold(), m_host && m_host->fontItalic(),
                m_host && m_host->fontUnderline(), false, m_host ? m_host->fontColor() : QColor(Qt::black));
}

// --- NEWGETFONT ---

NEWGETFONT::NEWGETFONT(QWidget *owner)
    : gui::Dialog(owner, /*modal=*/true)
{
    setObjectName(QStringLiteral("NEWGETFONT"));
    setWindowTitle(QStringLiteral("Font Selection"));
    setFixedSize(gui::dialogUnits(0, 0, 281, 209).size());

    LISTBOX1 = control<QListWidget>(this, "LISTBOX1", gui::dialogUnits(12, 26, 120, 148));
    auto *face = new QLabel(QStringLiteral("Face:"), this);
    face->setObjectName(QStringLiteral("FIXEDTEXT1"));
    face->setGeometry(gui::dialogUnits(12, 3, 24, 11));
    PUSHBUTTON1 = control<QPushButton>(this, "PUSHBUTTON1", gui::dialogUnits(216, 99, 53, 12));
    PUSHBUTTON1->setText(QStringLiteral("Color"));
    LISTBOX2 = control<QListWidget>(this, "LISTBOX2", gui::dialogUnits(224, 26, 32, 60));
    auto *size = new QLabel(QStringLiteral("Size:"), this);
    size->setObjectName(QStringLiteral("FIXEDTEXT3"));
    size->setGeometry(gui::dialogUnits(224, 3, 20, 11));
    CHECKBOX1 = control<QCheckBox>(this, "CHECKBOX1", gui::dialogUnits(148, 97, 62, 11));
    CHECKBOX1->setText(QStringLiteral("Underlined"));
    CHECKBOX2 = control<QCheckBox>(this, "CHECKBOX2", gui::dialogUnits(148, 109, 62, 11));
    CHECKBOX2->setText(QStringLiteral("Strikeout"));
    LISTBOX3 = control<QListWidget>(this, "LISTBOX3", gui::dialogUnits(148, 26, 60, 60));
    auto *style = new QLabel(QStringLiteral("Style:"), this);
    style->setObjectName(QStringLiteral("FIXEDTEXT4"));
    style->setGeometry(gui::dialogUnits(148, 3, 23, 11));
    SINGLELINEEDIT1 = control<QLineEdit>(this, "SINGLELINEEDIT1", gui::dialogUnits(12, 14, 120, 12));
    SINGLELINEEDIT2 = control<QLineEdit>(this, "SINGLELINEEDIT2", gui::dialogUnits(224, 14, 30, 12));
    SINGLELINEEDIT3 = control<QLineEdit>(this, "SINGLELINEEDIT3", gui::dialogUnits(148, 14, 60, 12));
    SINGLELINEEDIT3->setReadOnly(true);
    PUSHBUTTON2 = control<QPushButton>(this, "PUSHBUTTON2", gui::dialogUnits(62, 186, 53, 12));
    PUSHBUTTON2->setText(QStringLiteral("&OK"));
    PUSHBUTTON3 = control<QPushButton>(this, "PUSHBUTTON3", gui::dialogUnits(165, 186, 53, 12));
    PUSHBUTTON3->setText(QStringLiteral("&Cancel"));
    RICHEDIT1 = control<gui::PasteGuarded<QTextEdit>>(this, "RICHEDIT1", gui::dialogUnits(139, 124, 130, 50));

    // Each check box's label is shown in the style it turns on.
    QFont underlined(QStringLiteral("Microsoft Sans Serif"), 8);
    underlined.setUnderline(true);
    CHECKBOX1->setFont(underlined);
    QFont struck(QStringLiteral("Microsoft Sans Serif"), 8);
    struck.setStrikeOut(true);
    CHECKBOX2->setFont(struck);
    // The read-only style edit is given the window's colour as its background so that it looks
    // inert.
    QPalette ro = SINGLELINEEDIT3->palette();
    ro.setColor(QPalette::Base, palette().color(QPalette::Window));
    SINGLELINEEDIT3->setPalette(ro);
    for (QListWidget *l : {LISTBOX1, LISTBOX2, LISTBOX3})
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3})
        b->setAutoDefault(false);

    // The lists are filled before the controls are wired, so filling raises no events.
    fillLists();
    wireControls();
}

void NEWGETFONT::fillLists()
{
    const QSignalBlocker b1(LISTBOX1), b2(LISTBOX2), b3(LISTBOX3);
    // The face list is rebuilt each time a dialog is made; with no GUI application _FILLAFONTS
    // returns false and AFONTS keeps its previous contents.
    _FILLAFONTS();
    LISTBOX1->addItems(AFONTS());
    LISTBOX2->addItems(fontSizeEntries());
    LISTBOX3->addItems({QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                        QStringLiteral("Bold Italic")});
    RICHEDIT1->setPlainText(QStringLiteral("AaBbCcDd..."));
}

void NEWGETFONT::SETVALUES()
{
    const int faceRow = rowOf(LISTBOX1, padFace(CFACE));
    // A face not in the list leaves the list's current entry as it was.
    if (faceRow >= 0)
        setCurrent(LISTBOX1, faceRow);
    // A face this machine lacks (drawn with a stand-in) keeps its name, so
    // that leaving the box does not swap it for the list's current entry.
    if (faceRow < 0 && !CFACE.isEmpty())
        SINGLELINEEDIT1->setText(CFACE);
    else if (LISTBOX1->currentItem())
        SINGLELINEEDIT1->setText(currentText(LISTBOX1));

    // The array follows the NSTYLE numbering 1 to 4; a value outside that range leaves the style
    // list unchanged.
    static const char *const styles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
    if (NSTYLE >= 1 && NSTYLE <= 4)
        setCurrent(LISTBOX3, rowOf(LISTBOX3, QString::fromLatin1(styles[NSTYLE - 1])));
    if (LISTBOX3->currentItem())
        SINGLELINEEDIT3->setText(currentText(LISTBOX3));

    // Example: 12 gives "12". A size missing from the list, such as 19, still appears in the edit
    // while the size list stays where it was.
    const QString size = QString::number(NSIZE).rightJustified(3).trimmed();
    if (const int row = rowOf(LISTBOX2, size); row >= 0)
        setCurrent(LISTBOX2, row);
    SINGLELINEEDIT2->setText(size);

    {
        // Blocked so that setting the boxes here does not reach BUTTONCLICK and set LCULIN or
        // LCSTKO.
        const QSignalBlocker c1(CHECKBOX1), c2(CHECKBOX2);
        CHECKBOX1->setChecked(LULIN);
        CHECKBOX2->setChecked(LSTKO);
    }
    SETSAMPLE();
}

void NEWGETFONT::SETSAMPLE()
{
    // NSTYLE 3 and 4 are bold and 2 and 4 are italic; the colour is built from the three colour
    // fields.
    formatWhole(RICHEDIT1, CFACE, NSIZE, NSTYLE == 3 || NSTYLE == 4, NSTYLE == 2 || NSTYLE == 4, LULIN, LSTKO,
                QColor(NRED, NGREEN, NBLUE));
}

void NEWGETFONT::LISTBOXSELECT(gui::ControlEvent &event)
{
    // Names are compared upper-cased, so event names match in any case.
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("LISTBOX1")) {
        if (!LISTBOX1->currentItem())
            return;
        CFACE = currentText(LISTBOX1);
        SINGLELINEEDIT1->setText(CFACE);
        LCFACE = true;
    } else if (name == QLatin1String("LISTBOX3")) {
        if (!LISTBOX3->currentItem())
            return;
        const QString s = currentText(LISTBOX3);
        SINGLELINEEDIT3->setText(s);
        // Any text other than the three listed gives 1, Regular.
        NSTYLE = s == QLatin1String("Bold Italic") ? 4 : s == QLatin1String("Italic") ? 2 : s == QLatin1String("Bold") ? 3 : 1;
        LCSTYLE = true;
    } else if (name == QLatin1String("LISTBOX2")) {
        if (!LISTBOX2->currentItem())
            return;
        const QString s = currentText(LISTBOX2);
        SINGLELINEEDIT2->setText(s);
        NSIZE = numericValue(s);
        LCSIZE = true;
    } else {
        return;
    }
    SETSAMPLE();
}

void NEWGETFONT::BUTTONCLICK(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON1")) {
        // A cancelled colour dialog leaves the colour and LCCOLOR untouched.
        if (const auto c = gui::PALETTEDIALOG(this, QColor(NRED, NGREEN, NBLUE))) {
            NRED = c->red();
            NGREEN = c->green();
            NBLUE = c->blue();
            LCCOLOR = true;
            SETSAMPLE();
        }
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        // A size the text cannot hold is refused rather than stored as zero.
        if (NSIZE < 1 || NSIZE > 1638) {
            gui::WARNINGBOX(this, QStringLiteral("Font Selection"),
                            QStringLiteral("Choose a size from 1 to 1638 points."));
            // Focus returns to the size edit, so leaving it again re-reads the typed size through
            // EDITFOCUSCHANGE.
            SINGLELINEEDIT2->setFocus();
            return;
        }
        // 1 reports OK and 0 Cancel; the fields keep their values either way.
        ENDDIALOG(1);
    } else if (name == QLatin1String("PUSHBUTTON3")) {
        ENDDIALOG(0);
    } else if (name == QLatin1String("CHECKBOX1")) {
        LULIN = CHECKBOX1->isChecked();
        LCULIN = true;
        SETSAMPLE();
    } else if (name == QLatin1String("CHECKBOX2")) {
        LSTKO = CHECKBOX2->isChecked();
        LCSTKO = true;
        SETSAMPLE();
    }
}

void NEWGETFONT::EDITCHANGE(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    QListWidget *list = nullptr;
    QLineEdit *edit = nullptr;
    if (name == QLatin1String("SINGLELINEEDIT1")) {
        list = LISTBOX1;
        edit = SINGLELINEEDIT1;
    } else if (name == QLatin1String("SINGLELINEEDIT2")) {
        list = LISTBOX2;
        edit = SINGLELINEEDIT2;
    } else {
        return;
    }
    // Incremental search: the first entry that begins with the text, any case.
    const QString prefix = edit->text().trimmed();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(prefix, Qt::CaseInsensitive)) {
            setCurrent(list, i);
            break;
        }
    }
}

void NEWGETFONT::EDITFOCUSCHANGE(gui::FocusEvent &event)
{
    // Only losing focus commits a typed value.
    if (event.GOTFOCUS())
        return;
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("SINGLELINEEDIT1")) {
        // A typed face is kept even if no list entry matches it, and SETVALUES then leaves it in
        // the edit.
        CFACE = SINGLELINEEDIT1->text().trimmed();
        SETVALUES();
    } else if (name == QLatin1String("SINGLELINEEDIT2")) {
        // Example: "abc" gives 0, which OK then refuses.
        NSIZE = numericValue(SINGLELINEEDIT2->text().trimmed());
        SETVALUES();
    }
}

} // namespace pv::drawing
