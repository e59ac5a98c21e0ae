/*
 * Maps help topic titles to pages in the program's resources under qrc:/help/ and back, and shows
 * them in HELPWINDOW: a top-level window with a back, forward and contents toolbar over a text
 * browser. of() keeps one window per owner, SHOWTOPIC loads a topic and brings the window forward,
 * and linkClicked decides where a clicked link goes. The window title follows the page shown.
 */
#include "app/helpwindow.h"

#include "app/artwork.h"
#include "app/helptopics.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/scrollbars.h"
#include "platform/rtf/links.h"

#include <QAction>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

// The topics are compiled into the program's static library, whose
// resources are not registered unless asked for.
static void registerHelpResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this helper stands outside
    // pv::app.
    Q_INIT_RESOURCE(help);
}

namespace pv::app {

namespace {
const QString kScheme = QStringLiteral("qrc");
const QString kFolder = QStringLiteral("/help/");
} // namespace

QUrl helpTopicUrl(const QString &title)
{
    for (const help::Topic &t : help::kTopics) {
        // Titles must match exactly, case included: "Text Mode" gives qrc:/help/text-mode.html,
        // and an unknown title gives an empty URL.
        if (QString::fromUtf8(t.title.data(), qsizetype(t.title.size())) == title) {
            QUrl url;
            url.setScheme(kScheme);
            url.setPath(kFolder + QString::fromUtf8(t.file.data(), qsizetype(t.file.size())));
            return url;
        }
    }
    return {};
}

QString helpTopicTitle(const QUrl &url)
{
    // Only an exact qrc path of a listed file has a title; anything else, such as a web address,
    // gives an empty one.
    if (url.scheme() != kScheme)
        return {};
    for (const help::Topic &t : help::kTopics) {
        if (url.path() == kFolder + QString::fromUtf8(t.file.data(), qsizetype(t.file.size())))
            return QString::fromUtf8(t.title.data(), qsizetype(t.title.size()));
    }
    return {};
}

HELPWINDOW::HELPWINDOW(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    registerHelpResources();
    setObjectName(QStringLiteral("HELPWINDOW"));
    setWindowIcon(QIcon(artwork::appIcon()));
    // Closing destroys the window, so the next call to of() builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HELPTEXT"));
    // The browser follows no link itself, so every click comes to linkClicked.
    m_browser->setOpenLinks(false);
    m_browser->setSearchPaths({QStringLiteral(":/help")});
    gui::showThumbsPlainly(m_browser);

    m_back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("&Back"));
    m_back->setShortcut(QKeySequence::Back);
    m_forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("&Forward"));
    m_forward->setShortcut(QKeySequence::Forward);
    QAction *contents = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("&Contents"));
    // Both start disabled until the browser reports history to go back or forward to.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(contents, &QAction::triggered, this, [this] { SHOWTOPIC(QStringLiteral("Contents")); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HELPWINDOW::linkClicked);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
        setWindowTitle(QStringLiteral("Pellandrovick Pro Help - ") + helpTopicTitle(url));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_browser);
    resize(640, 560);
}

HELPWINDOW *HELPWINDOW::of(QWidget *owner)
{
    if (owner) {
        // The window is created as a direct child of its owner, so this search finds it. With a
        // null owner a new window is made on every call.
        if (auto *existing = owner->findChild<HELPWINDOW *>(QString(), Qt::FindDirectChildrenOnly))
            return existing;
    }
    return new HELPWINDOW(owner);
}

void HELPWINDOW::SHOWTOPIC(const QString &title)
{
    QUrl url = helpTopicUrl(title);
    if (url.isEmpty())
        url = helpTopicUrl(QStringLiteral("Contents"));
    // Asking again for the page already shown does not reload it.
    if (m_browser->source() != url)
        m_browser->setSource(url);
    // Left to the window manager, it may open partly below a small screen.
    if (!isVisible())
        gui::placeOverOwner(*this);
    show();
    raise();
    activateWindow();
}

QString HELPWINDOW::topic() const
{
    return helpTopicTitle(m_browser->source());
}

void HELPWINDOW::linkClicked(const QUrl &link)
{
    // Relative links are resolved against the current page, so "cards.html" on
    // qrc:/help/contents.html becomes qrc:/help/cards.html, a help page, and stays here. Other
    // links are passed on as written, not resolved.
    const QUrl url = m_browser->source().resolved(link);
    // Pages of the help stay here; web and mail addresses go to the desktop
    // ("www." ones as web pages); nothing else is followed.
    if (!helpTopicTitle(url).isEmpty())
        m_browser->setSource(url);
    else
        rtf::openLink(this, link.toString(QUrl::FullyEncoded));
}

} // namespace pv::app
