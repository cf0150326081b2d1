// The grid report engine's layout of a long report: 10,000 rows of eight columns, all pages,
// with page totals and a grand total over two amount columns. Target: 50 ms.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include "report_engine/page_layout.h"
#include "report_engine/report_layout.h"
#include "report_fixture.h"

namespace {

void BM_LayOutReport10000Rows(benchmark::State& state) {
    const kw::ReportJob job = kwbench::longReport(10000);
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
