// Spreadsheet export of a long list: 100,000 rows of 8 columns (codes, Chinese names, dates,
// quantities and amounts, as a sales or member list holds them) to the HTML worksheet and to
// the workbook. Wall-clock time of the whole export, file written and renamed into place;
// target at most 2 s each.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "report_engine/spreadsheet_export.h"

namespace {

// Rows are derived from their index. Row 3, for example, has quantity 4, price 1200 + 3 × 50 =
// 1250 cents ("12.50") and amount 4 × 1250 = 5000 cents ("50.00"). Its name 青岛啤酒 gets the unit 瓶,
// which every i % 6 == 3 row takes.
kw::SheetTable bigTable(int rows) {
    static const QString names[] = {QStringLiteral("宫保鸡丁"), QStringLiteral("鱼香肉丝"), QStringLiteral("清蒸鲈鱼"),
                                    QStringLiteral("青岛啤酒"), QStringLiteral("扬州炒饭"), QStringLiteral("酸辣汤")};
    kw::SheetTable t;
    t.sheetName = QStringLiteral("商品销售查询");
    t.headers = {QStringLiteral("单据号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                 QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("结账时间")};
    t.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const int qty = 1 + i % 9;
        const int cents = 1200 + (i % 97) * 50;
        t.rows.append(QStringList{QStringLiteral("JZ20240501%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                       QStringLiteral("%1").arg(i % 5000, 4, 10, QLatin1Char('0')),
                       names[i % 6], i % 6 == 3 ? QStringLiteral("瓶") : QStringLiteral("份"),
                       QString::number(qty),
                       QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')),
                       QStringLiteral("%1.%2").arg(qty * cents / 100).arg(qty * cents % 100, 2, 10, QLatin1Char('0')),
                       QStringLiteral("2024-05-01 18:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))});
    }
    return t;
}

void exportRows(benchmark::State& state, kw::SpreadsheetFormat format) {
    // The table is built before the loop, so only the export itself is timed.
    const kw::SheetTable table = bigTable(int(state.range(0)));
    QTemporaryDir dir;
    // Every iteration writes the same path, so the size read afterwards is that of the last
    // export.
    const QString path = dir.filePath(kw::defaultExportFileName(QStringLiteral("export"), format));
    for (auto _ : state) {
        const auto result = kw::exportSpreadsheet(path, table, format);
        // A refused export ends the case with the exporter's message instead of timing a run that
        // wrote nothing.
        if (result.refused()) {
            state.SkipWithError(result.message().toUtf8().constData());
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    // Items count rows exported across all iterations: 3 iterations × 100,000 rows = 300,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Wall-clock time over a fixed three iterations, since each run includes file writing.
BENCHMARK_CAPTURE(exportRows, xls, kw::SpreadsheetFormat::HtmlXls)
    ->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(exportRows, xlsx, kw::SpreadsheetFormat::Xlsx)
    ->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
