#pragma once
// A read-only list over one query that reads its rows a page at a time in entry order (ID), as
// the view asks for them: a year of bills or lines shows its first rows at once and never
// turns into millions of cells. The report screens use it for every list that can grow.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <atomic>
#include <functional>
#include "report_engine/query_part.h"

namespace kw {
class Database;
class Row;

// The statement of one page: rows after (afterDate, afterId) in the order of the date column's
// index, (date, ID). The range starts at the last date read, so a page never walks again over
// the rows of earlier pages.
struct PageStatement {
    QString sql;
    QVariantList args;
};
PageStatement pageStatement(const QueryPart& q, const QString& columns, const QString& afterDate, qint64 afterId, int limit);

class PagedQueryModel : public QAbstractTableModel {
public:
    static constexpr int kPage = 200;
    using Cells = std::function<QStringList(const Row&)>;
    // `columns`: the SELECT list (must include ID and the date column); `cells`: one row's texts under `headers`.
    PagedQueryModel(QStringList headers, QString columns, Cells cells, QObject* parent = nullptr);

    // Runs the query and reads its first page. Throws DbError.
    void query(Database& db, const QueryPart& condition);
    void clear();
    void setRightAligned(const QList<int>& columns) { m_rightAligned = columns; }   // amounts, quantities
    QStringList rowCells(int row) const { return m_rows.value(row); }
    // Every row of the query (reads the rest first), e.g. for printing and export.
    const QList<QStringList>& allRows();
    // The same in pages of thousands, for a model filled on a worker thread: stops with a
    // QueryCancelled (background_query.h) between pages once `cancelled` turns true.
    const QList<QStringList>& readAll(const std::atomic<bool>& cancelled);
    const QueryPart& condition() const { return m_condition; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_headers.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && m_db && m_more; }
    void fetchMore(const QModelIndex& parent) override;

private:
    QList<QStringList> nextPage(int limit = kPage);
    QStringList m_headers;
    QString m_columns;
    Cells m_cells;
    Database* m_db = nullptr;
    QueryPart m_condition;
    QList<QStringList> m_rows;
    QString m_lastDate;
    qint64 m_lastId = 0;
    bool m_more = false;
    QList<int> m_rightAligned;
};

} // namespace kw
