// Scanning a new picture for a picture object.
#include "designer/tickets.h"

#include "drawing/picturecontrols.h"
#include "fields/scanning.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace pv::designer {

void DesignerWindow::SCANNEW()
{
    // Frame images take no scans: only a plain picture of the layout.
    const QPointer<drawing::ACONTROL> c = qobject_cast<drawing::ACONTROL *>(OSELEDIT.data());
    const int n = __GETLAYOUTBYOBJECT(c);
    if (!c || n == 0)
        return;
    // The acquisition is modal: the selection stays as it was until it ends.
    const QImage picture = fields::scanPicture(this);
    if (picture.isNull())
        return;
    const QString folder = drawing::pictureFolder();
    const QString name = fields::SCANSAVE(this, picture, folder);
    const QString target = QDir(folder).filePath(name);
    if (name.isEmpty() || !QFileInfo::exists(target) || !c)
        return;
    if (!c->setFILENAME(target).isEmpty())
        ALAYOUT.slot(n).text = c->FILENAME();
    LCHANGE = true;
    repaintPicture(c);
}

} // namespace pv::designer
