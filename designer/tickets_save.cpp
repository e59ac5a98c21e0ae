// SAVE: the save dialog, then the layout record written from the live controls.
#include "designer/tickets.h"

#include "layout/layoutrecord.h"
#include "layout/savelayoutdlg.h"
#include "layout/saveform.h"
#include "platform/gui/msgbox.h"

#include <QDateTime>
#include <QSet>

namespace pv::designer {

namespace {

// The versions of the layout records this run of the program wrote: a
// record found saved since it was loaded was saved in another window of
// this program when its version is among them, else by another copy.
QSet<QByteArray> &versionsSavedHere()
{
    static QSet<QByteArray> versions;
    return versions;
}

} // namespace

bool DesignerWindow::SAVE()
{
    if (CFORMAT.trimmed().isEmpty())
        return false;
    // A layout renamed or deleted since it was loaded (in another designer's
    // layout selection, or by another copy) keeps its work as a new layout:
    // the save asks for its name.
    if (!CLAYOUT.trimmed().isEmpty() && !layout::layoutExists(CFORMAT, CLAYOUT)) {
        CLAYOUT.clear();
        m_loadedVersion.clear();
        setCaptionFromLayout();
    }
    for (;;) {
        QString name;
        bool overwrite = false;
        for (;;) {
            layout::SAVELAYOUT dialog(this, saveCaption(), CLAYOUT, CFORMAT, m_olsv.get());
            if (dialog.SHOW() != 1)
                return false;
            name = dialog.CLAY.trimmed();
            overwrite = dialog.LOVERWRITE;
            // A layout opened without its lock belongs to someone else for now.
            if (LVIEWONLY && name == CLAYOUT.trimmed()) {
                gui::WARNINGBOX(this, QStringLiteral("Layout is open for viewing only."),
                                QStringLiteral("Please save it under another name."));
                continue;
            }
            // What could not be read may still be recovered from the memo file.
            if (!m_readDamaged.isEmpty() && name == m_readDamaged) {
                gui::BoxRequest ask{this, QStringLiteral("Layout damaged"),
                                    QStringLiteral("\"%1\" could not be read whole when it opened. %2 Saving it "
                                                   "under its own name makes that loss final.\n\nSave it under "
                                                   "its own name anyway?")
                                        .arg(name, m_missingTexts),
                                    gui::Buttons::YesNo, gui::Icon::Question};
                // Enter must not make the loss final.
                ask.defaultReply = gui::Reply::No;
                if (gui::SHOWBOX(ask) != gui::Reply::Yes)
                    continue;
            }
            break;
        }

        // Work on a copy, so a failed write leaves the designer as it was.
        Table table = ALAYOUT;
        auto snapshot = [this](const ControlRef &c) {
            layout::ControlSnapshot s;
            s.kind = kindOf(c);
            s.surfaceBox = view().surfaceBoxFromCanvas(boxOf(c));
            if (const std::optional<QString> text = liveText(c))
                s.liveText = *text;
            return s;
        };
        const layout::LayoutRecordValues values =
            layout::buildSaveRecord(table, snapshot, view(), CSTUB, QDateTime::currentDateTime());
        // Another copy of the program may have saved the record this one loaded.
        const bool sameRecord = !m_loadedVersion.isEmpty() && name == CLAYOUT.trimmed();
        layout::SaveOutcome outcome = layout::writeLayoutRecord(
            CFORMAT, name, values, sameRecord ? m_loadedVersion : QByteArray(), !overwrite);
        if (outcome.nameTaken) {
            // Another copy saved this name after the dialog looked.
            const gui::Reply reply = gui::TEXTBOX(this, QStringLiteral("Name already exists."),
                                                  QStringLiteral("Existing layout will be overwritten."),
                                                  gui::Buttons::OkCancel, gui::Icon::Question);
            if (reply != gui::Reply::Ok)
                continue;
            outcome = layout::writeLayoutRecord(CFORMAT, name, values);
        }
        if (outcome.changedElsewhere) {
            const QString who = versionsSavedHere().contains(outcome.version)
                                    ? QStringLiteral("Another window of this program")
                                    : QStringLiteral("Another copy of the program");
            const gui::Reply reply = gui::TEXTBOX(
                this, QStringLiteral("Layout changed elsewhere"),
                QStringLiteral("%1 saved \"%2\" after you opened it; saving now would overwrite "
                               "their changes.\n\nSave your layout under another name?")
                    .arg(who, name),
                gui::Buttons::YesNo, gui::Icon::Question);
            if (reply == gui::Reply::Yes)
                continue;
            return false;
        }
        if (!outcome.written) {
            gui::WARNINGBOX(this, outcome.mayShow ? QStringLiteral("Layout perhaps not saved.") : QStringLiteral("Layout not saved."),
                            outcome.error);
            return false;
        }
        m_loadedVersion = outcome.version;
        if (name == m_readDamaged) {
            m_readDamaged.clear();
            m_missingTexts.clear();
        }
        versionsSavedHere().insert(outcome.version);
        ALAYOUT = table;
        LCHANGE = false;
        LVIEWONLY = false; // the record written now is ours
        CLAYOUT = name;
        setCaptionFromLayout();
        if (host()) {
            host()->GETLAST5(true);
            showToolbarOfMode();
        }
        return true;
    }
}

} // namespace pv::designer
