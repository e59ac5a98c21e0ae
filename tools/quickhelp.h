#pragma once
// The quick-help viewer QUICKHELP: one rich-text page shown read-only in a
// modal dialog; web and mail links in it open with the desktop's default
// program. The backup and restore question's Help button shows its page
// with showBackupQuickHelp.
#include "platform/gui/dialog.h"

#include <QString>

class QGroupBox;

namespace pv::rtf { class RICHEDIT20; }

namespace pv::tools {

class QUICKHELP : public gui::Dialog
{
    Q_OBJECT
public:
    // Loads the page at path at once; an empty path or a missing or
    // unreadable file leaves a short note in place of the page.
    QUICKHELP(QWidget *owner, const QString &path);

    rtf::RICHEDIT20 *RICHEDIT1 = nullptr;
    QGroupBox *GROUPBOX1 = nullptr;

    // Whether the page itself was shown (false: the note instead).
    bool pageLoaded() const { return m_loaded; }

private:
    void load(const QString &path);
    bool m_loaded = false;
};

// Shows a page modally with that caption and returns when it is closed.
void showQuickHelp(QWidget *owner, const QString &path, const QString &caption);
// The backup and restore page "qhfiles/QHBackup.rtf" of the data folder,
// captioned "Quick help for backup/restore".
void showBackupQuickHelp(QWidget *owner);

} // namespace pv::tools
