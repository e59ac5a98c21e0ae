#pragma once
// Writers of the delivered tables and folders, one per output. Each returns
// false with a message when its source is invalid or a file cannot be written.
#include <QMap>
#include <QSize>
#include <QString>

namespace pv::mktables {

// Design canvas size by format code, filled by writeFormats for the layouts.
using Canvases = QMap<QString, QSize>;

bool writeFormats(const QString &source, const QString &outDir, Canvases &canvases, QString &error);
bool writeLayouts(const QString &sourceDir, const QString &outDir, const Canvases &canvases, QString &error);
bool writeSeating(const QString &source, const QString &outDir, QString &error);
bool writeSeatList(const QString &outDir, QString &error);
bool writeSysset(const QString &source, const QString &outDir, QString &error);
bool writeAssets(const QString &outDir, QString &error);
bool copyFolder(const QString &from, const QString &to, QString &error);

} // namespace pv::mktables
