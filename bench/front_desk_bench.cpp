// The front desk's queries on three years of a busy house (300,000 bills, about 3,000,000
// lines, from the history generator) and, on a house of 500 open tables with 10 lines each,
// the kitchen board's refresh and the bill moves. Targets: a month's bill query ≤ 100 ms to
// the first rows shown, the kitchen refresh ≤ 20 ms, a move ≤ 10 ms. PostgreSQL runs when
// KW_BENCH_PG names a server; KW_BENCH_HISTORY_YEARS (default 3) sets the history's length.
#include <benchmark/benchmark.h>
#include "bench_support.h"

#include <QDate>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "service/board.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/table_lock.h"
#include "demo/demo_data.h"
#include "service/bill_moves.h"
#include "service/bill_query_model.h"
#include "service/kitchen_board.h"
#include "service/returns.h"
#include "service/service_queries.h"

namespace {

enum class House { History, Open };
std::map<std::pair<kw::Engine, House>, kw::Stores> g_stores;
std::vector<std::unique_ptr<QTemporaryDir>> g_dirs;

// Gives the filled store for the engine and house this benchmark runs on, creating and filling it
// on first use. The filling happens before the timed loop, so it never counts in a timing. On
// PostgreSQL, if freshStores yields nothing the result is null, and every caller returns at once
// without running its loop.
kw::Stores* stores(benchmark::State& state, House house) {
    const kw::Engine engine = kwbench::engineOf(state);
    const auto key = std::make_pair(engine, house);
    // A later benchmark on the same engine and house reuses the store this one filled. Writes made
    // by earlier benchmarks, such as the moves below, stay in it.
    if (auto it = g_stores.find(key); it != g_stores.end()) return &it->second;
    std::optional<kw::Stores> s;
    if (engine == kw::Engine::SQLite) {
        // Each SQLite store gets a temporary folder of its own, so the History and Open houses
        // never share a file. The folder is kept in g_dirs because a QTemporaryDir deletes its
        // folder when destroyed.
        g_dirs.push_back(std::make_unique<QTemporaryDir>());
        s = kw::OpenSqliteStores(g_dirs.back()->path() + QStringLiteral("/data"), true);
    } else {
        // The database name depends on the house, so the two houses can sit side by side on one
        // server.
        s = kwbench::freshStores(state, engine, house == House::History ? QStringLiteral("kw_bench_history") : QStringLiteral("kw_bench_open"));
        if (!s) return nullptr;
    }
    kw::DemoScale scale;
    if (house == House::History) {
        // When the variable is set, its integer value replaces the default of three years.
        const int years = qEnvironmentVariableIsSet("KW_BENCH_HISTORY_YEARS") ? qEnvironmentVariableIntValue("KW_BENCH_HISTORY_YEARS") : 3;
        scale = kw::HistoryScale(years);
    } else {
        scale.tables = 520;   // 500 open, 20 free for the table change
        // 500 bills of 10 lines each: 5,000 open lines for the kitchen and the moves.
        scale.openBills = 500;
        scale.linesPerBill = 10;
    }
    kw::FillDemoRestaurant(*s->main, scale);
    // The Stores value is copied into the map, and the address of the map's element is returned.
    // std::map never moves its nodes, so the pointer stays valid as other keys are added.
    return &(g_stores[key] = *s);
}

// Returns the first day of the month before today's. In January, addMonths(-1) steps back to
// December of the previous year. Callers take first.addMonths(1).addDays(-1) as the month's last
// day, so February ends on the 28th or 29th as the calendar has it.
QDate lastFullMonth() {
    const QDate today = kw::now().date();
    return QDate(today.year(), today.month(), 1).addMonths(-1);
}

// What 账单查询 does before its first rows show: the month's count and sums in the store, the
// first page and the texts of the rows on screen.
void BM_BillQueryMonthFirstRows(benchmark::State& state) {
    kw::Stores* s = stores(state, House::History);
    if (!s) return;
    const QDate first = lastFullMonth();
    // The model is built once; each pass re-queries it, the way the screen refreshes.
    kw::BillQueryModel model;
    for (auto _ : state) {
        model.query(*s->main, {first, first.addMonths(1).addDays(-1)});
        // Each cell's data() is read so that the texts of the visible rows are really built.
        // std::min keeps a month of fewer than 40 bills in range.
        for (int r = 0; r < std::min(40, model.rowCount()); ++r)
            for (int c = 0; c < model.columnCount(); ++c) benchmark::DoNotOptimize(model.index(r, c).data());
    }
    // The counter reports the month's bill count from the last pass.
    state.counters["bills"] = double(model.total());
}

// The whole month read, e.g. to print it.
void BM_BillQueryMonthAll(benchmark::State& state) {
    kw::Stores* s = stores(state, House::History);
    if (!s) return;
    const QDate first = lastFullMonth();
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<kw::rec::Bill> bills = kw::QueryBills(*s->main, {first, first.addMonths(1).addDays(-1)});
        rows = bills.size();
        // TotalsOf runs over the full list, as the month's summary line needs.
        benchmark::DoNotOptimize(kw::TotalsOf(bills));
    }
    state.counters["bills"] = double(rows);
}

void BM_BillQueryOneNumber(benchmark::State& state) {
    kw::Stores* s = stores(state, House::History);
    if (!s) return;
    // Takes the smallest bill number settled on or after the first day of last month, so the
    // lookup hits a bill that exists. The dates are compared as yyyy-MM-dd text.
    const QString number = s->main->scalar(QStringLiteral("SELECT MIN(结账单号) FROM zdb WHERE 结算日期 >= ?"),
                                           {lastFullMonth().toString(QStringLiteral("yyyy-MM-dd"))}).toString();
    // The date range is wide so that only the bill-number field narrows the result.
    kw::BillFilter f{QDate(2000, 1, 1), kw::now().date(), std::nullopt, kw::BillField::BillNo, number};
    for (auto _ : state) {
        const QList<kw::rec::Bill> bills = kw::QueryBills(*s->main, f);
        // Each pass also reads that bill's lines, as opening one bill shows them.
        const QList<kw::ConsumptionLine> lines = kw::lines::ofBill(*s->main, number);
        benchmark::DoNotOptimize(bills.size() + lines.size());
    }
}

void BM_ReturnsQueryMonth(benchmark::State& state) {
    kw::Stores* s = stores(state, House::History);
    if (!s) return;
    const QDate first = lastFullMonth();
    qsizetype rows = 0;
    for (auto _ : state) {
        // The last argument is an empty filter, so every returned line of the month counts.
        const QList<kw::SettledLine> lines = kw::ReturnLines(*s->main, first, first.addMonths(1).addDays(-1), {});
        rows = lines.size();
        // Builds each line's cells the way the returns grid shows them.
        for (const kw::SettledLine& l : lines) benchmark::DoNotOptimize(kw::returnLineCells(l));
    }
    state.counters["lines"] = double(rows);
}

void BM_KitchenRefresh(benchmark::State& state) {
    kw::Stores* s = stores(state, House::Open);
    if (!s) return;
    const QString table = kwbench::occupiedTable(*s->main);
    qsizetype waiting = 0;
    for (auto _ : state) {
        // A kitchen refresh is taken as these three reads together: the board of occupied tables
        // in every area, the list of waiting dishes, and one table's dishes.
        const kw::BoardFill fill = kw::FillBoard(*s->main, kw::kAllAreas, kw::BoardFilter::Occupied);
        const QList<kw::WaitingDish> dishes = kw::WaitingDishes(*s->main);
        const QList<kw::ConsumptionLine> lines = kw::KitchenDishes(*s->main, table);
        waiting = dishes.size();
        benchmark::DoNotOptimize(fill.items.size() + lines.size());
    }
    state.counters["waiting"] = double(waiting);
}

// Each iteration moves there and back: two moves.
void BM_ChangeTableTwoMoves(benchmark::State& state) {
    kw::Stores* s = stores(state, House::Open);
    if (!s) return;
    const QString from = kwbench::occupiedTable(*s->main);
    // The first free table; the Open house leaves 20 of them free.
    const QString free = kw::FreeTables(*s->main).value(0);
    for (auto _ : state) {
        // The move back restores the layout, so every pass starts from the same tables.
        for (const auto& [a, b] : {std::pair{from, free}, std::pair{free, from}}) {
            // Only the source table is leased. The lease lives for one move of the pair.
            auto lease = kw::TableLease::acquire(*s->main, *s->lock, {a});
            // After SkipWithError, the return leaves the timed loop at once.
            if (lease.refused() || kw::ChangeTable(*s->main, **lease, a, b).refused()) { state.SkipWithError("table change refused"); return; }
        }
    }
}

void BM_TransferDishTwoMoves(benchmark::State& state) {
    kw::Stores* s = stores(state, House::Open);
    if (!s) return;
    const QStringList open = kw::TransferTargets(*s->main, QString());
    // Entries 1 and 2 are the two tables that trade lines.
    const QString a = open.value(1), b = open.value(2);
    for (auto _ : state) {
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            // The first line of the source goes to the end of the destination.
            const kw::ConsumptionLine l = kw::lines::ofTable(*s->main, from).first();
            auto lease = kw::TableLease::acquire(*s->main, *s->lock, {from});
            if (lease.refused() || kw::TransferDish(*s->main, **lease, kw::LineKey{from, l.product, l.orderId}, to).refused()) {
                state.SkipWithError("transfer refused");
                return;
            }
        }
    }
}

void BM_MergeThenSplit(benchmark::State& state) {
    kw::Stores* s = stores(state, House::Open);
    if (!s) return;
    const QStringList open = kw::TransferTargets(*s->main, QString());
    // Entries 3 to 5 are separate from the entries 1 and 2 the transfer benchmark uses.
    const QString main = open.value(3);
    const QStringList members{open.value(4), open.value(5)};
    for (auto _ : state) {
        {
            auto lease = kw::TableLease::acquire(*s->main, *s->lock, {main});
            if (lease.refused() || kw::MergeBills(*s->main, **lease, main, members).refused()) { state.SkipWithError("merge refused"); return; }
        }
        if (kw::SplitBills(*s->main, *s->lock, members).refused()) { state.SkipWithError("split refused"); return; }
    }
}

// Runs each benchmark twice, with the argument 0 and then 1, named pg in the output; the argument
// picks the engine.
void engines(benchmark::internal::Benchmark* b) { b->ArgName("pg")->Arg(0)->Arg(1); }

} // namespace

BENCHMARK(BM_BillQueryMonthFirstRows)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillQueryMonthAll)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillQueryOneNumber)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReturnsQueryMonth)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitchenRefresh)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeTableTwoMoves)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferDishTwoMoves)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeThenSplit)->Apply(engines)->Unit(benchmark::kMillisecond);

// The library provides main(); no QCoreApplication is created in this program.
BENCHMARK_MAIN();
