/*
 * An application-wide event filter swallows paste key presses aimed at line-editing widgets while
 * the clipboard holds no text. guardEmptyPastes installs it at most once while it lives.
 */
#include "platform/gui/pasteguard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace pv::gui {

namespace {

class EmptyPasteFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || !static_cast<QKeyEvent *>(e)->matches(QKeySequence::Paste))
            return false;
        // Spin boxes and combo boxes take the keys for their line edit.
        const bool lineEditing = qobject_cast<QLineEdit *>(watched) || qobject_cast<QAbstractSpinBox *>(watched)
                                 || (qobject_cast<QComboBox *>(watched) && static_cast<QComboBox *>(watched)->isEditable());
        // Returning true drops the key press; all other events, and pastes with text, pass on.
        return lineEditing && QGuiApplication::clipboard()->text().isEmpty();
    }
};

} // namespace

void guardEmptyPastes()
{
    // The QPointer becomes null when the filter dies with qApp, so a later call may install a new
    // one.
    static QPointer<EmptyPasteFilter> installed;
    if (!qApp || installed)
        return;
    installed = new EmptyPasteFilter(qApp);
    qApp->installEventFilter(installed);
}

} // namespace pv::gui
