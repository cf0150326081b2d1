#pragma once
// A list of text rows under a header, as the back-office lists show them: the logic builds
// the rows, the view shows them. An empty list shows one blank row, as the system's lists
// always do. Cells beyond the headers (a row's key) are kept but not shown.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace kw {

class CellTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CellTableModel(QStringList headers, QObject* parent = nullptr);

    void setRows(QList<QStringList> rows);
    void appendRow(const QStringList& cells);     // returns nothing; the new row is the last one
    void replaceRow(int row, const QStringList& cells);
    void removeRow(int row);
    // Right-aligned columns (amounts).
    void setNumericColumns(const QList<int>& columns) { m_numeric = columns; }

    int dataRows() const { return int(m_rows.size()); }   // 0 when only the blank row shows
    QStringList rowCells(int row) const { return m_rows.value(row); }
    QString cell(int row, int column) const { return m_rows.value(row).value(column); }
    const QList<QStringList>& rows() const { return m_rows; }
    const QStringList& headers() const { return m_headers; }
    int findRow(int column, const QString& value) const;   // -1 when none

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    QList<QStringList> m_rows;
    QList<int> m_numeric;
};

} // namespace kw
