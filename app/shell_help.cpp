// The help, manual, web-page and about commands of the main window.
#include "app/shellwindow.h"

#include "app/globals.h"
#include "app/helpabout.h"
#include "app/helptopics.h"
#include "app/helpwindow.h"
#include "app/webaddresses.h"
#include "platform/dbf/filespec.h"
#include "platform/gui/desktop.h"
#include "platform/gui/msgbox.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace pv::app {

void STANDARDSHELLWINDOW::showHelp(const QString &topic)
{
    HELPWINDOW::of(this)->SHOWTOPIC(topic);
}

void STANDARDSHELLWINDOW::HELPCONTENTS()
{
    showHelp(QStringLiteral("Contents"));
}

void STANDARDSHELLWINDOW::HELPPDF()
{
    // The name is converted from UTF-8 using its size, so it does not need to end in a null
    // character.
    const QString name = QString::fromUtf8(help::kManualFile.data(), qsizetype(help::kManualFile.size()));
    // The manual is looked for in the data folder through FILESPEC, and only a regular file
    // counts.
    const QFileInfo manual(dbf::FILESPEC(name).localPath());
    // Without that file nothing is started, and the warning names the folder that was searched.
    if (!manual.isFile()) {
        gui::WARNINGBOX(this, QStringLiteral("User Manual"),
                        QStringLiteral("The user manual \"%1\" is not in the data folder %2.")
                            .arg(name, QDir::toNativeSeparators(manual.absolutePath())));
        return;
    }
    // Where the manual is, so that it can be opened by hand.
    const QString text = QStringLiteral("No program to show PDF files could be started.\n\nThe user manual is the "
                                        "file\n%1\nOpen it with any PDF viewer.")
                             .arg(QDir::toNativeSeparators(manual.absoluteFilePath()));
    // Should the callback run after this window is destroyed, the QPointer lets it skip the
    // warning.
    const QPointer<STANDARDSHELLWINDOW> self(this);
    const bool started = gui::OPENWITHDESKTOP(QUrl::fromLocalFile(manual.absoluteFilePath()), [self, text] {
        if (self)
            gui::WARNINGBOX(self, QStringLiteral("User Manual"), text);
    });
    // When the opener cannot be started at all, the warning comes from here instead, with a line
    // added when desktopOpenerFound reports no opener.
    if (started)
        return;
    QString why = text;
    if (!gui::desktopOpenerFound())
        why += QStringLiteral("\n\nThe desktop's file opener, xdg-open (package xdg-utils), is not installed.");
    gui::WARNINGBOX(this, QStringLiteral("User Manual"), why);
}

void STANDARDSHELLWINDOW::openWebPage(const QString &address)
{
    // Only web pages: an address of any other kind would have the desktop
    // run or open something else.
    const QUrl url(address, QUrl::StrictMode);
    // Strict parsing, an http or https scheme and a host are all required; a file or mailto
    // address, or one with no host, is refused.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
        gui::WARNINGBOX(this, QStringLiteral("Web page"), QStringLiteral("\"%1\" is no web address.").arg(address));
        return;
    }
    const QString why = QStringLiteral("No web browser could be started for %1.").arg(address);
    const QPointer<STANDARDSHELLWINDOW> self(this);
    // The same message serves both a start that fails at once and a failure reported later through
    // the callback.
    if (!gui::OPENWITHDESKTOP(url, [self, why] {
            if (self)
                gui::WARNINGBOX(self, QStringLiteral("Web page"), why);
        }))
        gui::WARNINGBOX(this, QStringLiteral("Web page"), why);
}

void STANDARDSHELLWINDOW::WEBFAQS() { openWebPage(web::kFaqs); }
void STANDARDSHELLWINDOW::WEBORDERSTOCK() { openWebPage(web::kRaffleStock); }
void STANDARDSHELLWINDOW::WEBAUCTIONCARDS() { openWebPage(web::kAuctionStock); }
void STANDARDSHELLWINDOW::WEBCUSTOM() { openWebPage(web::kShopHome); }
void STANDARDSHELLWINDOW::WEBKVLORDER() { openWebPage(web::kKvlOrder); }
void STANDARDSHELLWINDOW::WEBKVL1() { openWebPage(web::kKvlSite); }
// WEBKVL2 opens the same page as WEBKVLORDER.
void STANDARDSHELLWINDOW::WEBKVL2() { openWebPage(web::kKvlOrder); }

void STANDARDSHELLWINDOW::HELPABOUTDIALOG()
{
    // LEDITION chooses which about box is shown; either box lives only for the length of this
    // call.
    if (LEDITION) {
        HELPABOUTKVL box(this);
        box.SHOW();
    } else {
        HELPABOUT box(this);
        box.SHOW();
    }
}

} // namespace pv::app
