#pragma once
// The standard colour, file and folder dialogs. Like message boxes, each goes
// through one place so tests can answer instead of a user.
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace pv::gui {

struct FileFilter
{
    QString description;   // "All Pictures"
    QString pattern;       // "*.bmp;*.jpg;*.pcx;*.tif"
};

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogRequest
{
    QWidget *owner = nullptr;
    FileDialogKind kind = FileDialogKind::Open;
    QString caption;
    QString initialName;           // file name, pattern or folder shown at first
    QString folder;                // folder shown at first; empty: the dialog's own choice
    QList<FileFilter> filters;
    int selectedFilter = 0;        // index into filters
};

// The file or folder chosen; empty when the dialog was cancelled.
QString OPENDIALOG(const FileDialogRequest &request);
QString SAVEASDIALOG(const FileDialogRequest &request);
QString FOLDERDIALOG(QWidget *owner, const QString &caption, const QString &startFolder = {});

// The colour dialog: the colour chosen, or nothing when cancelled.
std::optional<QColor> PALETTEDIALOG(QWidget *owner, const QColor &initial);

// Tests answer file and colour dialogs with these; an unset answerer shows the real dialog.
using FileAnswerer = std::function<QString(const FileDialogRequest &)>;
using ColorAnswerer = std::function<std::optional<QColor>(QWidget *owner, const QColor &initial)>;

class ScopedFileAnswerer
{
public:
    explicit ScopedFileAnswerer(FileAnswerer answerer);
    ~ScopedFileAnswerer();
private:
    FileAnswerer m_previous;
};

class ScopedColorAnswerer
{
public:
    explicit ScopedColorAnswerer(ColorAnswerer answerer);
    ~ScopedColorAnswerer();
private:
    ColorAnswerer m_previous;
};

} // namespace pv::gui
