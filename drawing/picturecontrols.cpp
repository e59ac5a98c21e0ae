/*
 * Finds, checks and names picture files for layout objects, and holds the two picture controls
 * that load them. findPictureFile looks for a layout's picture name in several places.
 * storablePictureName and storableFileName turn a path into one the layout file can hold, and
 * pictureNameToStore offers to copy the picture into the picture folder when the path cannot be
 * stored. PictureControl keeps the stored name, the loaded image, the fit flag and the rotation.
 * Each subclass finds the file, picks the name to keep through nameToKeep and passes both to
 * accept, which repaints. ACONTROL takes any file it finds, while TCONTROL refuses one that does
 * not load as an image.
 */
#include "drawing/picturecontrols.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/gui/drawcontext.h"
#include "platform/gui/msgbox.h"
#include "platform/image/picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPainter>

namespace pv::drawing {

QString pictureFolder(const QString &dataFolder)
{
    // The empty data folder falls back to the working folder here, in findPictureFile and in
    // storablePictureName, so all three agree on one folder when no folder is given.
    return QDir(dataFolder.isEmpty() ? QDir::currentPath() : dataFolder).filePath(QStringLiteral("assets"));
}

QString findPictureFile(const QString &name, const QString &dataFolder)
{
    const QString file = name.trimmed();
    if (file.isEmpty())
        return {};
    // A name that already points at a file, relative to the working folder or absolute, wins
    // before any folder is searched.
    if (QFileInfo(file).isFile())
        return file;
    const QDir data(dataFolder.isEmpty() ? QDir::currentPath() : dataFolder);
    // Layouts made elsewhere hold Windows paths; only the bare name can match here.
    const QString bare = QFileInfo(QString(file).replace(u'\\', u'/')).fileName();
    // Tried in order, first match wins: the name joined to the data folder, its bare name there,
    // then its bare name in the picture folder; for "C:\art\logo.bmp" the last two look for
    // "logo.bmp".
    for (const QString &candidate : {data.filePath(file), data.filePath(bare),
                                     QDir(pictureFolder(dataFolder)).filePath(bare)}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

bool refuseUnusablePicture(QWidget *owner, const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    QString why;
    // Every outcome other than None falls through to the warning box below, so the function
    // returns true for any unreadable kind.
    switch (image::whyUnreadable(file)) {
    case image::Unreadable::None:
        return false;
    case image::Unreadable::Missing:
        why = QStringLiteral("The file \"%1\" cannot be found.").arg(name);
        break;
    case image::Unreadable::NotAPicture:
        why = QStringLiteral("The file \"%1\" is not a picture that can be shown.").arg(name);
        break;
    case image::Unreadable::Damaged:
        why = QStringLiteral("The picture \"%1\" is damaged and cannot be shown.").arg(name);
        break;
    case image::Unreadable::TooLarge:
        // The limits come from the image module, so the message always matches what whyUnreadable
        // enforces.
        why = QStringLiteral("The picture \"%1\" is too large to be shown: at most %2 pixels on a side "
                             "and %3 million pixels in all.")
                  .arg(name)
                  .arg(QLocale::c().toString(qulonglong(image::MaxSide)))
                  .arg(image::MaxPixels / 1000000);
        break;
    }
    gui::WARNINGBOX(owner, QStringLiteral("Image not shown"), why);
    return true;
}

QString storablePictureName(const QString &path, const QString &dataFolder)
{
    // A path with no unstorable characters is kept exactly as given, even when it lies outside the
    // data folder.
    if (dbf::unstorable(path).isEmpty())
        return path;
    // canonicalFilePath resolves links and is empty for a path that does not exist, which the next
    // test turns into an empty result.
    const QString data = QFileInfo(dataFolder.isEmpty() ? QDir::currentPath() : dataFolder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (data.isEmpty() || file.isEmpty())
        return {};
    const QString relative = QDir(data).relativeFilePath(file);
    // A relative path that climbs out of the data folder, stays absolute (another drive) or still
    // has unstorable characters cannot be used, so the caller gets empty.
    if (relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative) || !dbf::unstorable(relative).isEmpty())
        return {};
    return relative;
}

QString storableFileName(const QString &name)
{
    // Letters that have no accent to drop.
    static const QHash<char32_t, QString> plain = {
        {U'Ł', QStringLiteral("L")}, {U'ł', QStringLiteral("l")}, {U'Đ', QStringLiteral("D")},
        {U'đ', QStringLiteral("d")}, {U'ı', QStringLiteral("i")}, {U'Ħ', QStringLiteral("H")},
        {U'ħ', QStringLiteral("h")}, {U'Ŧ', QStringLiteral("T")}, {U'ŧ', QStringLiteral("t")},
    };
    QString out;
    // Works on whole code points so that a character outside the basic plane is replaced once, not
    // as two halves.
    for (const char32_t u : name.toUcs4()) {
        const QString c = QString::fromUcs4(&u, 1);
        // NUL and "/" are always replaced, so the result stays one file name even when the code
        // page could hold them.
        if (u != 0 && u != U'/' && dbf::unstorable(c).isEmpty()) {
            out += c;
            continue;
        }
        QString kept = plain.value(u);
        // Compatibility decomposition splits an accented letter into its base letter and marks;
        // "ż" gives "z" plus a combining dot, and only the storable non-mark parts are kept.
        if (kept.isEmpty())
            for (const QChar d : c.normalized(QString::NormalizationForm_KD))
                if (!d.isMark() && d != u'/' && d.unicode() != 0 && dbf::unstorable(QString(d)).isEmpty())
                    kept += d;
        // A character with no storable part becomes a single "_", so the name keeps one character
        // for each one replaced.
        out += kept.isEmpty() ? QStringLiteral("_") : kept;
    }
    return out;
}

QString refuseUnstorablePictureName(QWidget *owner, const QString &name)
{
    // A layout would keep the name with "?" in it and lose the picture.
    const QString bad = dbf::unstorableNamed(name);
    if (bad.isEmpty())
        return {};
    gui::WARNINGBOX(owner, QStringLiteral("Name cannot be stored"),
                    QStringLiteral("The layout file cannot hold these characters of the picture's name: %1.\n"
                                   "Please choose a name without them.")
                        .arg(bad));
    // The proposed name only suggests a replacement; nothing is renamed here.
    return storableFileName(name);
}

namespace {

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // Files of different sizes are unequal without being read; after that the two are compared in
    // matching 64 KiB chunks.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    return true;
}

// Where the copy of file goes in folder under name: a free name, or a file
// there that already holds the same picture.
QString copyTarget(const QDir &folder, const QString &file, const QString &name)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.suffix().isEmpty() ? name : info.completeBaseName();
    QString target = folder.filePath(name);
    // A name that is taken by a different file gets a number before its suffix: "logo.png", then
    // "logo 2.png", "logo 3.png", until the name is free or holds the same bytes.
    for (int n = 2; QFileInfo::exists(target) && !sameBytes(target, file); ++n)
        target = folder.filePath(QStringLiteral("%1 %2%3").arg(stem).arg(n).arg(suffix));
    return target;
}

} // namespace

QString pictureNameToStore(QWidget *owner, const QString &file)
{
    // The common case: the path, or its path from the data folder, can already be stored, and no
    // question is asked.
    if (const QString name = storablePictureName(file); !name.isEmpty())
        return name;
    const QString path = QFileInfo(file).absoluteFilePath();
    const QDir folder(pictureFolder());
    // The target's name is made storable before copyTarget numbers it, so the proposed name in the
    // question is the one that will be used.
    const QString target = copyTarget(folder, file, storableFileName(QFileInfo(file).fileName()));
    const gui::Reply reply = gui::TEXTBOX(
        owner, QStringLiteral("Picture name cannot be stored"),
        QStringLiteral("The layout file cannot hold these characters of the picture's name or folder: %1.\n\n"
                       "\"%2\"\n\nCopy the picture into the picture folder as \"%3\", so that the layout can use it?")
            .arg(dbf::unstorableNamed(path), path, QFileInfo(target).fileName()),
        gui::Buttons::YesNo, gui::Icon::Question);
    if (reply != gui::Reply::Yes)
        return {};
    // When copyTarget found a file with the same bytes, that file is reused and no copy is made.
    if (!QFileInfo::exists(target)) {
        QFile in(file);
        const bool read = in.open(QIODevice::ReadOnly);
        const QByteArray bytes = read ? in.readAll() : QByteArray();
        // A read error, a picture folder that cannot be created or a failed write all end in the
        // same warning, with the file layer's reason added.
        if (!read || in.error() != QFileDevice::NoError || !folder.mkpath(QStringLiteral("."))
            || !dbf::io::replaceFile(target, bytes, 0644)) {
            gui::WARNINGBOX(owner, QStringLiteral("Picture not copied"),
                            QStringLiteral("The picture could not be copied into the picture folder%1.")
                                .arg(dbf::io::reason()));
            return {};
        }
    }
    // The copy lies inside the data folder, so its path from there can be stored.
    return storablePictureName(target);
}

PictureControl::PictureControl(QWidget *owner, int id) : gui::EventWidget(owner), m_id(id)
{
    setObjectName(QStringLiteral("FIELD%1").arg(id));
    // Dropped files go on to the designer's canvas, which decides.
}

QString PictureControl::nameToKeep(const QString &name, const QString &found)
{
    // Keeps the user's spelling when it names a file directly; only a file found through a folder
    // fallback is respelled.
    if (QFileInfo(name.trimmed()).isFile())
        return name;
    // Found by the program in the data folder: spelled so that a layout can
    // store it.
    const QString storable = storablePictureName(found);
    return storable.isEmpty() ? found : storable;
}

void PictureControl::setIMAGEFIT(bool fit)
{
    m_fit = fit;
    update();
}

void PictureControl::setROTATION(int degrees)
{
    // Brings any whole number into 0 to 359: -90 gives (-90 + 360) % 360 = 270, and 450 gives 90.
    m_rotation = ((degrees % 360) + 360) % 360;
    update();
}

void PictureControl::accept(const QString &file, QImage image)
{
    // The name and image are replaced together, so FILENAME always matches the picture held.
    m_file = file;
    m_image = std::move(image);
    update();
}

ACONTROL::ACONTROL(QWidget *owner, int id) : PictureControl(owner, id) {}

QString ACONTROL::setFILENAME(const QString &name)
{
    const QString found = findPictureFile(name);
    if (found.isEmpty())
        return {};
    const QString stored = nameToKeep(name, found);
    // image::load may give a null image; the name is still kept and the control shows no picture.
    accept(stored, image::load(found));
    return stored;
}

bool ACONTROL::refuses(QWidget *owner, const QString &file) const
{
    return refuseUnusablePicture(owner, file);
}

void ACONTROL::EXPOSE(gui::ExposeEvent &e)
{
    // The picture itself is the canvas's; the control marks its box.
    QPainter *p = e.dc.painter();
    // The rectangle is shrunk by one pixel on the right and bottom so that its outline lies inside
    // the widget.
    p->setPen(Qt::gray);
    p->drawRect(rect().adjusted(0, 0, -1, -1));
}

TCONTROL::TCONTROL(QWidget *owner, int id) : PictureControl(owner, id) {}

namespace {
void refuseFrameFile()
{
    gui::WARNINGBOX(nullptr, QStringLiteral("Invalid image file"),
                    QStringLiteral("File chosen is invalid for use as frame image."));
}
} // namespace

bool TCONTROL::refuses(QWidget *, const QString &file) const
{
    // The owner is ignored; the frame warning always appears without one.
    if (!image::load(file).isNull())
        return false;
    refuseFrameFile();
    return true;
}

QString TCONTROL::setFILENAME(const QString &name)
{
    const QString found = findPictureFile(name);
    if (found.isEmpty())
        return {};
    QImage picture = image::load(found);
    // An unreadable file leaves the previous name and image in place, unlike ACONTROL.
    if (picture.isNull()) {
        refuseFrameFile();
        return {};
    }
    const QString stored = nameToKeep(name, found);
    accept(stored, std::move(picture));
    return stored;
}

} // namespace pv::drawing
