/*
 * Lists the picture files of the ticked types in the picture folder, previews the highlighted one
 * and renames, deletes or scans pictures there. Every change to the folder goes back through
 * GETFILES, which rebuilds the sorted list with its signals blocked, and then selectItem
 * highlights one row and loads it into the PicturePreview. DLGRENAME asks for a new name and
 * reports success as result 1. The constructor starts a thread that looks for a scanner, and the
 * destructor waits for it. The thread's answer is queued back to the application's thread and only
 * enables the scan button.
 */
#include "tools/imagemanager.h"

#include "drawing/picturecontrols.h"
#include "fields/scanning.h"
#include "platform/dbf/filespec.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/system.h"
#include "platform/image/picture.h"
#include "platform/scan/scanner.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QUrl>

#include <utility>

namespace pv::tools {

namespace {

// A function-local static, so one check is shared by every dialog. setScannerCheck swaps it. The
// constructor copies it before its thread starts, so a swap made later does not reach a search
// already running.
DLGIMAGES::ScannerCheck &scannerCheck()
{
    static DLGIMAGES::ScannerCheck check = [] { return scan::available(); };
    return check;
}

void questionBeep() { gui::BEEP(); }

// Pictures are found whatever their letter case, so they are listed so too.
class PictureItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    // Case-insensitive order, with ties broken case-sensitively so the order is fixed. "A.bmp"
    // sorts before "b.jpg". "A.bmp" and "a.bmp" tie ignoring case, and then "A.bmp" comes first
    // because 'A' has the lower code.
    bool operator<(const QListWidgetItem &other) const override
    {
        const int c = text().compare(other.text(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text() < other.text();
    }
};

} // namespace

bool acceptableNewName(const QString &oldPath, const QString &newName)
{
    // Names that would leave the folder or name the folder itself are refused before the file
    // system is asked.
    if (newName.isEmpty() || newName == QLatin1String(".") || newName == QLatin1String("..")
        || newName.contains(QLatin1Char('/')) || newName.contains(QLatin1Char('\\')) || newName.contains(QChar(0)))
        return false;
    const QFileInfo old(oldPath);
    const QString target = old.dir().filePath(newName);
    // An exact match, the old file included, is refused, so renaming a picture to its own name
    // fails.
    if (QFileInfo::exists(target))
        return false;
    // The program finds files whatever their letter case, so a name that
    // differs only in case from another picture's would stand for both.
    const QString existing = dbf::resolvePath(target);
    // Accepted when the resolved path is the target itself, meaning no case variant exists, or
    // when it is the old file, which is a change of letter case only. Renaming "logo.bmp" to
    // "LOGO.bmp" resolves to logo.bmp and passes. Renaming "a.bmp" to "B.bmp" while "b.bmp" exists
    // resolves to b.bmp and fails.
    return existing == target || QFileInfo(existing).canonicalFilePath() == old.canonicalFilePath();
}

// ---- The preview

PicturePreview::PicturePreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TWAINIMG"));
    setAutoFillBackground(true);
}

void PicturePreview::setFILENAME(const QString &path)
{
    m_file = path;
    // Reloaded on every call. A file that cannot be read leaves m_image null, and the paint then
    // draws only the frame.
    m_image = image::load(path);
    update();
}

void PicturePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // Inset by one pixel so the right and bottom edges of the frame fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_image.isNull())
        return;
    const QRect box = rect().adjusted(2, 2, -2, -2);
    // A 300x200 picture in a 150x150 box scales to 150x100. A 40x30 picture stays 40x30. Either
    // way it is centred in the box.
    QSize size = m_image.size();
    // Small pictures keep their size; larger ones shrink to fit.
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(box.center());
    // Transparent parts show the paper they print on.
    p.fillRect(target, Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

void PicturePreview::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->position().toPoint();
    m_pressInside = rect().contains(m_pressed);
    // Only a left press inside the widget, on a file that still exists, arms a drag with that
    // file.
    if (event->button() == Qt::LeftButton && m_pressInside && !m_file.isEmpty() && QFileInfo::exists(m_file))
        m_dragList = QStringList{m_file};
    QWidget::mousePressEvent(event);
}

void PicturePreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragList.isEmpty() || !m_pressInside)
        return;
    // The drag starts only after the pointer has moved the platform's drag distance, measured as a
    // Manhattan length from the press point.
    if ((event->position().toPoint() - m_pressed).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressInside = false; // one drag per press
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &f : std::as_const(m_dragList))
        urls << QUrl::fromLocalFile(f);
    mime->setUrls(urls);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    if (!m_image.isNull())
        drag->setPixmap(QPixmap::fromImage(m_image.scaled(64, 64, Qt::KeepAspectRatio)));
    // exec runs its own event loop until the drop, and the preview may be destroyed meanwhile. The
    // guard keeps the flag from being written into a deleted widget.
    const QPointer<PicturePreview> self(this);
    m_dragging = true;
    drag->exec(Qt::CopyAction);
    if (self)
        m_dragging = false;
}

// ---- Rename

DLGRENAME::DLGRENAME(QWidget *owner, const QString &oldPath) : gui::Dialog(owner, /*modal=*/true), m_oldPath(oldPath)
{
    setObjectName(QStringLiteral("DlgRename"));
    setWindowTitle(QStringLiteral("Rename file"));
    setFixedSize(gui::dialogUnits(0, 0, 263, 55).size());
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1", QStringLiteral("New name"), gui::dialogUnits(8, 14, 46, 13));
    // The edit starts with the old file name only, without its folder.
    SINGLELINEEDIT1 = gui::makeControl<QLineEdit>(this, "SINGLELINEEDIT1", QFileInfo(oldPath).fileName(),
                                                  gui::dialogUnits(56, 12, 191, 12));
    FIXEDTEXT1->setBuddy(SINGLELINEEDIT1);
    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Rename"), gui::dialogUnits(58, 35, 53, 13));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Cancel"), gui::dialogUnits(151, 35, 53, 13));
    // Enter presses Rename. Cancel never becomes the default button.
    PUSHBUTTON1->setDefault(true);
    PUSHBUTTON2->setAutoDefault(false);
    wireControls();
}

void DLGRENAME::BUTTONCLICK(gui::ControlEvent &event)
{
    // Upper-cased, so the event name matches whatever its letter case.
    const QString name = event.NAME().toUpper();
    if (name == QLatin1String("PUSHBUTTON2")) {
        ENDDIALOG(0);
        return;
    }
    if (name != QLatin1String("PUSHBUTTON1"))
        return;
    CNEWNAME = SINGLELINEEDIT1->text().trimmed();
    // As a scan is saved: a name the layouts cannot keep is asked again.
    if (const QString instead = drawing::refuseUnstorablePictureName(this, CNEWNAME); !instead.isEmpty()) {
        SINGLELINEEDIT1->setText(instead);
        SINGLELINEEDIT1->setFocus();
        SINGLELINEEDIT1->selectAll();
        return;
    }
    const QString target = QFileInfo(m_oldPath).dir().filePath(CNEWNAME);
    // The name is checked before QFile::rename is attempted. Only a completed rename ends the
    // dialog with 1, which DLGIMAGES::rename tests.
    if (acceptableNewName(m_oldPath, CNEWNAME) && QFile::rename(m_oldPath, target)) {
        ENDDIALOG(1);
        return;
    }
    // The dialog stays open with the typed name, so it can be corrected.
    gui::WARNINGBOX(this, QStringLiteral("Error renaming file"), QStringLiteral("Invalid or duplicate file name."));
}

// ---- The graphics manager

DLGIMAGES::ScannerCheck DLGIMAGES::setScannerCheck(ScannerCheck check)
{
    // Returns the previous check so that a caller can put it back.
    return std::exchange(scannerCheck(), std::move(check));
}

DLGIMAGES::DLGIMAGES(QWidget *owner, const QString &select, const QString &dataFolder)
    : gui::Dialog(owner, /*modal=*/true), m_folder(drawing::pictureFolder(dataFolder)), m_select(select)
{
    setObjectName(QStringLiteral("DlgImages"));
    setWindowTitle(QStringLiteral("Select an image"));
    // Its pictures are dragged onto the designers, which must take the drop.
    setBlocksOtherWindows(false);
    setFixedSize(gui::dialogUnits(0, 0, 279, 234).size());
    using gui::dialogUnits;
    using gui::makeControl;
    TWAINIMG = new PicturePreview(this);
    TWAINIMG->setGeometry(dialogUnits(12, 9, 118, 134));
    FIXEDTEXT1 = makeControl<QLabel>(this, "FIXEDTEXT1", QStringLiteral("Image selection list"), dialogUnits(144, 2, 100, 12));
    LISTBOX1 = new QListWidget(this);
    LISTBOX1->setObjectName(QStringLiteral("LISTBOX1"));
    LISTBOX1->setGeometry(dialogUnits(143, 14, 132, 212));
    LISTBOX1->setSortingEnabled(true);
    LISTBOX1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FIXEDTEXT2 = makeControl<QLabel>(this, "FIXEDTEXT2", QStringLiteral("List files of type:"), dialogUnits(6, 155, 100, 13));
    CHECKBOX1 = makeControl<QCheckBox>(this, "CHECKBOX1", QStringLiteral("BMP"), dialogUnits(7, 170, 32, 11));
    CHECKBOX2 = makeControl<QCheckBox>(this, "CHECKBOX2", QStringLiteral("JPG"), dialogUnits(40, 170, 32, 11));
    CHECKBOX3 = makeControl<QCheckBox>(this, "CHECKBOX3", QStringLiteral("PCX"), dialogUnits(74, 170, 32, 11));
    CHECKBOX4 = makeControl<QCheckBox>(this, "CHECKBOX4", QStringLiteral("TIF"), dialogUnits(107, 170, 30, 11));
    PUSHBUTTON1 = makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Rename"), dialogUnits(4, 190, 42, 14));
    PUSHBUTTON2 = makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Delete"), dialogUnits(50, 190, 42, 14));
    PUSHBUTTON3 = makeControl<QPushButton>(this, "PUSHBUTTON3", QStringLiteral("&Cancel"), dialogUnits(96, 190, 42, 14));
    PUSHBUTTON4 = makeControl<QPushButton>(this, "PUSHBUTTON4", QStringLiteral("S&can new image"), dialogUnits(24, 212, 94, 14));
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3, PUSHBUTTON4})
        b->setAutoDefault(false);
    setTabOrder(LISTBOX1, PUSHBUTTON1);
    setTabOrder(PUSHBUTTON1, PUSHBUTTON2);
    setTabOrder(PUSHBUTTON2, CHECKBOX1);
    setTabOrder(CHECKBOX1, CHECKBOX2);
    setTabOrder(CHECKBOX2, CHECKBOX3);
    setTabOrder(CHECKBOX3, CHECKBOX4);
    setTabOrder(CHECKBOX4, PUSHBUTTON3);
    setTabOrder(PUSHBUTTON3, PUSHBUTTON4);

    // All four types are ticked before the first listing. GETFILES then highlights m_select if it
    // is present, and previewSelected sets CFILE from it.
    for (QCheckBox *c : {CHECKBOX1, CHECKBOX2, CHECKBOX3, CHECKBOX4})
        c->setChecked(true);
    GETFILES(m_select);
    previewSelected();
    // Without a scanner the button stays off for the dialog's life.
    PUSHBUTTON4->setEnabled(false);
    QPointer<DLGIMAGES> self(this);
    const ScannerCheck check = scannerCheck();
    // The check is captured by value. The result is posted to qApp with a queued call, so the
    // button is only touched on the application's thread, and the QPointer skips it if the dialog
    // is already gone.
    m_scannerThread = QThread::create([self, check] {
        const bool found = check();
        QMetaObject::invokeMethod(qApp, [self, found] {
            if (!self)
                return;
            self->m_scannerChecked = true;
            self->PUSHBUTTON4->setEnabled(found);
        }, Qt::QueuedConnection);
    });
    m_scannerThread->start();
    wireControls();
}

DLGIMAGES::~DLGIMAGES()
{
    if (m_scannerThread) {
        // Closing the dialog waits until the scanner search returns.
        m_scannerThread->wait();
        delete m_scannerThread;
    }
}

QStringList DLGIMAGES::items() const
{
    QStringList out;
    for (int i = 0; i < LISTBOX1->count(); ++i)
        out << LISTBOX1->item(i)->text();
    return out;
}

// currentRow is -1 with no selection, which makes the result 0.
int DLGIMAGES::selectedItem() const { return LISTBOX1->currentRow() + 1; }

QString DLGIMAGES::selectedText() const
{
    const QListWidgetItem *item = LISTBOX1->currentItem();
    return item ? item->text().trimmed() : QString();
}

bool DLGIMAGES::selectedExists() const
{
    const QString name = selectedText();
    return !name.isEmpty() && QFileInfo::exists(QDir(m_folder).filePath(name));
}

void DLGIMAGES::selectItem(int n)
{
    {
        // The list's own selection signals are held back while the row changes, and
        // showHighlighted updates the preview directly instead.
        const QSignalBlocker block(LISTBOX1);
        if (n >= 1 && n <= LISTBOX1->count())
            LISTBOX1->setCurrentRow(n - 1);
        else
            LISTBOX1->setCurrentRow(-1);
    }
    showHighlighted();
}

void DLGIMAGES::showHighlighted()
{
    // Loaded anew each time: the file may have changed since it was shown.
    const QString name = selectedText();
    // An empty name gives an empty path, which clears the preview. Unlike previewSelected, CFILE
    // is left as it is.
    TWAINIMG->setFILENAME(name.isEmpty() ? QString() : QDir(m_folder).filePath(name));
}

void DLGIMAGES::showEvent(QShowEvent *event)
{
    // Pictures come and go while the manager is closed (copied in, renamed
    // or scanned elsewhere): each opening lists the folder as it is now.
    if (!event->spontaneous())
        GETFILES(selectedText());
    gui::Dialog::showEvent(event);
}

void DLGIMAGES::previewSelected()
{
    // When the highlighted file has gone, both the preview and CFILE keep their earlier values.
    if (!selectedExists())
        return;
    CFILE = selectedText();
    TWAINIMG->setFILENAME(QDir(m_folder).filePath(CFILE));
}

void DLGIMAGES::GETFILES(const QString &name)
{
    QSignalBlocker block(LISTBOX1);
    LISTBOX1->clear();
    // The patterns are lower case, and QDir name filters match regardless of case unless told
    // otherwise.
    const std::pair<QCheckBox *, const char *> types[] = {
        {CHECKBOX1, "*.bmp"}, {CHECKBOX2, "*.jpg"}, {CHECKBOX3, "*.pcx"}, {CHECKBOX4, "*.tif"}};
    const QDir dir(m_folder);
    for (const auto &[box, pattern] : types) {
        if (!box->isChecked())
            continue;
        // Letter case does not count, as it does not on the other system.
        for (const QString &f : dir.entryList({QString::fromLatin1(pattern)}, QDir::Files | QDir::Hidden))
            LISTBOX1->addItem(new PictureItem(f));
    }
    // The first row whose text matches name regardless of case is highlighted. "Logo.JPG" finds
    // "logo.jpg". Without a match, or with an empty name, row 1 is chosen, and row 1 of an empty
    // list selects nothing.
    int select = 1;
    const QString wanted = name.trimmed();
    for (int i = 0; i < LISTBOX1->count() && !wanted.isEmpty(); ++i) {
        if (LISTBOX1->item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0) {
            select = i + 1;
            break;
        }
    }
    block.unblock();
    selectItem(select);
}

void DLGIMAGES::LISTBOXSELECT(gui::ControlEvent &event)
{
    // Only the picture list's selection is handled here.
    if (event.NAME() != QLatin1String("LISTBOX1"))
        return;
    previewSelected();
    // The user chose it: an empty preview says why.
    if (selectedExists())
        drawing::refuseUnusablePicture(this, QDir(m_folder).filePath(selectedText()));
}

void DLGIMAGES::BUTTONCLICK(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    // Ticking or unticking any type relists with no name, so the first picture becomes the
    // highlighted one.
    if (name.startsWith(QLatin1String("CHECKBOX")))
        GETFILES();
    else if (name == QLatin1String("PUSHBUTTON1"))
        rename();
    else if (name == QLatin1String("PUSHBUTTON2"))
        remove();
    else if (name == QLatin1String("PUSHBUTTON3"))
        ENDDIALOG(0);
    else if (name == QLatin1String("PUSHBUTTON4"))
        scan();
}

void DLGIMAGES::rename()
{
    // The rename needs the current picture (CFILE) to still exist and a highlighted row. Otherwise
    // it only beeps. The file renamed is the highlighted one.
    if (!CFILE.isEmpty() && QFileInfo::exists(QDir(m_folder).filePath(CFILE)) && LISTBOX1->currentItem()) {
        int select = selectedItem();
        DLGRENAME dialog(this, QDir(m_folder).filePath(selectedText()));
        dialog.SHOW();
        if (dialog.RESULT() == 1) {
            GETFILES();
            // After a rename the new name is looked for regardless of case, and the last match
            // wins. When no row matches, row 1 is used. After Cancel the same row number is
            // highlighted again.
            select = 0;
            for (int i = 0; i < LISTBOX1->count(); ++i)
                if (LISTBOX1->item(i)->text().compare(dialog.CNEWNAME, Qt::CaseInsensitive) == 0)
                    select = i + 1;
        }
        selectItem(select >= 1 && select <= LISTBOX1->count() ? select : 1);
        if (selectedExists())
            TWAINIMG->setFILENAME(QDir(m_folder).filePath(selectedText()));
    } else {
        questionBeep();
    }
    // CFILE follows the highlight, whatever the outcome.
    CFILE = selectedText();
}

void DLGIMAGES::remove()
{
    if (!selectedExists())
        return;
    const int count = LISTBOX1->count();
    // The row to show afterwards is worked out before deleting. With 5 rows, deleting row 5 moves
    // to row 4. Deleting row 2 stays at row 2, which is then the former row 3. Deleting a lone row
    // gives 0, which leaves the empty list without a selection.
    const int next = selectedItem() == count ? count - 1 : selectedItem();
    const gui::Reply reply = gui::TEXTBOX(this, QStringLiteral("Delete selected image file?"),
                                          QStringLiteral("The selected image file will be permanently deleted."),
                                          gui::Buttons::OkCancel, gui::Icon::Question);
    if (reply == gui::Reply::Ok)
        QFile::remove(QDir(m_folder).filePath(selectedText()));
    // The list is rebuilt even after Cancel, and selectItem(next) restores the same row.
    GETFILES();
    if (next >= 1 && next <= LISTBOX1->count())
        selectItem(next);
    if (selectedExists())
        TWAINIMG->setFILENAME(QDir(m_folder).filePath(selectedText()));
}

void DLGIMAGES::scan()
{
    const QImage picture = fields::scanPicture(this);
    // A null image, from a cancelled or failed scan, saves nothing.
    if (!picture.isNull())
        SCANSAVE(picture);
}

void DLGIMAGES::SCANSAVE(const QImage &picture)
{
    const QString saved = fields::SCANSAVE(this, picture, m_folder);
    // When the save returns a name, it becomes CFILE and is highlighted in the new listing.
    // Otherwise the previous CFILE stays highlighted.
    if (!saved.isEmpty())
        CFILE = saved;
    GETFILES(CFILE);
}

} // namespace pv::tools
