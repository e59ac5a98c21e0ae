#pragma once
// The data folder: the working folder at launch. Every data, picture and help
// file is named relative to it, and names resolve without regard to case.
#include <QString>

namespace pv::tables {

// The data folder's absolute path, ending with a separator.
QString dataFolder();
// A file of the data folder (or a relative path under it), resolved to the
// existing file whatever its case; the name as given when none exists.
QString dataPath(const QString &name);
bool dataFileExists(const QString &name);
// The picture folder "assets\" and the quick-help folder "qhfiles\".
QString assetsPath(const QString &name = QString());
QString quickHelpPath(const QString &name = QString());

} // namespace pv::tables
