/*
 * Turns font description strings into font records for rotated drawing (ROTFONT) and into Qt fonts
 * at several scalings (FONTOBJECT and its variants), measures text, keeps the sorted list of
 * installed faces, and runs the font dialog behind FONTSELECT. faces() and fontAnswerer() are
 * function-local statics shared by every caller. While a FontAnswerer is installed through
 * ScopedFontAnswerer, runFontDialog returns its answer instead of showing a dialog. FONTSELECT
 * repeats the dialog until the chosen face name can be stored, then formats the result with
 * fontStringFromChoice.
 */
#include "drawing/fonts.h"

#include "platform/dbf/dbserver.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pv::drawing {

using pv::gui::LogFont;

LogFont ROTFONT(const QString &desc, int angle, int logPixelsY)
{
    const FontDesc d = FontDesc::parse(desc);
    if (!d.hasFace())
        return {};   // the system's default font, never turned
    // The angle is in tenths of a degree, as rotationAngle gives it. Escapement and orientation
    // are set equal so that the characters turn with the line, and an angle of 0 keeps toLogFont's
    // unrotated values.
    LogFont lf = d.toLogFont(logPixelsY);
    lf.clipPrecision = pv::gui::CLIP_LH_ANGLES;
    if (angle != 0) {
        lf.escapement = angle;
        lf.orientation = angle;
    }
    return lf;
}

LogFont ROTFONT(const QString &desc, int angle, const QWidget *)
{
    // The widget is not used; the height always comes from SCREEN_DPI.
    return ROTFONT(desc, angle, pv::gui::SCREEN_DPI);
}

int GETTXLEN(const pv::gui::DrawContext *dc, const QString &text)
{
    // A null draw context measures as 0, and likewise for the height below.
    return dc ? dc->textExtent(text).width() : 0;
}

int GETTXHGT(const pv::gui::DrawContext *dc, const QString &text)
{
    return dc ? dc->textExtent(text).height() : 0;
}

namespace {
QStringList &faces()
{
    // The list is empty until _FILLAFONTS has run at least once.
    static QStringList list;
    return list;
}

FontAnswerer &fontAnswerer()
{
    static FontAnswerer a;
    return a;
}

// Our font dialog: Qt's font chooser with a colour button beside it.
class FontSelectDialog : public pv::gui::Dialog
{
public:
    FontSelectDialog(QWidget *owner, const QFont &font, QColor colour) : Dialog(owner, true), m_colour(colour)
    {
        setWindowTitle(tr("Font"));
        auto *layout = new QVBoxLayout(this);
        m_chooser = new QFontDialog(this);
        // Widget flags embed the chooser in this dialog's layout, and NoButtons leaves OK and
        // Cancel to the box below.
        m_chooser->setWindowFlags(Qt::Widget);
        m_chooser->setOptions(QFontDialog::NoButtons | QFontDialog::ScalableFonts);
        m_chooser->setCurrentFont(font);
        layout->addWidget(m_chooser);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        QPushButton *colourButton = buttons->addButton(tr("&Color..."), QDialogButtonBox::ActionRole);
        layout->addWidget(buttons);
        // 1 for OK and 0 for Cancel, which runFontDialog checks through SHOW.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { ENDDIALOG(1); });
        connect(buttons, &QDialogButtonBox::rejected, this, [this] { ENDDIALOG(0); });
        // The chooser is a dialog of its own: Escape in it would end only
        // the chooser and leave our buttons in an empty window.
        connect(m_chooser, &QDialog::finished, this,
                [this](int result) { ENDDIALOG(result == QDialog::Accepted ? 1 : 0); });
        connect(colourButton, &QPushButton::clicked, this, [this] {
            // A cancelled palette keeps the current colour.
            if (const auto c = pv::gui::PALETTEDIALOG(this, m_colour))
                m_colour = *c;
        });
    }
    QFont font() const { return m_chooser->currentFont(); }
    QColor colour() const { return m_colour; }

private:
    QFontDialog *m_chooser = nullptr;
    QColor m_colour;
};

std::optional<FontChoice> runFontDialog(const LogFont &lf, QColor colour, QWidget *owner)
{
    if (fontAnswerer())
        return fontAnswerer()(lf, colour);
    QFont initial = pv::gui::toQFont(lf);
    if (lf.height < 0)
        initial.setPointSizeF(-lf.height * 72.0 / pv::gui::SCREEN_DPI);
    FontSelectDialog dlg(owner, initial, colour);
    if (dlg.SHOW() != 1)
        return std::nullopt;
    const QFont f = dlg.font();
    FontChoice c;
    // Example: 10.5 points becomes 105 tenths, which fontStringFromChoice truncates to 10.
    c.pointSizeTenths = int(std::lround(f.pointSizeF() * 10));
    c.weight = f.weight();
    c.italic = f.italic() ? 255 : 0;      // what GDI reports for an italic face
    c.underline = f.underline() ? 1 : 0;
    c.face = f.family();
    c.colour = dlg.colour();
    return c;
}
} // namespace

const QStringList &AFONTS()
{
    return faces();
}

bool _FILLAFONTS()
{
    // Without a GUI application the face list is left as it was.
    if (!qGuiApp)
        return false;
    QStringList list;
    // One pass for text faces and one for symbol faces, as the list always had:
    // a face in both is listed twice.
    for (const auto system : {QFontDatabase::Latin, QFontDatabase::Symbol})
        for (const QString &family : QFontDatabase::families(system))
            list << family.leftJustified(40);
    // The comparison ignores case, and the stable sort keeps a Latin entry ahead of its Symbol
    // duplicate.
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return a.toUpper() < b.toUpper(); });
    faces() = list;
    return true;
}

QString FONTSELECT(const QString &desc, QWidget *owner)
{
    const FontDesc d = FontDesc::parse(desc);
    LogFont lf = d.toLogFont(pv::gui::SCREEN_DPI);
    // Columns allow up to 999 per component, so each one is masked into QColor's 0-255 range.
    const QColor colour(d.red & 0xFF, d.green & 0xFF, d.blue & 0xFF);
    std::optional<FontChoice> choice;
    QString face;
    // Cancel returns the description unchanged; otherwise the dialog is shown again until the face
    // can be stored.
    for (;;) {
        choice = runFontDialog(lf, colour, owner);
        if (!choice)
            return desc;
        // The dialog answers with the face that draws the stored one ("Liberation
        // Sans" for "Arial"); the layout keeps the name it was written with.
        face = choice->face;
        if (d.hasFace() && face.compare(pv::gui::resolveFace(d.face), Qt::CaseInsensitive) == 0)
            face = d.face.trimmed();
        // A face name stored with "?" in it would find no font when read back.
        const QString bad = dbf::unstorableNamed(face);
        if (bad.isEmpty())
            break;
        gui::WARNINGBOX(owner, QStringLiteral("Font cannot be stored"),
                        QStringLiteral("The layout file cannot hold these characters of the font name \"%1\": %2.\n"
                                       "Please choose another font.")
                            .arg(face, bad));
    }
    // The size rules of fontStringFromChoice apply here, so a choice below 4 or above 400 points
    // becomes 10.
    return fontStringFromChoice(choice->pointSizeTenths, choice->weight, choice->italic, choice->underline,
                                face, choice->colour.red(), choice->colour.green(), choice->colour.blue());
}

// The previous answerer is saved and restored on destruction, so nested scopes unwind in reverse
// order.
ScopedFontAnswerer::ScopedFontAnswerer(FontAnswerer a) : m_previous(std::move(fontAnswerer()))
{
    fontAnswerer() = std::move(a);
}
ScopedFontAnswerer::~ScopedFontAnswerer() { fontAnswerer() = std::move(m_previous); }

namespace {
enum class SizeRule { Rounded, Truncated, Unscaled };

// Blank, "0" and a missing column are off; any other character, such as 255 from the dialog or
// "1", is on.
bool flagOn(char16_t c) { return c != 0 && c != u' ' && c != u'0'; }

QFont fontObject(const QString &desc, double scale, double bound, SizeRule rule)
{
    // A scale of 0 or less, above the bound, or NaN fails this test and becomes 1.0.
    if (!(scale > 0 && scale <= bound))
        scale = 1.0;
    const FontDesc d = FontDesc::parse(desc);
    QFont f;
    // With no face the font is the face resolved for Arial at 10 points times the scale, and never
    // below 1 point.
    if (!d.hasFace()) {
        f = QFont(pv::gui::resolveFace(QStringLiteral("Arial")));
        f.setPointSize(std::max(1, int(10 * scale)));
        return f;
    }
    // A point-size string keeps its size in columns 2-5; a raw-height one its nominal size in 1-2.
    const int base = d.form == FontDesc::Form::PointSize ? d.pointSize : d.nominalSize;
    int size = base;
    switch (rule) {
    // Example: base 10 at scale 1.25 rounds to 13 here but truncates to 12 below.
    case SizeRule::Rounded: size = int(std::lround(base * scale)); break;
    case SizeRule::Truncated: size = int(base * scale); break;
    case SizeRule::Unscaled: break;
    }
    f = QFont(pv::gui::resolveFace(d.face));
    f.setPointSize(std::max(1, size));
    f.setItalic(flagOn(d.italic));
    f.setUnderline(flagOn(d.underline));
    // Example: weight 700 gives Bold, 400 or 500 Normal, and 200 Light.
    if (d.weight > 500)
        f.setWeight(QFont::Bold);
    else if (d.weight < 300)
        f.setWeight(QFont::Light);
    else
        f.setWeight(QFont::Normal);
    return f;
}
} // namespace

// FONTOBJECT accepts scales up to 100 and rounds; RFONTOBJECT and PFONTOBJECT accept up to 40 and
// truncate. PRINTFONT ignores the scale for a described face, so its scale only affects the
// 10-point font used when no face is given.
QFont FONTOBJECT(const QString &desc, double scale) { return fontObject(desc, scale, 100, SizeRule::Rounded); }
QFont RFONTOBJECT(const QString &desc, double scale) { return fontObject(desc, scale, 40, SizeRule::Truncated); }
QFont PFONTOBJECT(const QString &desc, double scale) { return RFONTOBJECT(desc, scale); }
QFont PRINTFONT(const QString &desc, double scale) { return fontObject(desc, scale, 100, SizeRule::Unscaled); }

} // namespace pv::drawing
