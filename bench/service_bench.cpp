// The front desk on a generated house of 500 tables in 8 areas with 40 open bills of 10
// lines: board fill, consumption grid, the conditional refresh check, confirming one ordered
// item (line + stock movement) and a whole checkout of a 30-line bill, on both engines.
// Order entry and checkout also report their median and 99th percentile per operation.
// PostgreSQL runs when KW_BENCH_PG names a server (libpq keywords; password from PGPASSFILE).
#include <benchmark/benchmark.h>
#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "service/board.h"
#include "data/table_lock.h"
#include "data/database.h"
#include "data/paths.h"
#include "data/settings.h"
#include "data/stores.h"
#include "demo/demo_data.h"
#include "service/checkout.h"
#include "service/order_entry.h"

namespace {

// Times front-desk service calls on a seeded store for each engine. Each store is built once, on
// the first store() call for its engine, and is cached in g_stores for the rest of the run; main
// clears the cache. When freshStores gives no store, the benchmark returns without iterating.
// Order entry and checkout time each operation themselves and pass their samples to percentiles.
// Checkout re-opens and refills its table outside the timing before each settle it measures.
std::map<kw::Engine, kw::Stores> g_stores;

// Starts with the demo restaurant at 500 tables and 40 open bills of 10 lines each, then replaces
// its areas inside one transaction.
void seed(kw::Database& db) {
    kw::DemoScale scale;
    scale.tables = 500;
    scale.openBills = 40;
    scale.linesPerBill = 10;
    kw::FillDemoRestaurant(db, scale);
    // Eight areas of the same size.
    kw::Transaction tx(db);
    // Removes every existing area first, so the eight inserted names are the only areas left.
    db.exec(QStringLiteral("DELETE FROM qyb"));
    for (int a = 1; a <= 8; ++a)
        db.exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES (?, 0)"), {QStringLiteral("区域%1").arg(a)});
    const kw::RowSet tables = db.query(QStringLiteral("SELECT 餐台编号 FROM ctb ORDER BY ID"));
    // Hands out areas round-robin in ID order: the table at index i gets area i % 8 + 1. Because
    // 500 = 8 × 62 + 4, areas 1 to 4 get 63 tables each and areas 5 to 8 get 62.
    for (int i = 0; i < tables.size(); ++i)
        db.exec(QStringLiteral("UPDATE ctb SET 餐台区域 = ? WHERE 餐台编号 = ?"), {QStringLiteral("区域%1").arg(i % 8 + 1), tables.at(i).text(u"餐台编号")});
    tx.commit();
}

// The seeding runs inside the first benchmark's call, before its timed loop. Later benchmarks on
// the same engine reuse the stored copy, including whatever rows earlier benchmarks wrote.
kw::Database* store(benchmark::State& state, kw::Engine engine) {
    auto it = g_stores.find(engine);
    if (it != g_stores.end()) return it->second.main.get();
    std::optional<kw::Stores> fresh = kwbench::freshStores(state, engine, QStringLiteral("kw_bench_service"));
    if (!fresh) return nullptr;
    kw::Stores s = *fresh;
    seed(*s.main);
    g_stores[engine] = s;
    return s.main.get();
}

void BM_FillBoardOneArea(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    for (auto _ : state) benchmark::DoNotOptimize(kw::FillBoard(*db, QStringLiteral("区域3")));
}

void BM_FillBoardAllTables(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    for (auto _ : state) benchmark::DoNotOptimize(kw::FillBoard(*db, kw::kAllAreas));
}

void BM_ShowTableConsumption(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    const QString table = kwbench::occupiedTable(*db);
    for (auto _ : state) benchmark::DoNotOptimize(kw::ShowTableConsumption(*db, table, QStringLiteral("占用")));
}

void BM_RefreshCheck(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    // The count is taken once. Nothing writes to the store during the loop, so each check sees the
    // same data that produced it.
    const kw::BoardCounts shown = kw::FillBoard(*db, QStringLiteral("区域3")).counts;
    for (auto _ : state) benchmark::DoNotOptimize(kw::BoardNeedsRefresh(*db, QStringLiteral("区域3"), shown));
}

void BM_OrderConfirmItem(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    kw::SessionState s;
    s.operatorName = QStringLiteral("admin");
    const kw::RowSet open = db->query(QStringLiteral("SELECT 餐台编号 FROM ctb WHERE 餐台状态 = '占用' ORDER BY ID"));
    // One entry for each occupied table whose lease was granted; tables that refuse a lease are
    // skipped.
    std::vector<kw::OrderEntry> entries;
    for (const kw::Row r : open) {
        const QString table = r.text(QStringLiteral("餐台编号"));
        auto lease = kw::TableLease::acquire(*db, *g_stores[kwbench::engineOf(state)].lock, {table});
        if (!lease.refused()) entries.emplace_back(*db, s, table, QStringLiteral("小王"), *lease);
    }
    // A stock-tracked product, so each item is a line and a stock movement.
    kw::ProductChoice tracked;
    for (const kw::ProductChoice& p : entries.front().products())
        if (p.isTracked()) { tracked = p; break; }
    std::vector<double> us;
    us.reserve(10000);
    size_t i = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        // Items rotate across the tables. With 40 entries, 10000 iterations give 250 items to each
        // table's bill.
        benchmark::DoNotOptimize(entries[i++ % entries.size()].add(tracked, 1));
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    kwbench::percentiles(state, us);
}

void BM_CheckoutBill30Lines(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    kw::SessionState s;
    s.operatorName = QStringLiteral("admin");
    // The first table in ID order that is marked available.
    const QString table = db->scalar(QStringLiteral("SELECT 餐台编号 FROM ctb WHERE 餐台状态 = '可用' ORDER BY ID")).toString();
    auto lease = kw::TableLease::acquire(*db, *g_stores[kwbench::engineOf(state)].lock, {table});
    if (lease.refused()) { state.SkipWithError("table busy"); return; }
    kw::OrderEntry entry(*db, s, table, QStringLiteral("小王"), *lease);
    const QList<kw::ProductChoice> products = entry.products();
    std::vector<double> us;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        // Outside the timing, the table is marked occupied again with a fixed open time and
        // waiter. Then 30 lines go in under one transaction, with quantities cycling 1, 2, 3 (ten
        // of each).
        db->exec(QStringLiteral("UPDATE ctb SET 餐台状态 = '占用', 开台时间 = '2026-01-01 18:00:00', 开台日期 = '2026-01-01', "
                                "开台时刻 = '18:00:00', 服务员 = '小王' WHERE 餐台编号 = ?"), {table});
        {
            kw::Transaction tx(*db);
            for (int l = 0; l < 30; ++l) (void)entry.add(products[l % products.size()], 1 + l % 3);
            tx.commit();
        }
        state.ResumeTiming();
        t.start();
        kw::Checkout c = kw::Checkout::forTable(*db, s, table);
        c.setPayment(QStringLiteral("100000"));
        // Settling repeats while the result is NumberTaken; each attempt falls inside the timing.
        while (*c.settle(*db, lease->get()) == kw::Checkout::SaveResult::NumberTaken) {}
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    kwbench::percentiles(state, us);
}

// Registers each benchmark twice, with the argument pg set to 0 and to 1.
void engines(benchmark::internal::Benchmark* b) { b->ArgName("pg")->Arg(0)->Arg(1); }

} // namespace

BENCHMARK(BM_FillBoardOneArea)->Apply(engines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillBoardAllTables)->Apply(engines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowTableConsumption)->Apply(engines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshCheck)->Apply(engines)->Unit(benchmark::kMicrosecond);
// A fixed count makes the sample size match the 10000 reserved slots.
BENCHMARK(BM_OrderConfirmItem)->Apply(engines)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckoutBill30Lines)->Apply(engines)->Iterations(300)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the cached stores while the application object still exists.
    g_stores.clear();
    return 0;
}
