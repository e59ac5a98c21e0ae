#pragma once
// Scanning a new picture into the picture folder, shared by the designer's
// picture objects and the graphics manager: one acquisition, its errors in
// an error box, then the picture saved as a BMP file under a name the user
// chooses.
#include <QImage>
#include <QString>

class QWidget;

namespace pv::fields {

// Runs one acquisition on the scanner (the user picks one when there are
// several). A failure is shown to the user and gives a null image.
QImage scanPicture(QWidget *owner);

// The error box of a scan failure code.
void showScanError(QWidget *owner, int code);

// Asks for a file name and writes the picture there in the picture folder
// as BMP data, whatever the extension and whichever folder the dialog
// showed. An existing picture is replaced only when the user agrees; a
// name the layout file cannot hold is refused and asked for again.
// Returns the bare name written, or empty when nothing was written.
QString SCANSAVE(QWidget *owner, const QImage &picture, const QString &pictureFolder);

} // namespace pv::fields
