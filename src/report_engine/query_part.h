#pragma once
// The range query under every paged list and its sums: a range of one stored text date
// column plus further conditions, whose pages follow the date column's index.
#include <QString>
#include <QVariantList>

class QDate;

namespace kw {

// A query over a range of one text date column (both ends included) and further conditions:
// its pages, its sums and its groups share it. Pages follow the date column's index.
struct QueryPart {
    QString table, dateColumn;
    QString from, to;             // stored dates
    QString extra;                // " AND …"
    QVariantList extraArgs;
    QString sql() const;          // " FROM … WHERE …"
    QVariantList args() const;
    QueryPart with(const char* column, const QVariant& value) const;   // and column = value
};

// The stored text of a date ("yyyy-MM-dd", as 结算日期 and 销售日期 hold it).
QString storedDate(const QDate& d);

} // namespace kw
