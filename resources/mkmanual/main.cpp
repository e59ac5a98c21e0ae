// pv_mkmanual <helpdir> <output.pdf> <version>: prints the help topics, in
// the order of the help's topic list, into the user manual. Each topic starts
// on a new page under its own title.
#include "app/helptopics.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextStream>

namespace {

// The part of a topic page between its body tags.
QString bodyOf(const QString &html)
{
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption
                                             | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = body.match(html);
    return m.hasMatch() ? m.captured(1) : html;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 4) {
        err << "usage: pv_mkmanual <helpdir> <output.pdf> <version>\n";
        return 2;
    }

    QString html = QStringLiteral("<html><body><h1 style=\"font-size: 28pt\">Pellandrovick Pro</h1>"
                                  "<p style=\"font-size: 16pt\">User Manual</p><p>Version %1</p>")
                       .arg(args[3].toHtmlEscaped());
    for (const pv::app::help::Topic &topic : pv::app::help::kTopics) {
        const QString name = args[1] + QLatin1Char('/') + QString::fromUtf8(topic.file.data(), qsizetype(topic.file.size()));
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            err << "pv_mkmanual: " << name << ": " << f.errorString() << "\n";
            return 1;
        }
        // Links between topics lead nowhere on paper; their text stays.
        QString body = bodyOf(QString::fromUtf8(f.readAll()));
        body.replace(QRegularExpression(QStringLiteral("<a\\s[^>]*>|</a>"), QRegularExpression::CaseInsensitiveOption),
                     QString());
        html += QStringLiteral("<div style=\"page-break-before: always\">") + body + QStringLiteral("</div>");
    }
    html += QStringLiteral("</body></html>");

    QPdfWriter pdf(args[2]);
    pdf.setTitle(QStringLiteral("Pellandrovick Pro User Manual"));
    pdf.setCreator(QStringLiteral("Pellandrovick Pro"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                  QPageLayout::Millimeter));
    QTextDocument doc;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(11);
    doc.setDefaultFont(font);
    doc.setHtml(html);
    doc.print(&pdf);
    if (!QFile::exists(args[2]) || QFile(args[2]).size() == 0) {
        err << "pv_mkmanual: " << args[2] << " was not written\n";
        return 1;
    }
    return 0;
}
