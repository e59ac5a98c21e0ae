/*
 * Scans a picture and saves it into the picture folder as a BMP file. scanPicture lists the
 * devices under a busy cursor, asks the user to pick one when there are several, and acquires from
 * it, reporting any failure through showScanError. SCANSAVE repeats the save dialog until it has a
 * name the layout file can store, then creates the folder, asks before replacing an existing file
 * and writes the image as DIB data.
 */
#include "fields/scanning.h"

#include "drawing/picturecontrols.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/system.h"
#include "platform/image/dib.h"
#include "platform/scan/scanner.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

namespace pv::fields {

void showScanError(QWidget *owner, int code)
{
    gui::TEXTBOX(owner, QStringLiteral("Scanning error"), scan::errorText(code), gui::Buttons::Ok, gui::Icon::Stop);
}

QImage scanPicture(QWidget *owner)
{
    QList<scan::Device> devices;
    {
        gui::BusyCursor busy;
        devices = scan::devices();
    }
    // Finding no device at all is reported with the OpenSourceFailed code.
    if (devices.isEmpty()) {
        showScanError(owner, scan::OpenSourceFailed);
        return {};
    }
    QString name = devices.first().name;
    if (devices.size() > 1) {
        QStringList labels;
        for (const scan::Device &d : devices)
            labels << d.label + QStringLiteral("  [") + d.name + QLatin1Char(']');
        bool ok = false;
        const QString chosen = QInputDialog::getItem(owner, QStringLiteral("Select Source"),
                                                     QStringLiteral("Scanners:"), labels, 0, false, &ok);
        if (!ok)
            return {};
        // A non-editable getItem returns only an entry of the list, so indexOf finds it.
        name = devices.at(int(labels.indexOf(chosen))).name;
    }
    scan::Acquired acquired;
    {
        gui::BusyCursor busy;
        acquired = scan::acquire(name);
    }
    // A null image marks a failed acquisition, and acquired.error then gives the code for the
    // error box.
    if (acquired.image.isNull())
        showScanError(owner, acquired.error);
    return acquired.image;
}

QString SCANSAVE(QWidget *owner, const QImage &picture, const QString &pictureFolder)
{
    gui::FileDialogRequest request;
    request.owner = owner;
    request.kind = gui::FileDialogKind::Save;
    request.caption = QStringLiteral("Save scanned image as .BMP file");
    request.initialName = QStringLiteral("*.BMP");
    request.filters = {{QStringLiteral("BMP pictures"), QStringLiteral("*.BMP")}};
    request.folder = pictureFolder;
    QString name;
    for (;;) {
        const QString chosen = gui::SAVEASDIALOG(request);
        if (chosen.isEmpty())
            return {};
        // Only the name counts: the picture always goes to the picture folder.
        name = QFileInfo(chosen).fileName().trimmed();
        // Trailing dots are removed, so "scan." becomes "scan" and then gets ".bmp". A name made
        // only of dots ends up empty, and nothing is saved.
        while (name.endsWith(u'.'))
            name.chop(1);
        if (name.isEmpty())
            return {};
        // Pictures are found by their extension: one saved without it would
        // never be listed or offered again.
        if (QFileInfo(name).suffix().isEmpty())
            name += QLatin1String(".bmp");
        // A non-empty result becomes the dialog's next initial name, and the loop opens the dialog
        // again.
        const QString instead = drawing::refuseUnstorablePictureName(owner, name);
        if (instead.isEmpty())
            break;
        request.initialName = instead;
    }
    // The folder is created if it does not exist, so the write can succeed the first time it is
    // used.
    QDir().mkpath(pictureFolder);
    const QString target = QDir(pictureFolder).filePath(name);
    // Any reply but Yes to the replace question returns empty, with nothing written.
    if (QFileInfo::exists(target)
        && gui::TEXTBOX(owner, QStringLiteral("Replace picture?"),
                        QStringLiteral("The picture folder already holds \"%1\". Replace it with the scanned picture?")
                            .arg(name),
                        gui::Buttons::YesNo, gui::Icon::Question)
               != gui::Reply::Yes)
        return {};
    if (!image::DIBWRITEBMP(image::dibFromImage(picture), target)) {
        gui::WARNINGBOX(owner, QStringLiteral("Error creating file"),
                        QStringLiteral("The scanned picture could not be saved as \"%1\".").arg(name));
        return {};
    }
    return name;
}

} // namespace pv::fields
