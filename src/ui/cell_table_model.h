#pragma once
// A list of text rows under a header, as the back-office lists show them: the logic builds
// the rows, the view shows them. An empty list shows one blank row, as the system's lists
// always do. Cells beyond the headers (a row's key) are kept but not shown.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <functional>

namespace kw {

class CellTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CellTableModel(QStringList headers, QObject* parent = nullptr);

    // The rows after a given last row, and whether more follow.
    using Fetch = std::function<std::pair<QList<QStringList>, bool>(const QStringList& last)>;
    void setRows(QList<QStringList> rows);
    // The first window of a long list; the view asks for the next ones as it scrolls to them
    // (and printing or exporting reads them all).
    void setRows(QList<QStringList> rows, bool more, Fetch fetch);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void fetchAll();
    void appendRow(const QStringList& cells);     // the new row is the last one
    // A row just stored, in entry order: the windows not read yet are read first, and a row
    // they brought with the same key is refreshed instead of shown twice. Returns its row.
    int appendStored(const QStringList& cells, int keyColumn);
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
    Fetch m_fetch;
    bool m_more = false;
};

} // namespace kw
