/*
 * Holds rows of text cells for a table view, either all given at once or read window by window
 * through a Fetch callback that receives the last row held. The model always reports at least one
 * row, so an empty list shows a blank row: the edits here turn that blank row into the first data
 * row and back again with dataChanged instead of inserts and removals. appendStored reads every
 * remaining window before it looks for a matching key.
 */
#include "ui/cell_table_model.h"

#include <exception>

namespace kw {

CellTableModel::CellTableModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

void CellTableModel::setRows(QList<QStringList> rows) { setRows(std::move(rows), false, {}); }

void CellTableModel::setRows(QList<QStringList> rows, bool more, Fetch fetch) {
    beginResetModel();
    m_rows = std::move(rows);
    // Without a fetch function, more is ignored, so the single-argument setRows never asks for
    // further rows.
    m_more = more && fetch;
    m_fetch = std::move(fetch);
    endResetModel();
}

// Only the root has rows; child indexes never fetch.
bool CellTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_more; }

void CellTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // The view asks from its own event handling, where nobody could catch a store failure:
    // the list then simply ends here.
    std::pair<QList<QStringList>, bool> next;
    try {
        // The last row's cells serve as the cursor for the next window; an empty list passes no
        // cells.
        next = m_fetch(m_rows.isEmpty() ? QStringList() : m_rows.last());
    } catch (const std::exception&) {
        m_more = false;
        return;
    }
    m_more = next.second;
    if (next.first.isEmpty()) return;
    // The blank row is already showing, so the first window replaces it by a reset instead of
    // being inserted after it; m_more is passed back so it stays as fetched.
    if (m_rows.isEmpty()) {
        setRows(std::move(next.first), m_more, m_fetch);
        return;
    }
    // For example, 50 rows held and 20 fetched inserts rows 50 to 69.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + next.first.size()) - 1);
    m_rows << next.first;
    endInsertRows();
}

// Loops until the fetch reports no more rows, returns no rows or throws, so it may read the whole
// store.
void CellTableModel::fetchAll() {
    while (canFetchMore({})) fetchMore({});
}

int CellTableModel::appendStored(const QStringList& cells, int keyColumn) {
    // Reading every window first lets findRow see rows the view has not fetched yet.
    fetchAll();
    const int at = findRow(keyColumn, cells.value(keyColumn));
    if (at >= 0) {
        replaceRow(at, cells);
        return at;
    }
    appendRow(cells);
    return dataRows() - 1;
}

void CellTableModel::appendRow(const QStringList& cells) {
    // rowCount is already 1 for the blank row, so the count does not change and only row 0's data
    // does.
    if (m_rows.isEmpty()) {
        // The blank row becomes the first data row.
        m_rows << cells;
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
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
    // Removing the last row leaves rowCount at 1, so only the data of row 0 changes.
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
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(column) == value) return i;
    return -1;
}

int CellTableModel::rowCount(const QModelIndex& parent) const {
    // Never below 1, which is the blank row of an empty list.
    return parent.isValid() ? 0 : std::max(1, int(m_rows.size()));
}

int CellTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant CellTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // For the blank row, value() on an empty list yields empty strings.
    if (role == Qt::DisplayRole) return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (m_numeric.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant CellTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return m_headers.value(section);
    // Row numbers count from 1.
    return section + 1;
}

} // namespace kw
