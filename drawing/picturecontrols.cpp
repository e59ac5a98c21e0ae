#include "drawing/picturecontrols.h"

#include "platform/gui/drawcontext.h"
#include "platform/gui/msgbox.h"
#include "platform/image/picture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>

namespace pv::drawing {

QString pictureFolder(const QString &dataFolder)
{
    return QDir(dataFolder.isEmpty() ? QDir::currentPath() : dataFolder).filePath(QStringLiteral("assets"));
}

QString findPictureFile(const QString &name, const QString &dataFolder)
{
    const QString file = name.trimmed();
    if (file.isEmpty())
        return {};
    if (QFileInfo(file).isFile())
        return file;
    const QDir data(dataFolder.isEmpty() ? QDir::currentPath() : dataFolder);
    // Layouts made elsewhere hold Windows paths; only the bare name can match here.
    const QString bare = QFileInfo(QString(file).replace(u'\\', u'/')).fileName();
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

PictureControl::PictureControl(QWidget *owner, int id) : gui::EventWidget(owner), m_id(id)
{
    setObjectName(QStringLiteral("FIELD%1").arg(id));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Dropped files go on to the designer's canvas, which decides.
}

void PictureControl::setIMAGEFIT(bool fit)
{
    m_fit = fit;
    update();
}

void PictureControl::setROTATION(int degrees)
{
    m_rotation = ((degrees % 360) + 360) % 360;
    m_shown = QImage();
    update();
}

void PictureControl::accept(const QString &file, QImage image)
{
    m_file = file;
    m_image = std::move(image);
    m_shown = QImage();
    update();
}

const QImage &PictureControl::shown() const
{
    if (m_shown.isNull() && !m_image.isNull())
        m_shown = m_rotation ? image::rotated(m_image, m_rotation) : m_image;
    return m_shown;
}

QRect PictureControl::pictureRect() const
{
    const QImage &p = shown();
    if (!m_fit || p.isNull())
        return rect();
    // Fitted pictures are only ever shrunk, and sit at the top-left corner.
    const double rW = p.width() > width() ? double(width()) / p.width() : 1.0;
    const double rH = p.height() > height() ? double(height()) / p.height() : 1.0;
    const double s = std::min(rW, rH);
    return QRect(0, 0, int(p.width() * s), int(p.height() * s));
}

ACONTROL::ACONTROL(QWidget *owner, int id) : PictureControl(owner, id) {}

QString ACONTROL::setFILENAME(const QString &name)
{
    const QString found = findPictureFile(name);
    if (found.isEmpty())
        return {};
    const QString stored = QFileInfo(name.trimmed()).isFile() ? name : found;
    accept(stored, image::load(found));
    return stored;
}

void ACONTROL::EXPOSE(gui::ExposeEvent &e)
{
    QPainter *p = e.dc.painter();
    p->fillRect(rect(), Qt::white);
    if (!shown().isNull())
        p->drawImage(pictureRect(), shown());
    p->setPen(Qt::gray);
    p->drawRect(rect().adjusted(0, 0, -1, -1));
}

TCONTROL::TCONTROL(QWidget *owner, int id) : PictureControl(owner, id) {}

QString TCONTROL::setFILENAME(const QString &name)
{
    const QString found = findPictureFile(name);
    if (found.isEmpty())
        return {};
    QImage picture = image::load(found);
    if (picture.isNull()) {
        gui::WARNINGBOX(nullptr, QStringLiteral("Invalid image file"),
                        QStringLiteral("File chosen is invalid for use as frame image."));
        return {};
    }
    const QString stored = QFileInfo(name.trimmed()).isFile() ? name : found;
    accept(stored, std::move(picture));
    return stored;
}

void TCONTROL::EXPOSE(gui::ExposeEvent &e)
{
    QPainter *p = e.dc.painter();
    p->fillRect(rect(), Qt::white);
    if (m_composition && placeInComposition) {
        const QImage beneath = m_composition(*this);
        if (!beneath.isNull())
            p->drawImage(rect(), beneath, placeInComposition(*this));
    }
    if (!shown().isNull())
        p->drawImage(pictureRect(), image::keyTransparent(shown()));
}

} // namespace pv::drawing
