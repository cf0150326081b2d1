/*
 * Sorts a date range into chart buckets and sums the takings per bucket and payment kind.
 * chartBucketFor picks day, week or month from the range's length, and bucketStart maps any day to
 * the first day of its bucket. takingsChart runs one grouped statement from takingsChartSql over
 * the condition, then adds each returned day into the bucket found through a hash keyed by bucket
 * start. Payment kinds are ordered as paymentKindTexts lists them, with any other kind sorted
 * after. topProducts ranks a summary already in memory.
 */
#include "reports/statistics_chart.h"

#include <QHash>
#include <algorithm>

#include "data/database.h"
#include "data/states.h"
#include "reports/statistics.h"

namespace kw {

ChartBucket chartBucketFor(const QDate& from, const QDate& to) {
    // Both ends count. 2024-05-01 to 2024-05-31 gives 30 + 1 = 31 days, so Day; 32 days give Week;
    // 184 days give Month.
    const qint64 days = from.daysTo(to) + 1;
    if (days <= 31) return ChartBucket::Day;
    if (days <= 183) return ChartBucket::Week;
    return ChartBucket::Month;
}

QDate bucketStart(ChartBucket bucket, const QDate& day) {
    switch (bucket) {
    case ChartBucket::Day: return day;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday (3) moves back 2 days to
    // its Monday.
    case ChartBucket::Week: return day.addDays(1 - day.dayOfWeek());
    case ChartBucket::Month: return QDate(day.year(), day.month(), 1);
    }
    return day;
}

QString bucketLabel(ChartBucket bucket, const QDate& start) {
    switch (bucket) {
    case ChartBucket::Day: return start.toString(QStringLiteral("MM-dd"));
    case ChartBucket::Week: return start.toString(QStringLiteral("MM-dd")) + QStringLiteral("起");
    case ChartBucket::Month: return start.toString(QStringLiteral("yyyy-MM"));
    }
    return {};
}

QString takingsChartSql(const QueryPart& c) {
    return QStringLiteral("SELECT %1 AS day, 结账方式 AS kind, SUM(应收金额) AS amount").arg(c.dateColumn) + c.sql() +
           QStringLiteral(" GROUP BY %1, 结账方式").arg(c.dateColumn);
}

TakingsChart takingsChart(Database& db, const QueryPart& c, const QDate& from, const QDate& to) {
    TakingsChart chart;
    chart.bucket = chartBucketFor(from, to);
    // The bucket is set before this check, so an invalid or reversed range still returns an empty
    // chart that carries a bucket kind.
    if (!from.isValid() || !to.isValid() || from > to) return chart;
    QHash<QDate, int> bucketOf;
    // The first start may lie before `from` (its Monday or the 1st of its month). The loop stops
    // only once a start passes `to`, so a partly covered last bucket is kept. Empty buckets are
    // kept as well.
    for (QDate d = bucketStart(chart.bucket, from); d <= to;) {
        bucketOf.insert(d, int(chart.starts.size()));
        chart.starts << d;
        d = chart.bucket == ChartBucket::Day ? d.addDays(1) : chart.bucket == ChartBucket::Week ? d.addDays(7) : d.addMonths(1);
    }
    // Per kind and bucket; kinds are put in the checkout's order afterwards, unknown texts last.
    QHash<QString, QList<Money>> perKind;
    for (const Row r : db.query(takingsChartSql(c), c.args())) {
        const QDate day = QDate::fromString(r.text(u"day"), QStringLiteral("yyyy-MM-dd"));
        // A day outside every bucket, or text that does not parse, finds no start in the hash,
        // gets -1 and is dropped.
        const int b = bucketOf.value(bucketStart(chart.bucket, day), -1);
        if (b < 0) continue;
        QList<Money>& row = perKind[r.text(u"kind")];
        // The first row of a kind zero-fills its list to the bucket count, so amounts[kind] always
        // has one entry per bucket.
        if (row.isEmpty()) row.resize(chart.starts.size());
        row[b] += Money::fromDb(r.value(u"amount"));
    }
    // Known kinds come first in the checkout's order. Kinds the list lacks are appended after them
    // in sorted text order, so the order stays stable between queries.
    QStringList kinds = paymentKindTexts();
    QStringList others = perKind.keys();
    others.sort();
    for (const QString& k : others)
        if (!kinds.contains(k)) kinds << k;
    for (const QString& k : kinds) {
        const auto it = perKind.constFind(k);
        // Kinds without rows are skipped, so chart.kinds holds only the kinds that occur, and
        // isEmpty means no bill matched.
        if (it == perKind.cend()) continue;
        Money sum;
        for (const Money& m : *it) sum += m;
        chart.kinds << k;
        chart.amounts << *it;
        chart.kindTotals << sum;
        chart.total += sum;
    }
    return chart;
}

QList<SalesSummaryRow> topProducts(const QList<SalesSummaryRow>& summary, int count) {
    QList<SalesSummaryRow> rows = summary;
    // Comparing b < a sorts largest first, and stable_sort keeps equal amounts in the summary's
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const SalesSummaryRow& a, const SalesSummaryRow& b) { return b.amount < a.amount; });
    // A count at or above the size keeps every row.
    if (rows.size() > count) rows.resize(count);
    return rows;
}

} // namespace kw
