/*
 * Implements the text-row table model. An empty row list is shown as one blank row: rowCount never
 * drops below 1. Because of that, the changes between zero and one data row are reported with
 * dataChanged, not with insert or remove signals.
 */
#include "backoffice/cell_table_model.h"

namespace kw {

CellTableModel::CellTableModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

void CellTableModel::setRows(QList<QStringList> rows) {
    // A full model reset, so attached views rebuild everything and drop their current selection.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CellTableModel::appendRow(const QStringList& cells) {
    // Going from 0 to 1 data rows leaves rowCount at 1, so an insert signal would announce a row
    // the view already shows.
    if (m_rows.isEmpty()) {
        // The blank row becomes the first data row.
        m_rows << cells;
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
    // With 3 data rows the new row goes in at index 3, the position rowCount will report as the
    // last row.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows << cells;
    endInsertRows();
}

void CellTableModel::replaceRow(int row, const QStringList& cells) {
    if (row < 0 || row >= m_rows.size()) return;
    m_rows[row] = cells;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CellTableModel::removeRow(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    // Going from 1 to 0 data rows also leaves rowCount at 1, so the view only needs a repaint of
    // row 0.
    if (m_rows.size() == 1) {
        // The only row is blanked, not removed.
        m_rows.clear();
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

int CellTableModel::findRow(int column, const QString& value) const {
    // A linear scan that returns the first match. QStringList::value yields an empty string for a
    // row shorter than the column.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(column) == value) return i;
    return -1;
}

int CellTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(1, int(m_rows.size()));
}

int CellTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant CellTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // For the blank row, cell() reads from an empty list and so yields an empty string.
    if (role == Qt::DisplayRole) return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (m_numeric.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant CellTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return m_headers.value(section);
    // The vertical header shows 1-based row numbers, and the blank row is numbered 1.
    return section + 1;
}

} // namespace kw
