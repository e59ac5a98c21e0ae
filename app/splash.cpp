/*
 * Builds the splash window as an ownerless, frameless, topmost dialog sized to one picture, then
 * shows it centred on its screen. dismissSplash hides and deletes whatever OSPLASH holds.
 */
#include "app/splash.h"

#include "app/artwork.h"
#include "app/globals.h"

#include <QLabel>
#include <QScreen>

namespace pv::app {

SPLASHSCREEN::SPLASHSCREEN()
    : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SPLASHSCREEN"));
    setWindowTitle(QStringLiteral("The Gorvane"));
    setWindowIcon(QIcon(artwork::appIcon()));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(171, 171, 171));
    setPalette(pal);
    setAutoFillBackground(true);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("100"));
    const QPixmap pm = artwork::splashPicture();
    picture->setPixmap(pm);
    // The label sits at the origin with the pixmap's own size. With the fixed size below, the
    // picture fills the whole dialog.
    picture->setGeometry(0, 0, pm.width(), pm.height());
    setFixedSize(pm.size());
}

void SPLASHSCREEN::SHOW()
{
    // With no screen known, the dialog keeps its current position.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    show();
    raise();
}

void dismissSplash()
{
    if (QWidget *s = OSPLASH) {
        s->hide();
        delete s;
    }
}

} // namespace pv::app
