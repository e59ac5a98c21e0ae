// The RTF reader and writer: round trips over rich-edit-style samples and the
// delivered layouts' blocks, code page 1252 and \u escapes, other readers
// accepting what we write, and malformed input.
#include "platform/rtf/rtf.h"

#include "tests/support/tempdata.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace rtf_test {

namespace {

using namespace pv;

// A document described by what a reader must keep: per paragraph its
// alignment and indents, per run its text and character format.
QStringList describe(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Each margin and the first-line indent is scaled by 15 and rounded, so the description
        // compares whole numbers and small floating differences after a round trip vanish; a left
        // margin of 48 shows as li=720.
        out << QStringLiteral("P align=%1 li=%2 ri=%3 fi=%4 sb=%5 sa=%6")
                   .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(qRound(bf.leftMargin() * 15))
                   .arg(qRound(bf.rightMargin() * 15))
                   .arg(qRound(bf.textIndent() * 15))
                   .arg(qRound(bf.topMargin() * 15))
                   .arg(qRound(bf.bottomMargin() * 15));
        // Each fragment is one run of text sharing a single character format; a weight of DemiBold
        // or more counts as bold.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            // A brush with no style prints as "-", so an unset colour and one that was set
            // explicitly describe differently.
            out << QStringLiteral("  [%1] %2 %3pt b%4 i%5 u%6 s%7 fg=%8 bg=%9")
                       .arg(f.text(), c.fontFamilies().toStringList().value(0))
                       .arg(c.fontPointSize())
                       .arg(c.fontWeight() >= QFont::DemiBold)
                       .arg(c.fontItalic())
                       .arg(c.fontUnderline())
                       .arg(c.fontStrikeOut())
                       .arg(c.foreground().style() == Qt::NoBrush ? QStringLiteral("-") : c.foreground().color().name())
                       .arg(c.background().style() == Qt::NoBrush ? QStringLiteral("-") : c.background().color().name());
        }
    }
    return out;
}

// Rich-edit-style samples as that control writes them.
const char *const kRichEditSamples[] = {
    R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fprq2\fcharset0 Times New Roman;}}
{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}
{\*\generator Riched20 5.50.99.2050;}\viewkind4\uc1\pard\qc\cf1\b\f0\fs36 Caf\'e9 \u8364?\cf0\b0\f1\fs20\par
\pard\qr\i\ul right\ulnone\i0\par
\pard\li720\ri360\fi-360\sb120\sa240\qj\highlight2 justified\highlight0\tab x\line y\strike gone\strike0\par
})",
    R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil\fcharset0 Courier New;}}\pard\f0\fs17 half \{braces\} and \\ back\par\par last})",
    R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\*\unknown{nested}}\f0\fs24 {\b bold {\i both} bold} plain})",
};

// Collects the RTF held in the shipped layout files, then the whole help page. From each layout
// line that, once trimmed, starts with "text" and contains "{\rtf", the text from that marker to
// the end of the line is taken, trimmed.
std::vector<QByteArray> deliveredBlocks()
{
    std::vector<QByteArray> blocks;
    const QDir dir(pvtest::sourceDir() + QStringLiteral("/resources/data/layouts"));
    for (const QString &name : dir.entryList({QStringLiteral("*.layout")})) {
        QFile f(dir.filePath(name));
        // An unreadable layout file is skipped rather than failed; the count check in
        // DeliveredBlocksAreFoundAndRead is what notices a shortfall.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const qsizetype at = line.indexOf("{\\rtf");
            if (line.trimmed().startsWith("text") && at >= 0)
                blocks.push_back(line.mid(at).trimmed());
        }
    }
    QFile help(pvtest::sourceDir() + QStringLiteral("/resources/data/qhfiles/QHBackup.rtf"));
    // A missing help file adds nothing here, so the block count could fall short of the six that
    // test expects.
    if (help.open(QIODevice::ReadOnly))
        blocks.push_back(help.readAll());
    return blocks;
}

// The delivered blocks followed by the three rich-edit samples; the round-trip and unrtf tests run
// over all of them.
std::vector<QByteArray> corpus()
{
    std::vector<QByteArray> all = deliveredBlocks();
    for (const char *s : kRichEditSamples)
        all.emplace_back(s);
    return all;
}

TEST(Rtf, DeliveredBlocksAreFoundAndRead)
{
    const std::vector<QByteArray> blocks = deliveredBlocks();
    ASSERT_GE(blocks.size(), 6u); // five layout blocks and the help page
    QStringList texts;
    for (const QByteArray &b : blocks) {
        QTextDocument doc;
        // Every block must read; a failing block is printed whole.
        ASSERT_TRUE(rtf::read(b, doc).ok) << b.constData();
        texts << doc.toPlainText();
    }
    // Joining the plain texts lets each phrase be found in whichever block holds it.
    const QString all = texts.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("ANNUAL RAFFLE")));
    EXPECT_TRUE(all.contains(QStringLiteral("An Evening of Music")));
    EXPECT_TRUE(all.contains(QStringLiteral("Backup and restore")));
}

TEST(Rtf, ReadWriteReadGivesTheSameDocument)
{
    for (const QByteArray &sample : corpus()) {
        QTextDocument first;
        ASSERT_TRUE(rtf::read(sample, first).ok) << sample.constData();
        // The second reading is compared with the first reading, not with the sample, so only what
        // the reader keeps has to survive writing; formats it drops are not required.
        const QByteArray written = rtf::write(first);
        QTextDocument second;
        ASSERT_TRUE(rtf::read(written, second).ok) << written.constData();
        EXPECT_EQ(describe(first), describe(second)) << sample.constData() << "\n--\n" << written.constData();
        // Writing is stable: the second writing equals the first.
        EXPECT_EQ(rtf::write(second).toStdString(), written.toStdString());
    }
}

TEST(Rtf, RaffleHeadlineKeepsItsFormat)
{
    QTextDocument doc;
    // \fs counts half points, so \fs36 gives 18 pt and \fs22 gives 11 pt; \b0 ends bold before
    // \par, and \qc is still in force for the second paragraph because no \pard resets it.
    ASSERT_TRUE(rtf::read(QByteArray(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}\qc\f0\fs36\b ANNUAL RAFFLE\b0\par\fs22 Drawing\par})"), doc).ok);
    const QTextBlock first = doc.begin();
    EXPECT_EQ(first.text(), "ANNUAL RAFFLE");
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat head = first.begin().fragment().charFormat();
    EXPECT_EQ(head.fontPointSize(), 18);
    EXPECT_EQ(head.fontWeight(), QFont::Bold);
    EXPECT_EQ(head.fontFamilies().toStringList(), QStringList{"Arial"});
    const QTextBlock second = first.next();
    EXPECT_EQ(second.text(), "Drawing");
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(second.begin().fragment().charFormat().fontPointSize(), 11);
    EXPECT_EQ(second.begin().fragment().charFormat().fontWeight(), QFont::Normal);
}

TEST(Rtf, LastParagraphWithoutParKeepsItsFormat)
{
    QTextDocument doc;
    // The last paragraph ends at the closing brace with no \par; its \qj must still reach that
    // block, and the \pard before it must not change the first block's right alignment.
    ASSERT_TRUE(rtf::read(QByteArray(R"({\rtf1\qr right\par\pard\qj last})"), doc).ok);
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
}

TEST(Rtf, CodePage1252AndUnicodeEscapes)
{
    struct Case
    {
        const char *rtf;
        QString text;
    };
    const Case cases[] = {
        {R"({\rtf1 Caf\'e9 M\'fcller})", QStringLiteral("Café Müller")},
        {R"({\rtf1 \'80 \'93q\'94})", QStringLiteral("€ “q”")},
        {R"({\rtf1 \u8364?5})", QStringLiteral("€5")},
        {R"({\rtf1\uc2 \u21512 ABc})", QString(QChar(21512)) + "c"},
        {R"({\rtf1\uc0 \u233 x})", QStringLiteral("éx")},
        {R"({\rtf1 \u-3913?})", QString(QChar(char16_t(61623)))},
        {R"({\rtf1 {\uc3 \u233\'e9\'e9\'e9}z})", QStringLiteral("éz")},
        {R"({\rtf1 a\tab b\line c\~d\emdash})", QStringLiteral("a\tb") + QChar::LineSeparator + "c" + QChar(0xA0) + "d" + QChar(0x2014)},
    };
    for (const Case &c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(QByteArray(c.rtf), doc).ok) << c.rtf;
        // Only the first block's text is compared.
        EXPECT_EQ(doc.begin().text(), c.text) << c.rtf;
    }
}

TEST(Rtf, WritesSevenBitTextThatComesBackUnchanged)
{
    QTextDocument doc;
    QTextCursor cur(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10.5);
    // The text mixes characters inside code page 1252 (é, €, the curly quotes), characters outside
    // it (the snowman, 9731, and 合) and RTF's own specials {, } and \, plus a tab.
    cur.insertText(QStringLiteral("Café € “quoted” ☃ 合 {x} \\ \ttab"), f);
    const QByteArray rtf = rtf::write(doc);
    // Every output byte must be below 0x80, so anything else has to be escaped.
    for (const char c : rtf)
        ASSERT_LT(uchar(c), 0x80) << rtf.constData();
    EXPECT_TRUE(rtf.contains("Caf\\'e9")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\'80")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\u9731?")) << rtf.constData();
    QTextDocument back;
    ASSERT_TRUE(rtf::read(rtf, back).ok);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    // A size of 10.5 must come back exactly, not rounded to a whole point.
    EXPECT_EQ(back.begin().begin().fragment().charFormat().fontPointSize(), 10.5);
}

TEST(Rtf, StoredFaceNamesStayAsWritten)
{
    // The face is what the text names, not the face that draws it.
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(QByteArray(R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1 Times New Roman;}}\f0 a\f1 b})"), doc).ok);
    const QByteArray out = rtf::write(doc);
    EXPECT_TRUE(out.contains(" Arial;")) << out.constData();
    EXPECT_TRUE(out.contains(" Times New Roman;")) << out.constData();
    // A face substituted for drawing must not appear in the written font table.
    EXPECT_FALSE(out.contains("Liberation")) << out.constData();
}

TEST(Rtf, UnrtfReadsWhatWeWrite)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    // findExecutable searches PATH; without unrtf the test is skipped, not failed.
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/install-deps.sh installs it)";
    pvtest::TempDataFolder dir;
    int n = 0;
    for (const QByteArray &sample : corpus()) {
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(sample, doc).ok);
        // Each sample gets its own file: s0.rtf, s1.rtf and so on.
        const QString path = dir.file(QStringLiteral("s%1.rtf").arg(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rtf::write(doc));
        f.close();
        QProcess p;
        p.start(unrtf, {QStringLiteral("--text"), path});
        // Thirty seconds per file; a hang fails the test instead of blocking it.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString shown = QString::fromLocal8Bit(p.readAllStandardOutput());
        // Every word of ASCII letters of the document shows in unrtf's text.
        static const QRegularExpression word(QStringLiteral("\\b[A-Za-z]{4,}\\b"));
        for (auto it = word.globalMatch(doc.toPlainText()); it.hasNext();) {
            const QString w = it.next().captured();
            EXPECT_TRUE(shown.contains(w)) << w.toStdString() << " missing from:\n" << shown.toStdString();
        }
    }
}

TEST(Rtf, MalformedInputGivesADocumentOrAClearFailure)
{
    struct Case
    {
        QByteArray rtf;
        bool ok;
        QString text; // plain text when ok, a word of the message otherwise
    };
    const Case cases[] = {
        {"", false, "rich text"},
        {"hello", false, "rich text"},
        {"{\\rtf1 abc", true, "abc"},
        {"{\\rtf1 abc}}}}", true, "abc"},
        {"{\\rtf1 {{{ abc", true, " abc"},
        {"{\\rtf1 x\\'4", true, "x"},
        {"{\\rtf1 x\\'", true, "x"},
        {"{\\rtf1 a\\'zzb}", true, "azzb"},
        {"{\\rtf1 \\fs999999999999999999 big}", true, "big"},
        {"{\\rtf1 \\unknownword123 x\\zz-5 y}", true, "xy"},
        {"{\\rtf1 {\\*\\unknown {nested \\} more} stuff}x}", true, "x"},
        {"{\\rtf1 \\bin99999999 abc}", true, ""},
        {"{\\rtf1 \\u99999999 xy}", true, "y"},
        {"{\\rtf1 x\\", true, "x"},
        {"{\\rtf1 \\" + QByteArray(100, 'q') + " z}", true, "z"},
        {"{\\rtf1 {\\colortbl;\\red300\\green-5\\blue;}\\cf1 x\\cf99 y}", true, "xy"},
        {"{\\rtf1 {\\fonttbl{\\f0 Arial}}\\f0\\f-7 x}", true, "x"},
        {"{\\rtf1 " + QByteArray(100000, '{') + "x", false, "nested"},
        {"{\\rtf1 " + QByteArray(rtf::kMaxInputBytes, 'a') + "}", false, "large"},
        {"{\\rtf1 \\uc99999 \\u65 abc}", true, "A"},
        {"{\\rtf1 a\x18\x01" "b\\'07\\u65532?c}", true, "abc"},
    };
    for (const Case &c : cases) {
        QTextDocument doc;
        const rtf::ReadResult r = rtf::read(c.rtf, doc);
        // Only the first 60 bytes are shown, since some inputs run to 100000 bytes or more.
        const std::string shown = c.rtf.left(60).toStdString();
        ASSERT_EQ(r.ok, c.ok) << shown << " " << r.error.toStdString();
        if (c.ok)
            EXPECT_EQ(doc.toPlainText(), c.text) << shown;
        else {
            // A failure must name its cause in the message and leave the document empty, with no
            // partial text.
            EXPECT_TRUE(r.error.contains(c.text, Qt::CaseInsensitive)) << r.error.toStdString();
            EXPECT_TRUE(doc.isEmpty());
        }
    }
}

TEST(Rtf, FontSizesAreBounded)
{
    struct Case
    {
        const char *rtf;
        qreal points;
    };
    // \fs counts half points, so \fs21 gives 10.5. Sizes are held between 1 and 1638 points:
    // \fs99999999 gives 1638, and \fs0 and \fs-40 give 1. Without any \fs the size is 12.
    const Case cases[] = {
        {"{\\rtf1 \\fs99999999 x}", 1638}, {"{\\rtf1 \\fs0 x}", 1}, {"{\\rtf1 \\fs-40 x}", 1},
        {"{\\rtf1 \\fs21 x}", 10.5},       {"{\\rtf1 x}", 12},
    };
    for (const Case &c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(QByteArray(c.rtf), doc).ok);
        EXPECT_EQ(doc.begin().begin().fragment().charFormat().fontPointSize(), c.points) << c.rtf;
    }
}

TEST(Rtf, LongTextIsReadWhole)
{
    QByteArray big = "{\\rtf1\\ansi ";
    // Each repetition adds a bold "word", a space, é and a paragraph end, so 20000 \par give 20001
    // blocks, the last of them after the final \par.
    for (int i = 0; i < 20000; ++i)
        big += "{\\b word} \\'e9\\par ";
    big += "}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(big, doc).ok);
    EXPECT_EQ(doc.blockCount(), 20001);
    EXPECT_EQ(doc.begin().text(), QStringLiteral("word é"));
}

} // namespace

} // namespace rtf_test
