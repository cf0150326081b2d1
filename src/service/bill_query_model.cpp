/*
 * Lists a bill query page by page. QueryBillsPage continues after the last loaded bill by
 * (settlement date, ID), and QueryBillTotals gets the count and sums in one aggregate query.
 * query() runs both, then resets the model. fetchMore appends the next kPage bills while fewer
 * than the counted total are loaded. Display strings are made lazily into m_cells, and allBills
 * pulls every remaining page for printing.
 */
#include "service/bill_query_model.h"

#include "data/database.h"

namespace kw {

// The statement from BillQueryCondition starts at FROM and already has its WHERE, since the page
// condition is appended with AND. Arguments follow placeholder order: the filter's, then date,
// date, ID, then the limit. Example: after a bill of date D with ID 57, the next page holds later
// dates plus date-D bills with ID above 57.
QList<rec::Bill> QueryBillsPage(Database& db, const BillFilter& f, const rec::Bill* after, int limit) {
    Statement st = BillQueryCondition(f);
    // Pages follow (date, entry) so the date index serves them: paging by ID alone lets
    // SQLite walk every bill from the first one to reach a recent month.
    QString page;
    if (after) {
        page = QStringLiteral(" AND (结算日期 > ? OR (结算日期 = ? AND ID > ?))");
        st.args << after->settleDate << after->settleDate << after->id;
    }
    st.sql = QStringLiteral("SELECT ") + rec::Bill::selectColumns() + st.sql + page + QStringLiteral(" ORDER BY 结算日期, ID LIMIT ?");
    st.args << limit;
    QList<rec::Bill> out;
    for (const Row r : db.query(st.sql, st.args)) out << rec::Bill::fromRow(r);
    return out;
}

// count may be null when only the sums are wanted. The sums pass through Money::fromDb, since SUM
// over no rows yields NULL.
BillTotals QueryBillTotals(Database& db, const BillFilter& f, qint64* count) {
    const Statement st = BillQueryCondition(f);
    const Row r = db.query(QStringLiteral("SELECT COUNT(*) AS n, SUM(应收金额) AS due, SUM(代金券) AS voucher, SUM(抹零金额) AS zeroing, "
                                          "SUM(实收金额) AS received") + st.sql, st.args).first();
    if (count) *count = r.integer(u"n");
    return {Money::fromDb(r.value(u"due")), Money::fromDb(r.value(u"voucher")), Money::fromDb(r.value(u"zeroing")),
            Money::fromDb(r.value(u"received"))};
}

BillQueryModel::BillQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

// Both queries run before beginResetModel, so a DbError leaves the shown rows, filter and totals
// untouched.
void BillQueryModel::query(Database& db, const BillFilter& filter) {
    qint64 count = 0;
    const BillTotals totals = QueryBillTotals(db, filter, &count);
    QList<rec::Bill> first = QueryBillsPage(db, filter, nullptr, kPage);
    beginResetModel();
    m_db = &db;
    m_filter = filter;
    m_totals = totals;
    m_count = count;
    m_bills = std::move(first);
    m_cells.clear();
    endResetModel();
}

int BillQueryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(billQueryHeaders().size()); }

QVariant BillQueryModel::data(const QModelIndex& index, int role) const {
    // Rows are built in order up to the requested one, so m_cells index i always matches m_bills
    // index i. query() clears the cache and fetchMore only appends, which keeps that alignment.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_bills.size()) return {};
    while (m_cells.size() <= index.row()) m_cells << billQueryCells(m_bills.at(m_cells.size()));
    return m_cells.at(index.row()).value(index.column());
}

QVariant BillQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return billQueryHeaders().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// m_db is null until the first query, so a fresh model never fetches.
bool BillQueryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_db && m_bills.size() < m_count;
}

void BillQueryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    QList<rec::Bill> more = QueryBillsPage(*m_db, m_filter, &m_bills.constLast(), kPage);
    // Setting m_count to the loaded size makes canFetchMore false, which ends the view's fetching
    // and the loop in allBills.
    if (more.isEmpty()) {   // fewer than counted: rows went away meanwhile
        m_count = m_bills.size();
        return;
    }
    beginInsertRows({}, int(m_bills.size()), int(m_bills.size() + more.size() - 1));
    m_bills += more;
    endInsertRows();
}

// Stops when a fetch adds nothing, so a page that returns no bills cannot loop forever.
const QList<rec::Bill>& BillQueryModel::allBills() {
    while (canFetchMore({})) {
        const qsizetype before = m_bills.size();
        fetchMore({});
        if (m_bills.size() == before) break;
    }
    return m_bills;
}

} // namespace kw
