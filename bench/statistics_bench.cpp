// 营业统计, 营业利润分析 and 商品销售查询 on three years of a busy house (the history generator),
// each query beside the same statements run raw by the engine's own client (sqlite3 / psql) in
// the same run. Targets: a month's statistics ≤ 100 ms to rows and totals shown; three years
// ≤ 1.5 × raw; a year's product summary ≤ 1.5 × raw; the profit line grid on a click ≤ 5 ms;
// the takings chart of a year (its grouped query and buckets) ≤ 100 ms.
// The raw figures subtract the client's own start-up (the same client running "SELECT 1").
// PostgreSQL runs when KW_BENCH_PG names a server; KW_BENCH_HISTORY_YEARS (default 3).
#include <benchmark/benchmark.h>
#include "bench_support.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "data/clock.h"
#include "data/database.h"
#include "data/records.h"
#include "demo/demo_data.h"
#include "reports/background_query.h"
#include "reports/sales_query.h"
#include "reports/statistics.h"
#include "reports/statistics_chart.h"
#include "reports/statistics_model.h"
#include "service/consumption_line.h"

namespace {

std::map<kw::Engine, kw::Stores> g_stores;
std::vector<std::unique_ptr<QTemporaryDir>> g_dirs;

kw::Stores* stores(benchmark::State& state) {
    const kw::Engine engine = kwbench::engineOf(state);
    if (auto it = g_stores.find(engine); it != g_stores.end()) return &it->second;
    std::optional<kw::Stores> s;
    if (engine == kw::Engine::SQLite) {
        g_dirs.push_back(std::make_unique<QTemporaryDir>());
        s = kw::OpenSqliteStores(g_dirs.back()->path() + QStringLiteral("/data"), true);
    } else {
        s = kwbench::freshStores(state, engine, QStringLiteral("kw_bench_statistics"));
        if (!s) return nullptr;
    }
    const int years = qEnvironmentVariableIsSet("KW_BENCH_HISTORY_YEARS") ? qEnvironmentVariableIntValue("KW_BENCH_HISTORY_YEARS") : 3;
    kw::FillDemoRestaurant(*s->main, kw::HistoryScale(years));
    return &(g_stores[engine] = *s);
}

struct Range { QDate from, to; };
Range lastFullMonth() {
    const QDate today = kw::now().date();
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addMonths(1).addDays(-1)};
}
Range lastYears(int years) { return {kw::now().date().addYears(-years), kw::now().date()}; }

// A statement with its arguments written in as literals, for the engine's client.
QString literal(QString sql, const QVariantList& args) {
    for (const QVariant& a : args) {
        const QString text = a.typeId() == QMetaType::QString ? QLatin1Char('\'') + a.toString() + QLatin1Char('\'') : a.toString();
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, text);
    }
    return sql;
}

// Milliseconds the engine's client takes for these statements (output discarded).
double clientMs(kw::Database& db, const QString& sql) {
    QProcess p;
    QStringList args;
    QString program;
    if (db.engine() == kw::Engine::SQLite) {
        program = QStringLiteral("sqlite3");
        args << db.config().sqlitePath;
    } else {
        program = QStringLiteral("psql");
        args << QStringLiteral("-q") << QStringLiteral("-o") << QStringLiteral("/dev/null") << db.config().pgConnection;
    }
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForStarted();
    p.write(sql.toUtf8() + "\n");
    p.closeWriteChannel();
    p.waitForFinished(-1);
    p.readAllStandardOutput();
    return double(t.nsecsElapsed()) / 1e6;
}

// The raw figure: the client on the statements less the client on "SELECT 1;".
void raw(benchmark::State& state, kw::Database& db, const QString& sql) {
    for (auto _ : state) {
        const double ms = clientMs(db, sql) - clientMs(db, QStringLiteral("SELECT 1;"));
        state.SetIterationTime(std::max(ms, 0.0) / 1000.0);
    }
}

// What the statistics screen does before its rows and totals show: the sums, the first page,
// the texts of the rows on screen.
void statistics(benchmark::State& state, const Range& r) {
    kw::Stores* s = stores(state);
    if (!s) return;
    kw::PagedQueryModel* model = kw::statisticsModel(nullptr);
    qint64 bills = 0;
    for (auto _ : state) {
        const kw::QueryPart c = kw::statisticsCondition(r.from, r.to, kw::StatsOption::All);
        bills = kw::statisticsTotals(*s->main, c).count;
        model->query(*s->main, c);
        for (int row = 0; row < std::min(40, model->rowCount()); ++row)
            for (int col = 0; col < model->columnCount(); ++col) benchmark::DoNotOptimize(model->index(row, col).data());
    }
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
    return literal(QStringLiteral("SELECT COUNT(*), SUM(应收金额), SUM(代金券), SUM(抹零金额), SUM(实收金额), "
                                  "SUM(CASE WHEN 结账方式 = '挂账' THEN 应收金额 ELSE 0 END), SUM(CASE WHEN 结账方式 = '免费' THEN 应收金额 ELSE 0 END)") +
                       c.sql() + QLatin1Char(';'), c.args()) +
           literal(page.sql + QLatin1Char(';'), page.args);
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
    for (auto _ : state) {
        const QList<kw::SalesSummaryRow> rows = kw::salesSummary(*s->main, kw::salesCondition(*s->main, {r.from, r.to, {}}));
        products = rows.size();
        for (const kw::SalesSummaryRow& row : rows) benchmark::DoNotOptimize(kw::salesSummaryCells(row));
    }
    state.counters["products"] = double(products);
}

void BM_SalesSummaryYearRaw(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    const Range r = lastYears(1);
    const kw::QueryPart c = kw::salesCondition(*s->main, {r.from, r.to, {}});
    raw(state, *s->main, literal(QStringLiteral("SELECT g.first_id, g.qty, g.amount, z.商品编号, z.商品名称 FROM "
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
    raw(state, *s->main, literal(kw::takingsChartSql(c) + QLatin1Char(';'), c.args()));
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
BENCHMARK(BM_StatisticsThreeYears)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsThreeYearsRaw)->Apply(engines)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesSummaryYear)->Apply(engines)->Unit(benchmark::kMillisecond);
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
    g_stores.clear();
    g_dirs.clear();
    return 0;
}
