#pragma once
// The grid of the theater setup: one row per seating block, in theater
// order, typed into directly. Every cell written goes straight into the
// seating table; the row ends and the odd/even/all letter are checked first.
#include "seating/setupfiles.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

namespace pv::seating {

enum SeatingColumn { ColTheater, ColSection, ColFirstRow, ColLastRow, ColFirstSeat, ColLastSeat, ColOddEvenAll, ColUseRowI, ColumnCount };

// The field name of a grid column ("FIRSTROW").
QString seatingColumnField(int column);

class SeatingGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SeatingGridModel(SeatingSetupFiles &files, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Reads the rows again, in theater order (after a block was added or
    // deleted, or the table rolled back).
    void reload();
    // The record shown on a row, 0 for none; the row of a record, -1.
    int recordOf(int row) const;
    int rowOf(int record) const;
    // The table moved to the record of a row; false when there is none.
    bool goToRow(int row) const;

signals:
    // A field of the table was assigned.
    void fieldChanged();
    // A typed value could not be written; the row shows the stored one.
    void writeFailed(const QString &why);

private:
    // What a row shows, read when the rows are read or the row written.
    // Painting reads these alone: a view that moved the table to each row
    // it paints would leave a command acting on the last row painted.
    struct Row
    {
        int record = 0;
        QString theater;
        SeatingBlock block;
    };
    static Row readCurrent(const SEATING &t);

    SeatingSetupFiles &m_files;
    std::vector<Row> m_rows;
};

class SeatingCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    QWidget *openEditor() const { return m_editor; }
    // Ends the open edit: Esc drops it, any other key checks and writes it.
    void endEdit(int keyCode);

private:
    mutable QPointer<QWidget> m_editor;
};

class QBROWSER : public QTableView
{
    Q_OBJECT
public:
    QBROWSER(SeatingGridModel *model, QWidget *owner);
    SeatingGridModel *gridModel() const { return m_model; }
    SeatingCellDelegate *cellDelegate() const { return m_delegate; }
    // The end of a cell edit with the Windows key code that ended it (13
    // Enter, 27 Esc); nothing when no cell is being edited.
    void __ENDEDITFIELD(int keyCode);

private:
    SeatingGridModel *m_model;
    SeatingCellDelegate *m_delegate;
};

} // namespace pv::seating
