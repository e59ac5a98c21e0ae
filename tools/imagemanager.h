#pragma once
// DLGIMAGES, "Select an image": the graphics manager over the picture
// folder. It lists the pictures of the chosen types, previews the selected
// one (the preview is a drag source of its file), renames, deletes and scans
// new pictures. DLGRENAME asks for a picture's new name.
#include "platform/gui/dialog.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPoint>
#include <QPushButton>
#include <QStringList>
#include <QThread>

#include <functional>

namespace pv::tools {

// Whether newName may become the new name of the picture at oldPath, in the
// same folder: not empty, no folder separators, not "." or "..", and no other
// file of that name (in any letter case) there.
bool acceptableNewName(const QString &oldPath, const QString &newName);

// The picture preview: shows its file fitted to the box; a left press and a
// move on it drag the file out to other windows.
class PicturePreview : public QWidget
{
    Q_OBJECT
public:
    explicit PicturePreview(QWidget *parent);
    // Loads the picture; an unreadable file shows nothing.
    void setFILENAME(const QString &path);
    QString FILENAME() const { return m_file; }
    bool hasPicture() const { return !m_image.isNull(); }
    // Paths a drag from here carries; set by a left press on an existing file.
    QStringList dragList() const { return m_dragList; }
    // A drag out of here is under way.
    bool isDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString m_file;
    QImage m_image;
    QPoint m_pressed;
    bool m_pressInside = false;
    bool m_dragging = false;
    QStringList m_dragList;
};

class DLGRENAME : public gui::Dialog
{
    Q_OBJECT
public:
    DLGRENAME(QWidget *owner, const QString &oldPath);

    QLineEdit *SINGLELINEEDIT1;
    QLabel *FIXEDTEXT1;
    QPushButton *PUSHBUTTON1; // "&Rename"
    QPushButton *PUSHBUTTON2; // "&Cancel"
    QString CNEWNAME;

    void BUTTONCLICK(gui::ControlEvent &event) override;

private:
    QString m_oldPath;
};

class DLGIMAGES : public gui::Dialog
{
    Q_OBJECT
public:
    // dataFolder: where "assets" lies, the working folder when empty.
    explicit DLGIMAGES(QWidget *owner = nullptr, const QString &select = {}, const QString &dataFolder = {});
    ~DLGIMAGES() override;

    QListWidget *LISTBOX1;
    QLabel *FIXEDTEXT1;
    QPushButton *PUSHBUTTON1; // "&Rename"
    QPushButton *PUSHBUTTON2; // "&Delete"
    QLabel *FIXEDTEXT2;
    QCheckBox *CHECKBOX1;     // BMP
    QCheckBox *CHECKBOX2;     // JPG
    QCheckBox *CHECKBOX3;     // PCX
    QCheckBox *CHECKBOX4;     // TIF
    QPushButton *PUSHBUTTON3; // "&Cancel"
    QPushButton *PUSHBUTTON4; // "S&can new image"
    PicturePreview *TWAINIMG;

    // The picture last put into the preview, saved by a scan, or selected
    // at the last Rename.
    QString CFILE;

    void GETFILES(const QString &name = {});
    void BUTTONCLICK(gui::ControlEvent &event) override;
    void LISTBOXSELECT(gui::ControlEvent &event) override;
    // Saves a scanned picture into the picture folder and lists it.
    void SCANSAVE(const QImage &picture);

    QString folder() const { return m_folder; }

protected:
    void showEvent(QShowEvent *event) override;

public:
    QStringList items() const;
    // 1-based, 0 when nothing is selected.
    int selectedItem() const;

    // Whether a scanner is there when the dialog opens; tests replace it.
    // Looking for scanners can take seconds, so it runs beside the dialog
    // and "S&can new image" stays off until a scanner was found.
    using ScannerCheck = std::function<bool()>;
    static ScannerCheck setScannerCheck(ScannerCheck check);
    bool scannerChecked() const { return m_scannerChecked; }

private:
    QString m_folder;
    QString m_select;
    QThread *m_scannerThread = nullptr;
    bool m_scannerChecked = false;
    QString selectedText() const;
    bool selectedExists() const;
    // Highlights item n (none when out of range); the preview follows.
    void selectItem(int n);
    void showHighlighted();
    void previewSelected();
    void rename();
    void remove();
    void scan();
};

} // namespace pv::tools
