/*
 * Builds the FROM/WHERE tail of a date-range query and its bound values. The ? marks in sql are
 * matched in order by from, to, then extraArgs, so sql and args go together.
 */
#include "report_engine/query_part.h"

#include <QDate>

namespace kw {

QString storedDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString QueryPart::sql() const {
    return QStringLiteral(" FROM %1 WHERE %2 BETWEEN ? AND ?").arg(table, dateColumn) + extra;
}

QVariantList QueryPart::args() const { return QVariantList{from, to} + extraArgs; }

// Works on a copy, so conditions can be chained without changing the shared base query.
QueryPart QueryPart::with(const char* column, const QVariant& value) const {
    QueryPart q = *this;
    q.extra += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
    q.extraArgs << value;
    return q;
}

} // namespace kw
