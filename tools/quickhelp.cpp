/*
 * Shows one rich-text help page in a modal dialog. The page is a read-only editor covering the
 * whole dialog, and its links open through rtf::openLink. A tiny group box holds the keyboard
 * focus instead of the page. showQuickHelp builds the dialog, replaces the constructor's
 * placeholder caption and runs it. showBackupQuickHelp supplies the backup and restore page from
 * the data folder.
 */
#include "tools/quickhelp.h"

#include "platform/rtf/links.h"
#include "platform/rtf/richedit.h"
#include "tables/datafolder.h"

#include <QFileInfo>
#include <QGroupBox>

namespace pv::tools {

QUICKHELP::QUICKHELP(QWidget *owner, const QString &path) : gui::Dialog(owner, true)
{
    setObjectName(QStringLiteral("QUICKHELP"));
    const QRect area = gui::dialogUnits(0, 0, 417, 252);
    resize(area.size());
    RICHEDIT1 = new rtf::RICHEDIT20(this);
    RICHEDIT1->setObjectName(QStringLiteral("RICHEDIT1"));
    RICHEDIT1->setGeometry(gui::dialogUnits(0, 0, 416, 251));
    RICHEDIT1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    RICHEDIT1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RICHEDIT1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RICHEDIT1->setReadOnly(true);
    // Read-only, but the reader may still select and copy.
    RICHEDIT1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RICHEDIT1->setBACKGROUNDCOLOR(QColor(233, 244, 254));
    RICHEDIT1->document()->setDocumentMargin(8);
    // Link presses in the page open the target with this dialog as the owner of any message.
    connect(RICHEDIT1, &rtf::RICHEDIT20::linkPressed, this, [this](const QString &link) { rtf::openLink(this, link); });

    // Holds the focus, so no caret blinks in the page; too small to be seen.
    GROUPBOX1 = new QGroupBox(this);
    GROUPBOX1->setObjectName(QStringLiteral("GROUPBOX1"));
    // Three pixels wide and zero high, so it takes the focus without being visible.
    GROUPBOX1->setGeometry(0, 0, 3, 0);
    GROUPBOX1->setFocusPolicy(Qt::StrongFocus);
    GROUPBOX1->setFlat(true);

    // A placeholder caption that showQuickHelp replaces before showing.
    setCAPTION(QStringLiteral("Dialog Caption"));
    load(path);
    // The focus is set after loading, so the page never takes it.
    GROUPBOX1->setFocus();
}

void QUICKHELP::load(const QString &path)
{
    // A missing path gives the "not installed" note. A file that exists but fails to load gives a
    // note that carries the loader's error text.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        RICHEDIT1->setPlainText(QStringLiteral("This help page is not installed."));
        return;
    }
    QString error;
    if (!RICHEDIT1->LOADFROMFILE(path, &error)) {
        RICHEDIT1->setPlainText(QStringLiteral("This help page cannot be shown. %1").arg(error));
        return;
    }
    // Links are turned on only for a page that loaded, and only then does pageLoaded report true.
    RICHEDIT1->URLSET(true);
    m_loaded = true;
}

void showQuickHelp(QWidget *owner, const QString &path, const QString &caption)
{
    QUICKHELP dialog(owner, path);
    dialog.setCAPTION(caption);
    dialog.SHOW();
}

void showBackupQuickHelp(QWidget *owner)
{
    showQuickHelp(owner, tables::quickHelpPath(QStringLiteral("QHBackup.rtf")),
                  QStringLiteral("Quick help for backup/restore"));
}

} // namespace pv::tools
