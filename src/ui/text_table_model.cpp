/*
 * Serves rows of text and optional per-row foreground colours to a view; setRows swaps everything
 * under a full reset, while setRowColor changes one row and signals only that row's foreground.
 */
#include "ui/text_table_model.h"

namespace kw::ui {

TextTableModel::TextTableModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

void TextTableModel::setRows(QList<QStringList> rows, QList<QColor> colors) {
    beginResetModel();
    m_rows = std::move(rows);
    m_colors = std::move(colors);
    endResetModel();
}

void TextTableModel::setRowColor(int row, const QColor& color) {
    if (row < 0 || row >= m_rows.size()) return;
    while (m_colors.size() <= row) m_colors << QColor();
    m_colors[row] = color;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::ForegroundRole});
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    // value() gives an empty string for a column past the end of a short row.
    if (role == Qt::DisplayRole) return m_rows[index.row()].value(index.column());
    if (role == Qt::ForegroundRole && index.row() < m_colors.size() && m_colors[index.row()].isValid())
        return m_colors[index.row()];
    return {};
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace kw::ui
