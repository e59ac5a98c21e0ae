#pragma once
// Reads the version block (the Windows version resource) of a program file:
// PE headers -> resource directory -> RT_VERSION -> VS_VERSIONINFO ->
// StringFileInfo. Every offset and length is checked against the data, so a
// truncated or damaged file gives no strings rather than a crash.
#include <QByteArray>
#include <QMap>
#include <QString>

namespace pv::version {

struct VersionBlock
{
    // "lang+codepage" of the first pair of the translation table, as eight
    // lower-case hex digits ("040904b0"); empty when there is none.
    QString translation;
    // The strings of the string table of that translation, by name
    // ("ProductVersion", "FileVersion", ...).
    QMap<QString, QString> strings;
};

// The version block of a PE image held in memory; empty when the image has
// none or is not a readable PE file.
VersionBlock readVersionBlock(const QByteArray &image);

// The raw VS_VERSIONINFO resource of a PE image (empty when none).
QByteArray findVersionResource(const QByteArray &image);

// Parses a VS_VERSIONINFO resource.
VersionBlock parseVersionResource(const QByteArray &resource);

// A named string of the file's version block, for the first translation;
// empty when the file is missing, unreadable, or lacks the string.
QString fileVersionString(const QString &path, const QString &name);

// Shorthand for the "ProductVersion" string.
QString productVersion(const QString &path);

} // namespace pv::version
