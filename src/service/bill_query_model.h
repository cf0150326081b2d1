#pragma once
// The bills of 账单查询 as a model that reads them a page at a time by date, so the
// first rows of a month of a busy house show at once; the totals come from one SUM in the store.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include "data/records.h"
#include "service/service_queries.h"

namespace kw {
class Database;

class BillQueryModel : public QAbstractTableModel {
public:
    static constexpr int kPage = 200;
    explicit BillQueryModel(QObject* parent = nullptr);

    // Runs the query: the totals and the first page. Throws DbError.
    void query(Database& db, const BillFilter& filter);
    const BillTotals& totals() const { return m_totals; }
    qint64 total() const { return m_count; }
    const rec::Bill& bill(int row) const { return m_bills.at(row); }
    // Every bill of the query (reads the rest first), e.g. for printing.
    const QList<rec::Bill>& allBills();

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_bills.size()); }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    Database* m_db = nullptr;
    BillFilter m_filter;
    QList<rec::Bill> m_bills;
    mutable QList<QStringList> m_cells;   // per row, made when first shown
    BillTotals m_totals;
    qint64 m_count = 0;
};

// One page of the query after the given bill (nullptr = from the start), by settlement date
// and then entry order.
QList<rec::Bill> QueryBillsPage(Database& db, const BillFilter& f, const rec::Bill* after, int limit);
// Count and sums of the query, computed in the store.
BillTotals QueryBillTotals(Database& db, const BillFilter& f, qint64* count);

} // namespace kw
