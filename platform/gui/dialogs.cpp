/*
 * Implements the standard dialogs declared in dialogs.h. OPENDIALOG, SAVEASDIALOG and FOLDERDIALOG
 * each build a request with its kind fixed and pass it to runFileDialog. That function hands the
 * request to the file answerer when one is set and otherwise runs a QFileDialog. The answerers are
 * function-local statics, and the scoped classes swap them in and out.
 */
#include "platform/gui/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>

namespace pv::gui {

namespace {
// Built on first use; an empty std::function means no answerer is set.
FileAnswerer &fileAnswerer()
{
    static FileAnswerer a;
    return a;
}

ColorAnswerer &colorAnswerer()
{
    static ColorAnswerer a;
    return a;
}

// "All Pictures (*.bmp *.jpg *.pcx *.tif)"
QString qtFilter(const FileFilter &f)
{
    // "*.bmp;*.jpg" becomes "*.bmp *.jpg", giving "All Pictures (*.bmp *.jpg)".
    QString patterns = f.pattern;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return f.description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

QString runFileDialog(const FileDialogRequest &r)
{
    // The answerer gets the request with its kind already set and replaces the dialog entirely.
    if (fileAnswerer())
        return fileAnswerer()(r);
    QFileDialog dlg(r.owner, r.caption);
    QStringList filters;
    for (const FileFilter &f : r.filters)
        filters << qtFilter(f);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // An out-of-range selectedFilter, such as 5 with two filters, falls back to the first
        // filter.
        dlg.selectNameFilter(filters.value(r.selectedFilter, filters.first()));
    }
    switch (r.kind) {
    case FileDialogKind::Open:
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::Save:
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogKind::Folder:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // An initialName that is a folder is applied after this and overrides it.
    if (!r.folder.isEmpty())
        dlg.setDirectory(r.folder);
    // A pattern as initial name only chooses what is listed.
    if (!r.initialName.isEmpty() && !r.initialName.contains(QLatin1Char('*'))) {
        // A folder given as the name opens there; the name box stays empty.
        if (r.kind == FileDialogKind::Folder || QFileInfo(r.initialName).isDir())
            dlg.setDirectory(r.initialName);
        else
            dlg.selectFile(r.initialName);
    }
    // Cancelling, or accepting with nothing selected, gives an empty string.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}
} // namespace

QString OPENDIALOG(const FileDialogRequest &request)
{
    // Works on a copy, so whatever kind the caller set is overridden without touching the caller's
    // request.
    FileDialogRequest r = request;
    r.kind = FileDialogKind::Open;
    return runFileDialog(r);
}

QString SAVEASDIALOG(const FileDialogRequest &request)
{
    FileDialogRequest r = request;
    r.kind = FileDialogKind::Save;
    return runFileDialog(r);
}

QString FOLDERDIALOG(QWidget *owner, const QString &caption, const QString &startFolder)
{
    FileDialogRequest r;
    r.owner = owner;
    r.kind = FileDialogKind::Folder;
    r.caption = caption;
    // As a folder kind, a non-empty start folder goes to setDirectory, not selectFile.
    r.initialName = startFolder;
    return runFileDialog(r);
}

std::optional<QColor> PALETTEDIALOG(QWidget *owner, const QColor &initial)
{
    if (colorAnswerer())
        return colorAnswerer()(owner, initial);
    // getColor returns an invalid colour on cancel, which becomes nullopt here.
    const QColor c = QColorDialog::getColor(initial, owner);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

// The previous answerer is moved out before the new one is installed, and the destructor restores
// it, so nested scopes unwind in reverse order.
ScopedFileAnswerer::ScopedFileAnswerer(FileAnswerer a) : m_previous(std::move(fileAnswerer()))
{
    fileAnswerer() = std::move(a);
}
ScopedFileAnswerer::~ScopedFileAnswerer() { fileAnswerer() = std::move(m_previous); }

ScopedColorAnswerer::ScopedColorAnswerer(ColorAnswerer a) : m_previous(std::move(colorAnswerer()))
{
    colorAnswerer() = std::move(a);
}
ScopedColorAnswerer::~ScopedColorAnswerer() { colorAnswerer() = std::move(m_previous); }

} // namespace pv::gui
