/*
 * Shows the seating table as an editable grid. SeatingGridModel keeps one snapshot row per record,
 * read by reload and re-read after each write, so painting never moves the table. setData moves
 * the table to the row's record, assigns one field and commits, and on failure drops the change.
 * SeatingCellDelegate builds line editors sized to the fields and capitalises row and odd/even
 * cells as they are typed. It runs checkSeatingCell before it passes a modified value on to the
 * model. QBROWSER puts the model and the delegate into a table view and lets a caller end the open
 * edit with a key code.
 */
#include "seating/seatinggrid.h"

#include "platform/gui/msgbox.h"
#include "seating/cellchecks.h"

#include <QHeaderView>
#include <QLineEdit>

namespace pv::seating {

namespace {

// kFields, kCaptions and kWidths are indexed by SeatingColumn, so their order must match the enum.
const char *const kFields[] = {"THEATER", "SECTION", "FIRSTROW", "LASTROW", "FIRSTSEAT", "LASTSEAT", "ODDEVENALL", "USEROWI"};
const char *const kCaptions[] = {"Theater Name", "Section block", "First Row", "Last Row",
                                 "First Seat", "Last Seat", "Odd/Even/Both", "Use Row 'i'"};
// Widths in characters: the maximum length of a text editor and, capped at 20, the least width of
// the column.
const int kWidths[] = {25, 25, 3, 3, 4, 4, 1, 1};

bool upperCased(int column)
{
    return column == ColFirstRow || column == ColLastRow || column == ColOddEvenAll;
}

} // namespace

QString seatingColumnField(int column)
{
    // A column out of range gives an empty name, which checkSeatingCell does not know and so
    // accepts.
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kFields[column]) : QString();
}

SeatingGridModel::SeatingGridModel(SeatingSetupFiles &files, QObject *parent)
    : QAbstractTableModel(parent), m_files(files)
{
    reload();
}

SeatingGridModel::Row SeatingGridModel::readCurrent(const SEATING &t)
{
    return Row{t.RECNO(), t.THEATER().trimmed(), t.block()};
}

void SeatingGridModel::reload()
{
    beginResetModel();
    m_rows.clear();
    if (m_files.isOpen()) {
        SEATING &t = m_files.table();
        // A move that fails (a change it must write first cannot be) ends the list.
        for (bool more = t.GOTOP() && !t.EOF_(); more; more = t.SKIP(1) && !t.EOF_())
            m_rows.push_back(readCurrent(t));
        // The table is left on its first record after the read.
        t.GOTOP();
    }
    endResetModel();
}

int SeatingGridModel::recordOf(int row) const
{
    // Record 0 stands for no row, and goToRow refuses it.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].record : 0;
}

int SeatingGridModel::rowOf(int record) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].record == record)
            return int(i);
    return -1;
}

bool SeatingGridModel::goToRow(int row) const
{
    const int rec = recordOf(row);
    return rec > 0 && m_files.isOpen() && m_files.table().GOTO(rec);
}

int SeatingGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SeatingGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SeatingGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    const SeatingBlock &b = r.block;
    const int c = index.column();
    // The Use Row 'i' cell is only a check box and has no text in any role.
    if (c == ColUseRowI) {
        if (role == Qt::CheckStateRole)
            return b.useRowI ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (c) {
    case ColTheater: return r.theater;
    case ColSection: return b.section.trimmed();
    case ColFirstRow: return b.firstRow.trimmed();
    case ColLastRow: return b.lastRow.trimmed();
    case ColFirstSeat: return b.firstSeat;
    case ColLastSeat: return b.lastSeat;
    case ColOddEvenAll: return b.oddEvenAll.trimmed();
    default: return {};
    }
}

QVariant SeatingGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kCaptions[section]) : QVariant();
}

Qt::ItemFlags SeatingGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The check box column is toggled rather than edited, so it never gets an editor.
    return index.column() == ColUseRowI ? f | Qt::ItemIsUserCheckable : f | Qt::ItemIsEditable;
}

bool SeatingGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !goToRow(index.row()))
        return false;
    SEATING &t = m_files.table();
    bool ok = false;
    switch (index.column()) {
    case ColTheater: ok = t.setTHEATER(value.toString()); break;
    case ColSection: ok = t.setSECTION(value.toString()); break;
    // Row ends and the odd/even letter are stored without surrounding whitespace, matching what
    // data shows.
    case ColFirstRow: ok = t.setFIRSTROW(value.toString().trimmed()); break;
    case ColLastRow: ok = t.setLASTROW(value.toString().trimmed()); break;
    case ColFirstSeat:
    case ColLastSeat: {
        // A number the field cannot hold is refused, never bent to fit.
        const QString typed = value.toString();
        // useRowI and the other end play no part for seat columns; the check runs here too, so a
        // value set on the model by any path is refused.
        if (checkSeatingCell(seatingColumnField(index.column()), typed, false, {}).verdict == CellVerdict::Refuse)
            return false;
        // isSeatNumber has already proved the text is digits within 9999, so toInt cannot fail
        // here.
        const int n = typed.trimmed().toInt();
        ok = index.column() == ColFirstSeat ? t.setFIRSTSEAT(n) : t.setLASTSEAT(n);
        break;
    }
    case ColOddEvenAll: ok = t.setODDEVENALL(value.toString().trimmed()); break;
    case ColUseRowI:
        if (role != Qt::CheckStateRole)
            return false;
        ok = t.setUSEROWI(value.toInt() == Qt::Checked);
        break;
    default: return false;
    }
    // Nothing is committed unless the field assignment succeeded.
    ok = ok && t.COMMIT();
    const QString why = t.STATUS();
    if (!ok)
        t.dropChanges(); // what could not be written now must not be written at a later move or the close
    // The row shows what the table holds, the old value after a failure.
    m_rows[size_t(index.row())] = readCurrent(t);
    // Only the edited cell is reported as changed, though the whole row was read again.
    emit dataChanged(index, index);
    if (ok)
        emit fieldChanged();
    else
        emit writeFailed(why);
    return ok;
}

QWidget *SeatingCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const int c = index.column();
    QWidget *editor = nullptr;
    // Every text column gets a line editor; the check column gets the default editor.
    if (c >= 0 && c < ColUseRowI) {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        // Seat numbers take any text, so that one the field cannot hold is
        // refused with a message rather than cut short as it is typed.
        if (c == ColFirstSeat || c == ColLastSeat)
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else
            line->setMaxLength(kWidths[c]);
        if (upperCased(c)) {
            // Letters turn to capitals as they are typed.
            QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString &text) {
                // setText moves the cursor to the end and clears the modified flag, so both are
                // put back.
                const int at = line->cursorPosition();
                line->setText(text.toUpper());
                line->setCursorPosition(at);
                line->setModified(true);
            });
        }
        editor = line;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    // The open editor is kept for endEdit; the QPointer turns null if the widget is deleted
    // elsewhere.
    m_editor = editor;
    return editor;
}

void SeatingCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
        // Cleared so that setModelData can tell an untouched cell from a typed one.
        line->setModified(false);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void SeatingCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    auto *grid = qobject_cast<SeatingGridModel *>(model);
    const int c = index.column();
    if (line && grid && !line->isModified() && (c == ColFirstRow || c == ColLastRow || c == ColOddEvenAll))
        return; // a row end or odd/even cell left as it was is neither checked nor written
    // Unmodified text in the name and seat columns falls through and is written without a check.
    if (line && grid && line->isModified()) {
        const int otherColumn = c == ColFirstRow ? ColLastRow : ColFirstRow;
        const bool useRowI = model->index(index.row(), ColUseRowI).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // For seat and name columns the first row end is read as the other end, but the check
        // ignores it.
        const QString other = c == ColOddEvenAll ? QString() : model->index(index.row(), otherColumn).data(Qt::EditRole).toString();
        const CellCheck check = checkSeatingCell(seatingColumnField(c), line->text(), useRowI, other);
        if (check.verdict != CellVerdict::Accept)
            gui::WARNINGBOX(editor->window(), check.caption, check.text);
        if (check.verdict == CellVerdict::Refuse) {
            setEditorData(editor, index); // the previous value comes back
            return;
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void SeatingCellDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (m_editor == editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void SeatingCellDelegate::endEdit(int keyCode)
{
    QWidget *editor = m_editor;
    if (!editor)
        return;
    // With Esc the text is not committed and the model cache is reverted; any other key commits
    // first.
    if (keyCode != 27)
        emit commitData(editor);
    emit closeEditor(editor, keyCode == 27 ? QAbstractItemDelegate::RevertModelCache : QAbstractItemDelegate::NoHint);
}

QBROWSER::QBROWSER(SeatingGridModel *model, QWidget *owner)
    : QTableView(owner), m_model(model), m_delegate(new SeatingCellDelegate(this))
{
    setObjectName(QStringLiteral("QBROWSER"));
    setModel(model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press starts an edit, so typing over a cell replaces it without a double click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    const int charWidth = fontMetrics().averageCharWidth();
    for (int c = 0; c < ColumnCount; ++c) {
        const int captionWidth = fontMetrics().horizontalAdvance(QString::fromLatin1(kCaptions[c])) + 3 * charWidth;
        // Example: with an average character width of 7 pixels, the section column gets 20*7 = 140
        // pixels, since its 25 is capped at 20, or its caption width plus three characters when
        // that is wider.
        setColumnWidth(c, qMax(captionWidth, qMin(kWidths[c], 20) * charWidth));
    }
}

void QBROWSER::__ENDEDITFIELD(int keyCode)
{
    // The delegate does nothing when no editor is open.
    m_delegate->endEdit(keyCode);
}

} // namespace pv::seating
