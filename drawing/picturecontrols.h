#pragma once
// The on-canvas controls of picture objects: ACONTROL for a plain picture
// and TCONTROL for a frame image, whose key-colour pixels let the ticket
// beneath it show through. Both keep the file name of their picture, find
// a file that moved into the picture folder, fit or stretch the picture and
// turn it in steps of 90 degrees. The canvas beneath them paints the
// pictures as the print draws them; the controls are see-through, so that
// one drawing decides what the designer shows and what prints.
#include "drawing/pictures.h"
#include "platform/gui/widget.h"

#include <QImage>
#include <QString>

namespace pv::drawing {

// The picture folder of a data folder ("assets" in it); the working folder
// stands for the data folder when none is given.
QString pictureFolder(const QString &dataFolder = {});
// Where a picture file of a layout is found: the name as given, the name in
// the data folder, or its bare file name in the data folder or the picture
// folder. Empty when nowhere.
QString findPictureFile(const QString &name, const QString &dataFolder = {});

// When the user chose a file that cannot be shown as a picture, says why in
// a warning box owned by owner and returns true; false for a usable file.
bool refuseUnusablePicture(QWidget *owner, const QString &file);

// How a layout can store the name of the picture file at path: the path
// itself, or its path from the data folder when only that can be stored
// (a data folder under a home folder named in another script); empty when
// neither can.
QString storablePictureName(const QString &path, const QString &dataFolder = {});
// A file name like name that the layout file can hold: letters with accents
// the code page lacks lose them ("ż" gives "z"), other characters become "_".
QString storableFileName(const QString &name);
// When the layout file cannot hold characters of a picture file's name the
// user typed: names them in a warning box owned by owner and returns a name
// it can hold, to propose instead; empty for a name it can hold.
QString refuseUnstorablePictureName(QWidget *owner, const QString &name);
// The name a layout is to store for a picture file the user gave it. When
// the layout file cannot hold the file's path, names the characters and
// offers to copy the file into the picture folder under a name it can hold;
// empty when the user declines or the copy fails.
QString pictureNameToStore(QWidget *owner, const QString &file);

class PictureControl : public gui::EventWidget, public ZoomSource
{
    Q_OBJECT
public:
    PictureControl(QWidget *owner, int id);

    int controlId() const { return m_id; }
    QString FILENAME() const { return m_file; }
    // Loads the named picture (with the picture-folder fallback); returns the
    // name stored, empty when the file was found nowhere (nothing changes).
    virtual QString setFILENAME(const QString &name) = 0;
    // When the control cannot use the file as its picture: says why, as its
    // kind does (in a box owned by owner where it has one), and returns true.
    virtual bool refuses(QWidget *owner, const QString &file) const = 0;
    bool IMAGEFIT() const { return m_fit; }
    void setIMAGEFIT(bool fit);
    // Degrees the shown picture is turned by, clockwise.
    int rotation() const { return m_rotation; }
    void setROTATION(int degrees);
    // The picture as loaded, unturned; null without one.
    const QImage &image() const { return m_image; }
    int IMAGEWIDTH() const { return m_image.width(); }
    int IMAGEHEIGHT() const { return m_image.height(); }

    QSize zoomControlSize() const override { return size(); }
    QSize zoomImageSize() const override { return m_image.size(); }

protected:
    void accept(const QString &file, QImage image);
    // The name setFILENAME keeps for name, found where findPictureFile looked.
    static QString nameToKeep(const QString &name, const QString &found);

private:
    int m_id;
    QString m_file;
    QImage m_image;
    bool m_fit = false;
    int m_rotation = 0;
};

class ACONTROL : public PictureControl
{
    Q_OBJECT
public:
    ACONTROL(QWidget *owner, int id);
    // A file that is there but cannot be read still becomes the name; the
    // control then shows no picture.
    QString setFILENAME(const QString &name) override;
    bool refuses(QWidget *owner, const QString &file) const override;
    // Turns the picture it holds a further number of degrees.
    void ROTATEDEG(int degrees) { setROTATION((rotation() + degrees) % 360); }

protected:
    void EXPOSE(gui::ExposeEvent &e) override;
};

class TCONTROL : public PictureControl
{
    Q_OBJECT
public:
    TCONTROL(QWidget *owner, int id);
    // A file that cannot be used as a frame image is refused with a message;
    // the control keeps its picture and name.
    QString setFILENAME(const QString &name) override;
    // Its box has no owner.
    bool refuses(QWidget *owner, const QString &file) const override;
};

} // namespace pv::drawing
