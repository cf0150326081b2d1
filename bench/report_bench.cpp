// The grid report engine's layout of a long report: 10,000 rows of eight columns, all pages,
// with page totals and a grand total over two amount columns. Target: 50 ms.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include "reports/page_layout.h"
#include "reports/report_layout.h"

namespace {

kw::ReportJob longReport(int rows) {
    kw::ReportJob job;
    job.columns = {{QStringLiteral("账单号"), 1800}, {QStringLiteral("餐台"), 800}, {QStringLiteral("结账时间"), 1900},
                   {QStringLiteral("品名"), 2400}, {QStringLiteral("数量"), 800}, {QStringLiteral("单价"), 1000},
                   {QStringLiteral("金额"), 1200}, {QStringLiteral("备注"), 1600}};
    const QStringList names = {QStringLiteral("宫保鸡丁"), QStringLiteral("鱼香肉丝"), QStringLiteral("清蒸鲈鱼"),
                               QStringLiteral("麻婆豆腐"), QStringLiteral("扬州炒饭")};
    job.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const int qty = i % 4 + 1;
        const int cents = 1800 + (i * 37) % 9000;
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
    job.printedAt = QDateTime(QDate(2026, 3, 5), QTime(22, 0));
    job.stamp = kw::ReportStamp(job.printedAt);
    return job;
}

void BM_LayOutReport10000Rows(benchmark::State& state) {
    const kw::ReportJob job = longReport(10000);
    kw::PageLayout layout;
    layout.pageTop.text = QStringLiteral("&UserData");
    layout.pageBottom.text = QStringLiteral("第&page页/共&PageCount页");
    int pages = 0;
    for (auto _ : state) {
        const kw::Result<kw::ReportDocument> doc = kw::LayOutReport(layout, job);
        if (doc.refused()) { state.SkipWithError(doc.message().toStdString().c_str()); return; }
        pages = int(doc->pages.size());
        benchmark::DoNotOptimize(doc->pages.constLast().grandTotalText);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutReport10000Rows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
