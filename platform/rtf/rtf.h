#pragma once
// Rich text (RTF) to and from QTextDocument: what a Windows rich edit control
// writes and reads (font and colour tables, character and paragraph format,
// \'hh in code page 1252, \uN with \ucN). The input is bounded: a hostile
// text costs a failure message, never a crash, a hang or gigabytes.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace pv::rtf {

// Limits of what the reader accepts.
inline constexpr qsizetype kMaxInputBytes = 8 * 1024 * 1024;
inline constexpr int kMaxGroupDepth = 200;
inline constexpr int kMaxTableEntries = 4096; // fonts, colours
// Font sizes in half points: 1 to 1638 points.
inline constexpr int kMinHalfPoints = 2;
inline constexpr int kMaxHalfPoints = 3276;
// Twips per canvas pixel (1/96 inch), the unit of the document's margins.
inline constexpr double kTwipsPerPixel = 15.0;

struct ReadResult
{
    bool ok = false;
    QString error; // one sentence for the user when !ok
};

// Replaces doc's content with the document of rtf. On failure doc is left
// empty. Text after the closing brace of the document is ignored; a
// document whose closing braces are missing is read as far as it goes.
ReadResult read(const QByteArray &rtf, QTextDocument &doc);
// RTF kept as text (a memo field): its characters are bytes.
ReadResult read(const QString &rtf, QTextDocument &doc);

// Does the text look like rich text ("{\rtf" after blanks)?
bool looksLikeRtf(const QByteArray &bytes);
bool looksLikeRtf(const QString &text);

// The document as RTF, 7-bit: characters outside ASCII are written as \'hh
// (code page 1252) or \uN.
QByteArray write(const QTextDocument &doc);
QString writeString(const QTextDocument &doc);

// Font sizes: half points clamped into the accepted range.
int clampHalfPoints(qint64 halfPoints);

} // namespace pv::rtf
