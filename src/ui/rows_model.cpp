/*
 * Serves text rows under fixed headers to Qt views. setRows swaps in every row inside a model
 * reset, so views reread it all, and data answers display text and alignment from the stored
 * cells.
 */
#include "ui/rows_model.h"

#include <algorithm>

namespace kw {

RowsModel::RowsModel(QStringList headers, QObject* parent) : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

void RowsModel::setRows(QList<QStringList> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex& parent) const {
    // An empty list still reports one row; it reads as empty text because cell uses QList::value,
    // which gives a default for an index out of range.
    return parent.isValid() ? 0 : std::max(1, int(m_rows.size()));
}

int RowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int((m_right.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace kw
