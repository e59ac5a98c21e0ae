#include "platform/rtf/links.h"

#include "platform/gui/desktop.h"
#include "platform/gui/msgbox.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace pv::rtf {

namespace {

// What the text shows as a link: only what a click will open. A link ends
// at a blank or a bracket.
const QRegularExpression &linkPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:https?://|mailto:|www\.)[^\s<>"{}|\\^`\[\]]+)"),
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

namespace {
// A mail program may take other fields of a mailto: address as orders (one
// naming a local file to attach, for one); only the message's own go on.
void keepMailFields(QUrl &url)
{
    if (!url.hasQuery())
        return;
    static const QStringList kept = {QStringLiteral("subject"), QStringLiteral("body"), QStringLiteral("cc"),
                                     QStringLiteral("bcc")};
    QStringList fields;
    for (const QString &field : url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
        const QString key = QUrl::fromPercentEncoding(field.section(u'=', 0, 0).toLatin1());
        if (kept.contains(key, Qt::CaseInsensitive))
            fields << field;
    }
    if (fields.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(fields.join(u'&'), QUrl::StrictMode);
}
} // namespace

QUrl safeLinkUrl(const QString &linkText)
{
    QString text = linkText.trimmed();
    // An address typed without its scheme is a web page.
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"mailto"))
        return {};
    if (scheme != u"mailto" && url.host().isEmpty())
        return {};
    if (scheme == u"mailto")
        keepMailFields(url);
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
    if (gui::OPENWITHDESKTOP(url))
        return true;
    gui::WARNINGBOX(owner, QStringLiteral("Link not opened"),
                    QStringLiteral("The address %1 could not be opened: no program to open %2 was found.")
                        .arg(url.toDisplayString(),
                             url.scheme().compare(u"mailto", Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("e-mail addresses (a mail program)")
                                 : QStringLiteral("web pages (a web browser)")));
    return false;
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
