// 营业统计, 营业利润分析 and 商品销售查询 on three years of a busy house (the history generator),
// each query beside the same statements run raw in an open session of the engine's own library
// (raw_session.h). Targets: a month's statistics ≤ 100 ms to rows and totals shown; three years
// ≤ 1.5 × raw; a year's product summary ≤ 1.5 × raw; the profit line grid on a click ≤ 5 ms;
// the takings chart of a year (its grouped query and buckets) ≤ 100 ms. The first query of a
// screen is measured too: on a connection of its own opened for it (the first screen of the
// process) and on a newly made worker (each later screen).
// PostgreSQL runs when KW_BENCH_PG names a server; KW_BENCH_HISTORY_YEARS (default 3);
// KW_BENCH_KEEP keeps the generated stores for the next run (bench_support.h).
#include <benchmark/benchmark.h>
#include "bench_support.h"
#include "raw_session.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <ctime>

#include "data/clock.h"
#include "data/database.h"
#include "data/records.h"
#include "demo/demo_data.h"
#include "report_engine/background_query.h"
#include "reports/sales_query.h"
#include "reports/statistics.h"
#include "reports/statistics_chart.h"
#include "report_engine/paged_query_model.h"
#include "data/consumption_line.h"

namespace {

int historyYears() {
    return qEnvironmentVariableIsSet("KW_BENCH_HISTORY_YEARS") ? qEnvironmentVariableIntValue("KW_BENCH_HISTORY_YEARS") : 3;
}

kw::Stores* stores(benchmark::State& state) {
    const int years = historyYears();
    return kwbench::seededStores(state, QStringLiteral("kw_bench_statistics_%1y").arg(years),
                                 [years](kw::Database& db) { kw::FillDemoRestaurant(db, kw::HistoryScale(years)); },
                                 kwbench::Settle::ServerStatistics);
}

struct Range { QDate from, to; };
Range lastFullMonth() {
    const QDate today = kw::now().date();
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addMonths(1).addDays(-1)};
}
Range lastYears(int years) { return {kw::now().date().addYears(-years), kw::now().date()}; }

using kwbench::withLiterals;

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void raw(benchmark::State& state, kw::Database& db, const QString& sql) { kwbench::rawIterations(state, db, sql); }

// What the statistics screen does before its rows and totals show: the sums, the first page,
// the texts of the rows on screen.
void statistics(benchmark::State& state, const Range& r) {
    kw::Stores* s = stores(state);
    if (!s) return;
    kw::PagedQueryModel* model = kw::statisticsModel(nullptr);
    qint64 bills = 0;
    const auto once = [&] {
        const kw::QueryPart c = kw::statisticsCondition(r.from, r.to, kw::StatsOption::All);
        bills = kw::statisticsTotals(*s->main, c).count;
        model->query(*s->main, c);
        for (int row = 0; row < std::min(40, model->rowCount()); ++row)
            for (int col = 0; col < model->columnCount(); ++col) benchmark::DoNotOptimize(model->index(row, col).data());
    };
    // Once before measuring, as the raw baseline is: the first query of a connection is
    // measured on its own (ColdConnection, NewScreen).
    once();
    for (auto _ : state) once();
    state.counters["bills"] = double(bills);
    delete model;
}

// The same as the screen runs it: the sums on a worker thread with a connection of its own
// (opened for each query), then the first page and the rows on screen on this thread.
void BM_StatisticsMonthOffThread(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    const Range r = lastFullMonth();
    kw::PagedQueryModel* model = kw::statisticsModel(nullptr);
    kw::BackgroundQuery worker;
    for (auto _ : state) {
        const kw::QueryPart c = kw::statisticsCondition(r.from, r.to, kw::StatsOption::All);
        kw::StatisticsTotals totals;
        worker.start(*s->main, [&](kw::Database& db, const std::atomic<bool>&) { totals = kw::statisticsTotals(db, c); },
                     [&](const QString&) {
                         model->query(*s->main, c);
                         for (int row = 0; row < std::min(40, model->rowCount()); ++row)
                             for (int col = 0; col < model->columnCount(); ++col) benchmark::DoNotOptimize(model->index(row, col).data());
                     });
        worker.wait();
        benchmark::DoNotOptimize(totals.due);
    }
    delete model;
}

QString statisticsRaw(const Range& r) {
    const kw::QueryPart c = kw::statisticsCondition(r.from, r.to, kw::StatsOption::All);
    const kw::PageStatement page = kw::pageStatement(c, kw::rec::Bill::selectColumns(), c.from, 0, kw::PagedQueryModel::kPage);
    return withLiterals(QStringLiteral("SELECT COUNT(*), SUM(应收金额), SUM(代金券), SUM(抹零金额), SUM(实收金额), "
                                  "SUM(CASE WHEN 结账方式 = '挂账' THEN 应收金额 ELSE 0 END), SUM(CASE WHEN 结账方式 = '免费' THEN 应收金额 ELSE 0 END)") +
                       c.sql() + QLatin1Char(';'), c.args()) +
           withLiterals(page.sql + QLatin1Char(';'), page.args);
}

// The first query of a screen: 营业统计's sums over three years on a connection opened for it,
// as the first report screen of the process runs them (the connection's opening included).
void BM_StatisticsThreeYearsColdConnection(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    const Range r = lastYears(3);
    const kw::QueryPart c = kw::statisticsCondition(r.from, r.to, kw::StatsOption::All);
    for (auto _ : state) {
        kw::Database db(s->main->config(), false);
        benchmark::DoNotOptimize(kw::statisticsTotals(db, c).count);
    }
}

// The same on a newly made worker, as every later report screen of the process starts: the
// worker of a screen that went before is taken from the pool of idle workers (made before
// measuring, as the screen opened earlier in the process would have).
void BM_StatisticsThreeYearsNewScreen(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    const Range r = lastYears(3);
    const kw::QueryPart c = kw::statisticsCondition(r.from, r.to, kw::StatsOption::All);
    {
        kw::BackgroundQuery earlier;
        earlier.start(*s->main, [&](kw::Database& db, const std::atomic<bool>&) { db.scalar(QStringLiteral("SELECT 1")); }, [](const QString&) {});
        earlier.wait();
    }
    double cpuMs = 0;
    for (auto _ : state) {
        auto worker = std::make_unique<kw::BackgroundQuery>();
        const double cpu0 = processCpuMs();
        QElapsedTimer t;
        t.start();
        worker->start(*s->main, [&](kw::Database& db, const std::atomic<bool>&) { benchmark::DoNotOptimize(kw::statisticsTotals(db, c).count); },
                      [](const QString&) {});
        worker->wait();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        cpuMs += processCpuMs() - cpu0;   // the worker thread's work is not in the CPU column
        worker.reset();   // the screen closes
    }
    state.counters["process_cpu_ms"] = cpuMs / double(state.iterations());
}

void BM_StatisticsMonth(benchmark::State& state) { statistics(state, lastFullMonth()); }
void BM_StatisticsThreeYears(benchmark::State& state) { statistics(state, lastYears(3)); }
void BM_StatisticsThreeYearsRaw(benchmark::State& state) {
    if (kw::Stores* s = stores(state)) raw(state, *s->main, statisticsRaw(lastYears(3)));
}

void BM_SalesSummaryYear(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    const Range r = lastYears(1);
    qsizetype products = 0;
    const auto once = [&] {
        const QList<kw::SalesSummaryRow> rows = kw::salesSummary(*s->main, kw::salesCondition(*s->main, {r.from, r.to, {}}));
        products = rows.size();
        for (const kw::SalesSummaryRow& row : rows) benchmark::DoNotOptimize(kw::salesSummaryCells(row));
    };
    once();   // as the raw baseline: warm, not the connection's first query
    for (auto _ : state) once();
    state.counters["products"] = double(products);
}

void BM_SalesSummaryYearRaw(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    const Range r = lastYears(1);
    const kw::QueryPart c = kw::salesCondition(*s->main, {r.from, r.to, {}});
    raw(state, *s->main, withLiterals(QStringLiteral("SELECT g.first_id, g.qty, g.amount, z.商品编号, z.商品名称 FROM "
                                                "(SELECT 商品编号, MIN(ID) AS first_id, SUM(消费数量) AS qty, SUM(消费金额) AS amount") +
                                     c.sql() + QStringLiteral(" GROUP BY 商品编号) g JOIN zdxx z ON z.ID = g.first_id ORDER BY g.first_id;"),
                                 c.args()));
}

// The 营业统计 chart of a year: the sums per day and payment kind grouped in the store, then
// gathered into months.
void BM_TakingsChartYear(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    const Range r = lastYears(1);
    const kw::QueryPart c = kw::statisticsCondition(r.from, r.to, kw::StatsOption::All);
    qsizetype buckets = 0;
    for (auto _ : state) {
        const kw::TakingsChart t = kw::takingsChart(*s->main, c, r.from, r.to);
        buckets = t.starts.size();
        benchmark::DoNotOptimize(t.total);
    }
    state.counters["buckets"] = double(buckets);
}

void BM_TakingsChartYearRaw(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    const Range r = lastYears(1);
    const kw::QueryPart c = kw::statisticsCondition(r.from, r.to, kw::StatsOption::All);
    raw(state, *s->main, withLiterals(kw::takingsChartSql(c) + QLatin1Char(';'), c.args()));
}

// A click in the profit bill grid: the bill's lines read and turned into the line grid's texts.
void BM_ProfitLinesClick(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    const Range r = lastFullMonth();
    const QString bill = s->main->scalar(QStringLiteral("SELECT MIN(结账单号) FROM zdb WHERE 结算日期 BETWEEN ? AND ?"),
                                         {kw::storedDate(r.from), kw::storedDate(r.to)}).toString();
    std::vector<double> us;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QList<QStringList> rows;
        for (const kw::ConsumptionLine& l : kw::lines::ofBill(*s->main, bill)) rows << kw::profitLineCells(l);
        benchmark::DoNotOptimize(rows.size());
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    kwbench::percentiles(state, us);
}

void engines(benchmark::internal::Benchmark* b) { b->ArgName("pg")->Arg(0)->Arg(1); }

} // namespace

BENCHMARK(BM_StatisticsMonth)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsMonthOffThread)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsThreeYears)->Apply(engines)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsThreeYearsColdConnection)->Apply(engines)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsThreeYearsNewScreen)->Apply(engines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsThreeYearsRaw)->Apply(engines)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesSummaryYear)->Apply(engines)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesSummaryYearRaw)->Apply(engines)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLinesClick)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TakingsChartYear)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TakingsChartYearRaw)->Apply(engines)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The stores close before the static objects of the store layer go away.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);   // the worker's results come back as events
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kwbench::closeSeededStores();
    return 0;
}
