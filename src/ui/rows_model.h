#pragma once
// Plain text rows under a header as a table model: the lists of areas, tables, employees,
// commission lines, warehouses and suppliers.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace kw {

// Text rows; an empty list shows one blank row, as the system's lists always do.
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QStringList headers, QObject* parent = nullptr);
    void setRows(QList<QStringList> rows);
    void setRightAligned(QList<int> columns) { m_right = std::move(columns); }
    int count() const { return int(m_rows.size()); }       // real rows, the blank one not counted
    QStringList rowCells(int row) const { return m_rows.value(row); }
    QString cell(int row, int column) const { return m_rows.value(row).value(column); }
    const QList<QStringList>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    QList<QStringList> m_rows;
    QList<int> m_right;
};

} // namespace kw
