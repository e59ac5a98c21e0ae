/*
 * Holds the designer's small prompts and settings. WINSTATUS reads the current mode from which
 * mode button of a window's toolbar is disabled. SAVER and SAVEIT ask the save question in its
 * three-button and two-button forms. _SETPAPERSIZE writes a custom paper size into a printing
 * device's settings.
 */
#include "drawing/prompts.h"

#include "platform/gui/commands.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"

#include <QToolBar>

namespace pv::drawing {

QString WINSTATUS(const QWidget *window)
{
    const QToolBar *toolbar = pv::gui::toolbarOf(window);
    if (!toolbar)
        return QStringLiteral(" ");
    struct Mode { int id; const char *text; };
    static const Mode modes[] = {
        {ID_FORMVIEW, "PREVIEW MODE - Click '?' for options"},
        {ID_EDITFORM, "TEXT MODE - Click '?' for options"},
        {ID_EDITLAYOUT, "SELECT MODE - Click '?' for options"},
        {ID_EDITBACK, "BACKGROUND MODE - Click '?' for options"},
    };
    // Checked in preview, text, select, background order; the first disabled button decides the
    // text.
    for (const Mode &m : modes)
        if (!pv::gui::ISENABLED(toolbar, m.id))
            return QString::fromLatin1(m.text);
    return QString();
}

namespace {
const QString DefaultCaption = QStringLiteral("Changes have been made.");
const QString Question = QStringLiteral("Save those changes?");
} // namespace

int SAVER(QWidget *owner, const QString &caption)
{
    QString c = caption;
    // Trailing spaces are dropped first, so a caption of spaces alone also gets the default
    // caption.
    while (c.endsWith(u' '))
        c.chop(1);
    if (c.isEmpty())
        c = DefaultCaption;
    using pv::gui::Reply;
    switch (pv::gui::TEXTBOX(owner, c, Question, pv::gui::Buttons::YesNoCancel, pv::gui::Icon::Question)) {
    case Reply::Yes: return 1;
    case Reply::No: return 2;
    // Any other reply, such as closing the box, counts as cancel.
    default: return 3;
    }
}

bool SAVEIT(QWidget *owner)
{
    return pv::gui::TEXTBOX(owner, DefaultCaption, Question, pv::gui::Buttons::YesNo, pv::gui::Icon::Question)
           == pv::gui::Reply::Yes;
}

void _SETPAPERSIZE(pv::print::PrintingDevice &device, int length, int width)
{
    pv::print::DevMode &dm = device.GETDEVMODE();
    dm.paperSize = pv::print::DMPAPER_USER;
    dm.paperLength = length;
    dm.paperWidth = width;
    // The field bits mark the three values as set; UPDATEDEVMODE is called after they are written
    // so that the device takes them up.
    dm.fields |= pv::print::DM_PAPERSIZE | pv::print::DM_PAPERLENGTH | pv::print::DM_PAPERWIDTH;
    device.UPDATEDEVMODE();
}

} // namespace pv::drawing
