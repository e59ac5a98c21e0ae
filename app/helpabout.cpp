/*
 * Builds the about box from named controls placed in dialog units. Its version line shows a
 * placeholder until POSTINIT fills it from productVersion(). The public constructor and
 * HELPABOUTKVL both delegate to one protected constructor that takes the box size, title width and
 * version prefix, and OK ends the dialog with 1.
 */
#include "app/helpabout.h"

#include "app/artwork.h"
#include "app/webaddresses.h"
#include "platform/dbf/filespec.h"
#include "platform/version/versioninfo.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace pv::app {

QString productVersion()
{
    const QString exe = dbf::FILESPEC(QStringLiteral("pvpro.exe")).localPath();
    if (QFileInfo::exists(exe))
        return version::productVersion(exe);
    // The program file on this system is no Windows program file: its own
    // version stands in.
    return QStringLiteral(PVPRO_VERSION);
}

namespace {

QLabel *centred(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *l = gui::makeControl<QLabel>(parent, name, text, geometry);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

} // namespace

HELPABOUT::HELPABOUT(QWidget *owner)
    : HELPABOUT(owner, 281, 105, 238, QStringLiteral("(Version "))
{
    // Set after delegation, so only the plain box bears this name; HELPABOUTKVL goes through the
    // protected constructor and sets its own.
    setObjectName(QStringLiteral("HELPABOUT"));
}

HELPABOUT::HELPABOUT(QWidget *owner, int widthUnits, int heightUnits, int titleWidthUnits, QString versionPrefix)
    : gui::Dialog(owner, true)
    , m_prefix(std::move(versionPrefix))
{
    setFixedSize(gui::dialogUnits(0, 0, widthUnits, heightUnits).size());
    auto *ok = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("OK"), gui::dialogUnits(199, 86, 53, 15));
    ok->setDefault(true);
    centred(this, "FIXEDTEXT1", QStringLiteral("Pellandrovick Pro for Linux"), gui::dialogUnits(40, 6, titleWidthUnits, 12));
    centred(this, "FIXEDTEXT2", QStringLiteral("Professional Ticket Printing Software"), gui::dialogUnits(54, 41, 166, 12));
    centred(this, "FIXEDTEXT3", web::kMakerLine, gui::dialogUnits(54, 55, 166, 12));
    m_version = centred(this, "FIXEDTEXT4", QStringLiteral("Version 1.00.0000"), gui::dialogUnits(57, 18, 167, 12));
    QPalette pal = m_version->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    m_version->setPalette(pal);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ICON"));
    icon->setGeometry(gui::dialogUnits(17, 12, 21, 20));
    // Scaled to fit the label but never above 32 x 32, keeping its proportions.
    icon->setPixmap(artwork::appIcon().scaled(icon->size().boundedTo(QSize(32, 32)), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation));
    centred(this, "FIXEDTEXT5", web::kTelephoneLine, gui::dialogUnits(54, 70, 162, 13));
    setWindowTitle(QStringLiteral("About Pellandrovick Pro"));
    // Called last, once every named control exists.
    wireControls();
}

void HELPABOUT::POSTINIT()
{
    // With the prefix "(KVL Version " and a version V, the line reads "(KVL Version V)".
    m_version->setText(m_prefix + productVersion() + QStringLiteral(")"));
}

void HELPABOUT::BUTTONCLICK(gui::ControlEvent &event)
{
    // Clicks are told apart by control name, and any other name is ignored.
    if (event.NAME() == u"PUSHBUTTON1")
        PUSHBUTTON1();
}

void HELPABOUT::PUSHBUTTON1()
{
    ENDDIALOG(1);
}

HELPABOUTKVL::HELPABOUTKVL(QWidget *owner)
    : HELPABOUT(owner, 288, 106, 242, QStringLiteral("(KVL Version "))
{
    setObjectName(QStringLiteral("HELPABOUTKVL"));
}

} // namespace pv::app
