// Rotatable text fields and pictures in the designer: adding, loading, the
// text edit, the picture commands, their painting on the canvas and a
// picture file dropped on a picture object.
#include "designer/tickets.h"

#include "drawing/richblock.h"

#include "designer/paintplan.h"

#include "drawing/fieldcontrols.h"
#include "drawing/fonts.h"
#include "drawing/picturecontrols.h"
#include "drawing/pictures.h"
#include "fields/editdesc.h"
#include "fields/numberfields.h"
#include "layout/ticketpicture.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/drawcontext.h"
#include "platform/gui/system.h"
#include "platform/image/picture.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>
#include <QFileInfo>

namespace pv::designer {

using layout::ControlKind;
using layout::ObjectDescriptor;

namespace {

// The slot of a new object, filled, its control shown and disabled; 0 when
// no slot was free.
int addObject(DesignerWindow &w, const ObjectDescriptor &d, const QString &text,
              const std::function<QWidget *(const ObjectDescriptor &, int)> &load)
{
    // A 0 from __GETOPENLAYOUTNO means no slot is free. The layout then stays unchanged and
    // LCHANGE is not set.
    const int n = w.__GETOPENLAYOUTNO();
    if (n == 0)
        return 0;
    auto &s = w.ALAYOUT.slot(n);
    s.descriptor = d;
    s.text = text;
    // The loader returns null for a free descriptor. The slot still keeps the descriptor and text,
    // and LCHANGE is set either way.
    s.control = load(d, n);
    if (s.control) {
        w.setLiveText(s.control, text);
        // New controls start disabled and shown, and restack puts them at their place in the
        // stacking order.
        s.control->setEnabled(false);
        s.control->show();
        w.restack();
    }
    w.LCHANGE = true;
    w.canvasWidget()->update();
    return n;
}

} // namespace

// Rotatable text fields.

QWidget *DesignerWindow::DESCLOAD(const ObjectDescriptor &d, int slot)
{
    // A free descriptor loads no control.
    if (d.isFree())
        return nullptr;
    // The control id is 3300 plus the slot number; for example, slot 5 gives 3305.
    auto *c = new drawing::DECONTROL(canvasWidget(), 3300 + slot);
    c->setGeometry(fields::widgetRectOf(d.geometry(), view()));
    // An 'R' in column 73 passes "R"; any other character passes "L".
    c->SETFONT(d.head(), d.column(73) == u'R' ? QStringLiteral("R") : QStringLiteral("L"));
    const QChar a = d.column(72);
    // Column 72 picks the alignment: 'R' or 'L' are used as given, and any other character gives
    // "C".
    c->CALIGN = a == u'R' || a == u'L' ? QString(a) : QStringLiteral("C");
    c->setTOOLTIPTEXT(QStringLiteral("Rotatable text"));
    c->DISABLE();
    return c;
}

void DesignerWindow::ADDDESCFIELD(layout::Rotation rotation)
{
    // The new text goes at OADPOINT, so a right press in LEDLAY decides where it lands.
    const ObjectDescriptor d = ObjectDescriptor::newText(fields::newObjectOrigin(OADPOINT, view()), rotation);
    addObject(*this, d, QStringLiteral("TEXT"), [this](const ObjectDescriptor &od, int n) { return DESCLOAD(od, n); });
}

void DesignerWindow::ADDDESC270()
{
    // ADDDESC270 maps to Rotation::Right, and ADDDESC90 below maps to Left.
    ADDDESCFIELD(layout::Rotation::Right);
}

void DesignerWindow::ADDDESC90()
{
    ADDDESCFIELD(layout::Rotation::Left);
}

void DesignerWindow::DESCEDIT()
{
    // Only a shown DECONTROL held in a slot is edited; anything else returns at once.
    auto *c = qobject_cast<drawing::DECONTROL *>(OSELEDIT.data());
    const int n = __GETLAYOUTBYOBJECT(c);
    if (!c || n == 0)
        return;
    fields::EDITDESC1 dialog(this, c->CTEXT);
    dialog.SHOW();
    // Even a cancelled edit counts as a change.
    LCHANGE = true;
    // The text goes to both the slot and the control, so liveText and the slot text agree.
    ALAYOUT.slot(n).text = dialog.CTEXT;
    c->CTEXT = dialog.CTEXT;
    c->update();
    canvasWidget()->update(c->geometry());
}

// Pictures.

QWidget *DesignerWindow::IMAGELOAD(const ObjectDescriptor &d, int slot, const QString &file)
{
    if (d.isFree())
        return nullptr;
    drawing::PictureControl *c = nullptr;
    const QString name = file.trimmed();
    // Frame images become TCONTROL with ids from 4700; other pictures become ACONTROL from 4100.
    // Both add the slot number.
    if (d.isFrameImage()) {
        auto *t = new drawing::TCONTROL(canvasWidget(), 4700 + slot);
        t->setTOOLTIPTEXT(QStringLiteral("Image - ") + name + QStringLiteral(" (Frame)"));
        c = t;
    } else {
        c = new drawing::ACONTROL(canvasWidget(), 4100 + slot);
        c->setTOOLTIPTEXT(QStringLiteral("Image - ") + name);
    }
    c->setGeometry(fields::widgetRectOf(d.geometry(), view()));
    c->setIMAGEFIT(d.isFitted());
    c->setROTATION(d.pictureRotation());
    // The file is set only when the trimmed name is an existing file, while the tooltip shows the
    // name either way.
    if (!name.isEmpty() && QFileInfo(name).isFile())
        c->setFILENAME(name);
    c->DISABLE();
    return c;
}

void DesignerWindow::ADDIMAGE()
{
    const ObjectDescriptor d = ObjectDescriptor::newPicture(fields::newObjectOrigin(OADPOINT, view()));
    addObject(*this, d, QString(), [this](const ObjectDescriptor &od, int n) { return IMAGELOAD(od, n, {}); });
}

void DesignerWindow::ADDBACKGROUND()
{
    // The background is placed from the canvas size: NENDX - 80 and NTOPY - 80, or NTOPY - 97 when
    // LBSBAR is set. For example, 600 by 400 gives 520 and 320, or 520 and 303.
    const ObjectDescriptor d = ObjectDescriptor::newBackground(NENDX - 80, NTOPY - (LBSBAR ? 97 : 80));
    addObject(*this, d, QString(), [this](const ObjectDescriptor &od, int n) { return IMAGELOAD(od, n, {}); });
}

void DesignerWindow::SELECTIMAGE()
{
    // This command acts on OSELIMAGE, while IMAGESTRETCH and IMAGEROTATE act on OSELEDIT.
    auto *c = qobject_cast<drawing::PictureControl *>(OSELIMAGE.data());
    const int n = __GETLAYOUTBYOBJECT(c);
    if (!c || n == 0)
        return;
    const QString current = c->FILENAME().trimmed();
    gui::FileDialogRequest r;
    r.owner = this;
    r.caption = QStringLiteral("Image files");
    // A name kept from the data folder still opens the dialog in its folder;
    // a picture without a file offers no name.
    const QFileInfo file(current);
    r.initialName = file.isFile() ? file.absoluteFilePath() : file.fileName();
    r.folder = file.isFile() ? file.absolutePath() : drawing::pictureFolder();
    // Frame images offer BMP as the first filter, other pictures BMP, PCX, JPG and TIF; "All
    // files" is offered for both.
    if (kindOf(c) == ControlKind::FrameImage)
        r.filters = {{QStringLiteral("*.BMP"), QStringLiteral("*.BMP")}, {QStringLiteral("All files"), QStringLiteral("*.*")}};
    else
        r.filters = {{QStringLiteral("*.BMP; *.PCX;*.JPG;*.TIF"), QStringLiteral("*.BMP;*.PCX;*.JPG;*.TIF")},
                     {QStringLiteral("All files"), QStringLiteral("*.*")}};
    const QString chosen = gui::OPENDIALOG(r).trimmed();
    // A cancelled dialog, or a path that is not an existing file, leaves the picture unchanged.
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    // A file chosen in the dialog resets the rotation; a drop keeps it.
    takePictureFile(c, chosen, true);
}

bool DesignerWindow::takePictureFile(QWidget *picture, const QString &file, bool unrotated)
{
    auto *c = qobject_cast<drawing::PictureControl *>(picture);
    const int n = __GETLAYOUTBYOBJECT(c);
    if (!c || n == 0)
        return false;
    // The picture is read once for the check and the control.
    const image::ScopedLoadCache once;
    // The control's own check first: no copy is offered for a file it refuses.
    if (c->refuses(this, file))
        return false;
    // An empty name ends the call with no change and without setting LCHANGE.
    const QString name = drawing::pictureNameToStore(this, file);
    if (name.isEmpty())
        return false;
    auto &s = ALAYOUT.slot(n);
    // The stored and shown rotation are both reset to 0, keeping slot and control in step.
    if (unrotated) {
        s.descriptor.setPictureRotation(0);
        c->setROTATION(0);
    }
    // The slot text and pvWantedFile change only when setFILENAME returns a non-empty name;
    // otherwise the slot keeps its old name.
    if (!c->setFILENAME(name).isEmpty()) {
        s.text = c->FILENAME();
        c->setProperty("pvWantedFile", c->FILENAME());
    }
    // A file the control could not use still counts as a change.
    LCHANGE = true;
    repaintPicture(c);
    return true;
}

void DesignerWindow::IMAGESTRETCH()
{
    auto *c = qobject_cast<drawing::PictureControl *>(OSELEDIT.data());
    const int n = __GETLAYOUTBYOBJECT(c);
    if (!c || n == 0)
        return;
    auto &d = ALAYOUT.slot(n).descriptor;
    // This toggles the fit and writes it into column 73 as 'B' for fitted or 'S' otherwise, before
    // the control is told.
    const bool fit = !d.isFitted();
    d.setColumn(73, fit ? u'B' : u'S');
    c->setIMAGEFIT(fit);
    LCHANGE = true;
    repaintPicture(c);
}

void DesignerWindow::IMAGEROTATE()
{
    auto *c = qobject_cast<drawing::PictureControl *>(OSELEDIT.data());
    const int n = __GETLAYOUTBYOBJECT(c);
    if (!c || n == 0)
        return;
    auto &d = ALAYOUT.slot(n).descriptor;
    // The descriptor turns first, and the control copies the descriptor's value, so both agree
    // after each quarter turn.
    d.rotatePictureQuarter();
    c->setROTATION(d.pictureRotation());
    LCHANGE = true;
    repaintPicture(c);
}

namespace {

void setLayer(DesignerWindow &w, QChar layer)
{
    const int n = w.__GETLAYOUTBYOBJECT(w.OSELIMAGE);
    // Only a descriptor whose kind letter is 'I' changes layer. Column 72 becomes 'U' or 'O', and
    // the stack is rebuilt from it.
    if (n == 0 || w.ALAYOUT.slot(n).descriptor.kindLetter() != u'I')
        return;
    w.ALAYOUT.slot(n).descriptor.setColumn(72, layer);
    w.restack();
    w.LCHANGE = true;
    w.canvasWidget()->update();
}

} // namespace

void DesignerWindow::SETUNDER()
{
    setLayer(*this, u'U');
}

void DesignerWindow::SETOVER()
{
    setLayer(*this, u'O');
}

// Live texts of the kinds: what a rebuild and a save take from the control.

std::optional<QString> DesignerWindow::liveText(const QWidget *control) const
{
    // Text fields give CTEXT, rich blocks VALUE and pictures their file name. Other controls give
    // nullopt, and callers then fall back to the slot text.
    if (const auto *t = qobject_cast<const drawing::DECONTROL *>(control))
        return t->CTEXT;
    if (const auto *b = qobject_cast<const drawing::MULTIRICH *>(control))
        return b->VALUE();
    if (const auto *p = qobject_cast<const drawing::PictureControl *>(control)) {
        // A picture whose file is missing keeps the name it was loaded with.
        if (p->FILENAME().isEmpty())
            return p->property("pvWantedFile").toString();
        return p->FILENAME();
    }
    return std::nullopt;
}

void DesignerWindow::setLiveText(QWidget *control, const QString &text)
{
    if (auto *t = qobject_cast<drawing::DECONTROL *>(control)) {
        t->CTEXT = text;
        t->update();
    } else if (auto *p = qobject_cast<drawing::PictureControl *>(control)) {
        // The wanted name is stored before setFILENAME, so liveText still returns it when the file
        // cannot be used.
        p->setProperty("pvWantedFile", text);
        p->setFILENAME(text);
    } else if (auto *b = qobject_cast<drawing::MULTIRICH *>(control)) {
        const QSignalBlocker quiet(b); // loading is not an edit
        b->setVALUE(text);
    }
}

// A picture file dropped on the canvas.

QWidget *DesignerWindow::pictureSeenAt(QPoint p) const
{
    // Texts show what lies beneath them; a block with a background colour hides it.
    const std::vector<int> order = stackingOrder();
    // The search runs from the top. The first shown picture containing the point is the target,
    // while other controls are looked through.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const ControlRef &c = ALAYOUT.slot(*it).control;
        if (!c || c->isHidden() || !boxOf(c).contains(p))
            continue;
        if (isPicture(kindOf(c)))
            return c.data();
        if (const auto *b = qobject_cast<const drawing::MULTIRICH *>(c.data()); b && b->BACKGROUNDCOLOR())
            return nullptr;
    }
    return nullptr;
}

bool DesignerWindow::DROP(QPoint canvasPoint, const QStringList &files)
{
    QWidget *target = pictureSeenAt(canvasPoint);
    bool replaced = false;
    if (target) {
        // The beep sounds on reaching a picture, before the file is checked.
        gui::BEEP();
        // Only the first dropped file is used.
        const QString file = files.isEmpty() ? QString() : files.first();
        // The drop keeps the picture's place, size, fit and turn.
        replaced = !file.isEmpty() && QFileInfo(file).isFile() && takePictureFile(target, file, false);
    }
    // Pictures are disabled after every drop, undoing the enable in dragEnterEvent.
    __DISABLEIMAGES();
    return replaced;
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *e)
{
    // Pictures are enabled while a drag is over the canvas; dragLeaveEvent, DROP and every
    // paintCanvas disable them again.
    m_designer->__ENABLEIMAGES();
    // Only drags carrying URLs are accepted.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void DesignerCanvas::dragLeaveEvent(QDragLeaveEvent *)
{
    m_designer->__DISABLEIMAGES();
}

void DesignerCanvas::dropEvent(QDropEvent *e)
{
    QStringList files;
    // Only local file URLs are kept; others are silently skipped.
    for (const QUrl &url : e->mimeData()->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    // The drop point is converted to canvas coordinates, just as mouse events are.
    const QPoint at = m_designer->view().canvasFromWidget(e->position().toPoint());
    // The action is accepted only when a picture actually took the file.
    if (m_designer->DROP(at, files))
        e->acceptProposedAction();
}

} // namespace pv::designer
