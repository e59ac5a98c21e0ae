#include "platform/rtf/links.h"

#include "platform/gui/msgbox.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace pv::rtf {

namespace {

// What the text shows as a link; a link ends at a blank or a bracket.
const QRegularExpression &linkPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:https?://|mailto:|ftp://|file:|www\.)[^\s<>"{}|\\^`\[\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Trailing punctuation of a sentence is not part of an address.
qsizetype trimmedLength(QStringView link)
{
    qsizetype n = link.size();
    while (n > 0 && QStringView(u".,;:!?)'").contains(link[n - 1]))
        --n;
    return n;
}

LinkOpener &opener()
{
    static LinkOpener o = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return o;
}

} // namespace

QString linkAt(const QTextDocument &doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    if (!block.isValid())
        return {};
    const QString text = block.text();
    const int at = position - block.position();
    for (auto it = linkPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype len = trimmedLength(m.capturedView());
        if (at >= m.capturedStart() && at < m.capturedStart() + len)
            return text.mid(m.capturedStart(), len);
    }
    return {};
}

QUrl safeLinkUrl(const QString &linkText)
{
    const QUrl url(linkText.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"mailto"))
        return {};
    if (scheme != u"mailto" && url.host().isEmpty())
        return {};
    return url;
}

bool openLink(QWidget *owner, const QString &linkText)
{
    const QUrl url = safeLinkUrl(linkText);
    if (!url.isValid()) {
        gui::WARNINGBOX(owner, QStringLiteral("Link not opened"),
                        QStringLiteral("Only web and e-mail addresses (http:, https:, mailto:) are opened."));
        return false;
    }
    return opener()(url);
}

LinkOpener setLinkOpener(LinkOpener o)
{
    LinkOpener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

LinkHighlighter::LinkHighlighter(QTextDocument *doc) : QSyntaxHighlighter(doc) {}

void LinkHighlighter::highlightBlock(const QString &text)
{
    QTextCharFormat link;
    link.setForeground(QColor(0, 0, 255));
    link.setFontUnderline(true);
    for (auto it = linkPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        setFormat(int(m.capturedStart()), int(trimmedLength(m.capturedView())), link);
    }
}

} // namespace pv::rtf
