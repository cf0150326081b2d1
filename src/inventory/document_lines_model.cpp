/*
 * Holds the unsaved lines in a QList and shows them as a table with one column per header;
 * rowCount never drops below 1, so an empty list shows a single blank row that data() leaves
 * empty. append, replace, remove and clear send the matching model signals so that attached views
 * follow.
 */
#include "inventory/document_lines_model.h"

#include "data/formats.h"

namespace kw {

DocumentLinesModel::DocumentLinesModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

// Linear scan; the first line with that product number wins.
int DocumentLinesModel::findProduct(const QString& productNo) const {
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).productNo == productNo) return i;
    return -1;
}

Money DocumentLinesModel::total() const {
    Money sum;
    for (const DocumentLine& l : m_lines) sum += l.amount();
    return sum;
}

void DocumentLinesModel::append(const QList<DocumentLine>& lines) {
    if (lines.isEmpty()) return;
    // From empty the model is reset: the blank row already counts as row 0, so announcing an
    // insert would not match the new count. Otherwise 2 lines plus 3 announce rows 2 to 4.
    if (m_lines.isEmpty()) {
        beginResetModel();
        m_lines = lines;
        endResetModel();
        return;
    }
    beginInsertRows({}, int(m_lines.size()), int(m_lines.size() + lines.size()) - 1);
    m_lines << lines;
    endInsertRows();
}

void DocumentLinesModel::replace(int row, const DocumentLine& line) {
    if (!hasLine(row)) return;
    m_lines[row] = line;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DocumentLinesModel::remove(int row) {
    if (!hasLine(row)) return;
    // Removing the last line does not change the row count (still 1), so the model is reset
    // instead of announcing a removal.
    if (m_lines.size() == 1) {
        // The only line is blanked: the grid keeps its one empty row.
        clear();
        return;
    }
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
}

void DocumentLinesModel::clear() {
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

int DocumentLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max<int>(1, m_lines.size()); }

int DocumentLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant DocumentLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !hasLine(index.row())) return {};
    // Price, quantity and amount (columns 5 to 7) are right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() >= 5) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    const DocumentLine& l = m_lines.at(index.row());
    switch (index.column()) {
    case 0: return l.productType;
    case 1: return l.productNo;
    case 2: return l.productName;
    case 3: return l.shortCode;
    case 4: return l.unit;
    // Price and amount as stored, small ones by the "0.##" rule.
    case 5: return formatQuantity(l.unitPrice.toDouble());
    case 6: return formatQuantity(l.quantity);
    case 7: return formatQuantity(l.amount().toDouble());
    default: return {};
    }
}

QVariant DocumentLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace kw
