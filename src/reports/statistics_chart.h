#pragma once
// The figures behind the report screens' charts: 营业统计's takings per day, week or month split
// by payment kind (one grouped query in the store, exact money), and 商品销售查询's ten best
// selling products (taken from the summary already read).
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "reports/sales_query.h"

namespace kw {
class Database;
struct QueryPart;

// Days for a month or less, weeks (from Monday) up to half a year, months beyond.
enum class ChartBucket { Day, Week, Month };
ChartBucket chartBucketFor(const QDate& from, const QDate& to);
QDate bucketStart(ChartBucket bucket, const QDate& day);
// The axis text of a bucket: "05-14", "05-11起", "2026-05".
QString bucketLabel(ChartBucket bucket, const QDate& start);

struct TakingsChart {
    ChartBucket bucket = ChartBucket::Day;
    QList<QDate> starts;           // every bucket of the range in order, empty ones included
    QStringList kinds;             // the payment kinds that occur, in the checkout's order
    QList<QList<Money>> amounts;   // [kind][bucket]: sums of 应收金额
    QList<Money> kindTotals;       // [kind]
    Money total;
    bool isEmpty() const { return kinds.isEmpty(); }
};
// The bills of a statistics condition (statisticsCondition) summed per settlement day and payment
// kind in the store, then gathered into buckets. 应收金额 is summed, as the screen's 挂账金额 and
// 免费金额 are, so the chart's totals are the screen's.
TakingsChart takingsChart(Database& db, const QueryPart& condition, const QDate& from, const QDate& to);
// The grouped statement alone (for its plan and the raw benchmark).
QString takingsChartSql(const QueryPart& condition);

// The `count` products of the largest amounts, largest first; equal amounts keep the summary's order.
QList<SalesSummaryRow> topProducts(const QList<SalesSummaryRow>& summary, int count = 10);

} // namespace kw
