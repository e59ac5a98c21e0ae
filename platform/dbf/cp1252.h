#pragma once
// Windows-1252 on disk, QString in memory. Qt 6 has no converter for it.
#include <QByteArray>
#include <QString>

namespace pv::dbf {

QString fromCp1252(const char *data, qsizetype size);
inline QString fromCp1252(const QByteArray &bytes) { return fromCp1252(bytes.constData(), bytes.size()); }
// Characters that Windows-1252 cannot hold become '?', one byte per character.
QByteArray toCp1252(const QString &text);
// Encodes at most max characters of text into out; returns the bytes written.
// *lossless turns false when a character had to become '?'.
qsizetype toCp1252(const QString &text, char *out, qsizetype max, bool *lossless = nullptr);

} // namespace pv::dbf
