#pragma once
// Links in rich text: web and mail addresses are found in the text as it is
// typed (nothing is stored for them), shown as links, and opened with the
// desktop's default program, but only when they are http:, https: or
// mailto: addresses, so a text can never start a program or open a file.
#include <QString>
#include <QSyntaxHighlighter>
#include <QUrl>

#include <functional>

class QTextDocument;
class QWidget;

namespace pv::rtf {

// The link whose text covers that character of the document; empty when none.
QString linkAt(const QTextDocument &doc, int position);

// The address a link text may be opened as: http:, https: and mailto: only,
// "www." taken as http:, and of a mailto: address only the address, the
// subject, the body, cc and bcc. An invalid URL is returned for everything else.
QUrl safeLinkUrl(const QString &linkText);

// Opens a link text with the desktop (gui::OPENWITHDESKTOP) when it is
// safe; otherwise, or when no program could take it, tells the owner why.
// Returns true when the link was handed to the desktop.
bool openLink(QWidget *owner, const QString &linkText);

// Shows the links of a document underlined in the link colour. Only the
// look changes: the document, its undo steps and its RTF stay as they are.
class LinkHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit LinkHighlighter(QTextDocument *doc);

protected:
    void highlightBlock(const QString &text) override;
};

} // namespace pv::rtf
