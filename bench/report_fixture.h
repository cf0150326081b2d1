/*
 * Builds a fixed, synthetic report job in one inline function; each row's values come from its
 * index alone, so every call and every run gives the same rows. The report benchmark lays the job
 * out, and the page painting benchmark lays it out once and paints its pages.
 */
#pragma once
// The long report the report benchmarks lay out and paint: bills of a busy day, eight columns,
// page totals and a grand total over two amount columns.
#include <QDateTime>
#include "report_engine/report_layout.h"

namespace kwbench {

inline kw::ReportJob longReport(int rows) {
    kw::ReportJob job;
    job.columns = {{QStringLiteral("账单号"), 1800}, {QStringLiteral("餐台"), 800}, {QStringLiteral("结账时间"), 1900},
                   {QStringLiteral("品名"), 2400}, {QStringLiteral("数量"), 800}, {QStringLiteral("单价"), 1000},
                   {QStringLiteral("金额"), 1200}, {QStringLiteral("备注"), 1600}};
    const QStringList names = {QStringLiteral("宫保鸡丁"), QStringLiteral("鱼香肉丝"), QStringLiteral("清蒸鲈鱼"),
                               QStringLiteral("麻婆豆腐"), QStringLiteral("扬州炒饭")};
    job.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Quantity cycles 1, 2, 3, 4, and the unit price in cents runs from 1800 to 10799. For
        // example, i = 1 gives qty 2 and cents 1837, which prints as "18.37" with an amount of
        // "36.74".
        const int qty = i % 4 + 1;
        const int cents = 1800 + (i * 37) % 9000;
        // The bill suffix is i % 10000, padded to four digits, so jobs longer than 10000 rows
        // repeat bill numbers. The hour runs from 11 to 20 and the minute from 00 to 59, and a
        // remark appears on every seventh row.
        job.rows << QStringList{QStringLiteral("JZ20260305%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                                QStringLiteral("A%1").arg(i % 40 + 1),
                                QStringLiteral("2026-03-05 %1:%2:00").arg(11 + i % 10).arg(i % 60, 2, 10, QLatin1Char('0')),
                                names[i % names.size()], QString::number(qty),
                                QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')),
                                QStringLiteral("%1.%2").arg(cents * qty / 100).arg(cents * qty % 100, 2, 10, QLatin1Char('0')),
                                i % 7 == 0 ? QStringLiteral("少辣") : QString()};
    }
    job.title = QStringLiteral("商品销售明细表");
    job.subtitle = QStringLiteral("营业日期：2026-03-05");
    job.pageTotalSpec = QStringLiteral("数量|金额^0.00");
    job.grandTotalSpec = QStringLiteral("数量|金额^#,##0.00");
    // A fixed print time and a stamp built from it keep the printed text the same from run to run.
    job.printedAt = QDateTime(QDate(2026, 3, 5), QTime(22, 0));
    job.stamp = kw::ReportStamp(job.printedAt);
    return job;
}

} // namespace kwbench
