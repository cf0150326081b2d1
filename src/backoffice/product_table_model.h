#pragma once
// The product list of the back office as a table model, read one window at a time.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include "backoffice/catalog.h"

namespace kw {

// The product list of "基本商品管理": spb's columns 0–11 under their names, in entry order,
// read kWindow rows at a time as the view scrolls.
class ProductTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kWindow = 500;
    enum Column { Number, Name, ShortCode, Category, Unit, Cost, Price, Tracked, Commission, Alarm, Discounted, Ratio,
                  ColumnCount };
    explicit ProductTableModel(Catalog& catalog, QObject* parent = nullptr);

    // Starts over with a filter; returns the number of products it selects. Throws DbError.
    int fill(const ProductFilter& filter);
    int total() const { return m_total; }
    const rec::Product* product(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }
    // After an edit: the row shows the product as stored now (nothing when it is gone).
    void refreshRow(int row);
    void removeProductRow(int row);
    static QString cellText(const rec::Product& p, int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void loadFailed(const QString& message);

private:
    Catalog& m_catalog;
    Catalog::Query m_query;
    QList<rec::Product> m_rows;
    int m_total = 0;
    bool m_more = false;
};

} // namespace kw
