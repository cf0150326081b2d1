/*
 * Implements the paged model. query() resets the model and reads the first page; fetchMore,
 * allRows and readAll then append further pages through nextPage. nextPage builds each page's
 * statement with pageStatement from a cursor holding the last date and ID read. The cursor, m_more
 * and m_db are state shared by all of these: canFetchMore needs both a database and a full last
 * page, so clear() or a failed query stops every further fetch.
 */
#include "report_engine/paged_query_model.h"

#include "data/database.h"
#include "data/records.h"
#include "report_engine/background_query.h"

namespace kw {

PagedQueryModel::PagedQueryModel(QStringList headers, QString columns, Cells cells, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)), m_columns(std::move(columns)), m_cells(std::move(cells)) {}

// Rows on the cursor's own date pass the BETWEEN lower bound and also need a larger ID, while rows
// on later dates pass on the date alone. After a page ending on date D with ID 17, the next page
// takes D's rows with IDs above 17 and then the rows of later dates.
PageStatement pageStatement(const QueryPart& q, const QString& columns, const QString& afterDate, qint64 afterId, int limit) {
    PageStatement st;
    st.sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?%4 AND (%3 > ? OR ID > ?) ORDER BY %3, ID LIMIT ?")
                 .arg(columns, q.table, q.dateColumn, q.extra);
    st.args = QVariantList{afterDate, q.to} + q.extraArgs + QVariantList{afterDate, afterId, limit};
    return st;
}

QList<QStringList> PagedQueryModel::nextPage(int limit) {
    const PageStatement st = pageStatement(m_condition, m_columns, m_lastDate, m_lastId, limit);
    QList<QStringList> out;
    for (const Row r : m_db->query(st.sql, st.args)) {
        out << m_cells(r);
        m_lastDate = r.text(m_condition.dateColumn);
        m_lastId = r.integer(u"ID");
    }
    // A short page ends the query. A page of exactly limit rows leaves m_more set, so the next
    // fetch reads an empty page, which clears m_more and which fetchMore drops.
    m_more = out.size() == limit;
    return out;
}

void PagedQueryModel::query(Database& db, const QueryPart& condition) {
    beginResetModel();
    m_db = &db;
    m_condition = condition;
    m_rows.clear();
    m_lastDate = condition.from;
    m_lastId = 0;
    m_more = false;
    try {
        m_rows = nextPage();
    } catch (...) {
        m_db = nullptr;
        endResetModel();
        throw;
    }
    endResetModel();
}

void PagedQueryModel::clear() {
    beginResetModel();
    m_db = nullptr;
    m_rows.clear();
    m_more = false;
    endResetModel();
}

QVariant PagedQueryModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole && index.isValid() && m_rightAligned.contains(index.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size()) return {};
    return m_rows.at(index.row()).value(index.column());
}

QVariant PagedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PagedQueryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    QList<QStringList> more = nextPage();
    if (more.isEmpty()) return;
    // With 200 rows held and 200 more read, rows 200 to 399 are announced as inserted.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size() - 1));
    m_rows += more;
    endInsertRows();
}

const QList<QStringList>& PagedQueryModel::allRows() {
    while (canFetchMore({})) fetchMore({});
    return m_rows;
}

const QList<QStringList>& PagedQueryModel::readAll(const std::atomic<bool>& cancelled) {
    constexpr int kBulkPage = 5000;
    while (canFetchMore({})) {
        if (cancelled) throw QueryCancelled();
        QList<QStringList> more = nextPage(kBulkPage);
        if (more.isEmpty()) break;
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size() - 1));
        m_rows += more;
        endInsertRows();
    }
    return m_rows;
}

} // namespace kw
