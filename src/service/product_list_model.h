#pragma once
// The product list of order entry ("供选商品项目") as a table model: the rows of a category
// or a search, read one window at a time as the view scrolls to them. An empty list shows
// one blank row, as the system's lists always do.
#include <QAbstractTableModel>
#include <QHash>
#include "service/order_entry.h"

namespace kw {

class ProductListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Name, Pinyin, Category, Unit, Cost, Price, Tracked, Commission, Discounted, Ratio, Stock,
                  ColumnCount };
    static constexpr int kWindow = 200;   // rows read at a time

    explicit ProductListModel(OrderEntry& entry, QObject* parent = nullptr);

    // Starts the list over with the first window of a category, a search text or (both
    // empty) everything. Throws DbError; the list is then empty.
    void fill(const QString& category, const QString& text);
    const QString& category() const { return m_category; }
    const QString& text() const { return m_text; }

    int productCount() const { return int(m_rows.size()); }   // rows read so far
    const ProductChoice* product(int row) const;                // null for the blank row
    int rowOf(const QString& number) const;                     // -1 when not read (yet)
    QString cell(int row, int column) const;
    // Shows fresh stock on the rows of these products that were read.
    void updateStock(const QList<StockLevel>& levels);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // Reading a further window failed (the view asked for it, so nobody could catch it).
    void loadFailed(const QString& message);

private:
    void append(const ProductPage& page);
    OrderEntry& m_entry;
    QString m_category, m_text;
    QList<ProductChoice> m_rows;
    QHash<QString, int> m_rowOf;
    bool m_more = false;
};

} // namespace kw
