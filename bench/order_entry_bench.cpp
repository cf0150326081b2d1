// Order entry on a big store: the demo restaurant with its catalog brought to 100,000
// products and 20,000 members (FillBigCatalog). Opening the screen (categories, the table's
// lines, the first window of the first category), the product list's windows, searches by
// short code, number and name, and one confirmed item as the screen does it (check, add,
// refresh of the moved stock rows), on both engines. The list is the screen's own model.
// PostgreSQL runs when KW_BENCH_PG names a server (libpq keywords; password from PGPASSFILE).
#include <benchmark/benchmark.h>
#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "service/board.h"
#include "data/database.h"
#include "data/paths.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "demo/demo_data.h"
#include "service/order_entry.h"
#include "service/product_list_model.h"

namespace {

constexpr int kProducts = 100000;
constexpr int kMembers = 20000;

std::map<kw::Engine, kw::Stores> g_stores;

kw::SessionState g_session = [] {
    kw::SessionState s;
    s.operatorName = QStringLiteral("admin");
    s.warehouseName = QStringLiteral("总仓库");
    return s;
}();

kw::Database* store(benchmark::State& state, kw::Engine engine) {
    auto it = g_stores.find(engine);
    if (it != g_stores.end()) return it->second.main.get();
    std::optional<kw::Stores> fresh = kwbench::freshStores(state, engine, QStringLiteral("kw_bench_order"));
    if (!fresh) return nullptr;
    kw::Stores s = *fresh;
    QElapsedTimer t;
    t.start();
    kw::DemoScale scale;
    scale.openBills = 20;
    scale.linesPerBill = 8;
    kw::FillDemoRestaurant(*s.main, scale);
    const qint64 demo = t.restart();
    kw::FillBigCatalog(*s.main, kProducts, kMembers);
    const qint64 big = t.elapsed();
    // A server's planner decides by its statistics, as it would after autovacuum's first pass.
    if (engine == kw::Engine::PostgreSQL) s.main->exec(QStringLiteral("ANALYZE spb, kcbxx, tccf, xfb, hyb"));
    std::fprintf(stderr, "store (%s): demo restaurant %lld ms, FillBigCatalog to %d products and %d members %lld ms\n",
                 engine == kw::Engine::PostgreSQL ? "PostgreSQL" : "SQLite", demo, kProducts, kMembers, big);
    g_stores[engine] = s;
    return s.main.get();
}

// A sample of one column of the catalog (orderable products), the same on every run.
QStringList sample(kw::Database& db, const QString& column, int n) {
    const kw::RowSet rs = db.query(QStringLiteral("SELECT %1 FROM spb WHERE 商品类别 <> '消耗品' ORDER BY ID").arg(column));
    QRandomGenerator rng(7);
    QStringList out;
    for (int i = 0; i < n; ++i) out << rs.at(int(rng.bounded(quint32(rs.size())))).text(column);
    return out;
}

// Opening the screen: categories for the tree, the table's lines, the first category's window.
void BM_OrderEntryOpen(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    const QString table = kwbench::occupiedTable(*db);
    for (auto _ : state) {
        kw::OrderEntry e(*db, g_session, table, QStringLiteral("小王"), nullptr);   // reading needs no lease
        const QStringList categories = e.categories();
        benchmark::DoNotOptimize(kw::ShowTableConsumption(*db, table, QStringLiteral("占用")));
        kw::ProductListModel model(e);
        model.fill(categories.first(), {});
        benchmark::DoNotOptimize(model.productCount());
    }
}

// A node of the tree: the first window of a category, or of everything ("全部商品").
void BM_ListFirstWindow(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    const QString category = state.range(1) ? QStringLiteral("热菜") : QString();
    kw::OrderEntry e(*db, g_session, kwbench::occupiedTable(*db), QStringLiteral("小王"), nullptr);
    kw::ProductListModel model(e);
    for (auto _ : state) {
        model.fill(category, {});
        benchmark::DoNotOptimize(model.productCount());
    }
}

// Scrolling: the next window of the whole list, as the view asks for it.
void BM_ListNextWindow(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    kw::OrderEntry e(*db, g_session, kwbench::occupiedTable(*db), QStringLiteral("小王"), nullptr);
    kw::ProductListModel model(e);
    model.fill({}, {});
    for (auto _ : state) {
        if (!model.canFetchMore({})) {
            state.PauseTiming();
            model.fill({}, {});
            state.ResumeTiming();
        }
        model.fetchMore({});
    }
}

// The search box, Enter: the first window of the matches. range(1): 0 a whole short code,
// 1 its first two letters, 2 a whole number, 3 a dish name's two-character part, 4 a name
// part that no product has (the scan reads the whole catalog).
void BM_Search(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    QStringList texts;
    switch (state.range(1)) {
    case 0: texts = sample(*db, QStringLiteral("商品简拼"), 64); break;
    case 1: for (const QString& c : sample(*db, QStringLiteral("商品简拼"), 64)) texts << c.left(2); break;
    case 2: texts = sample(*db, QStringLiteral("商品编号"), 64); break;
    case 3: for (const QString& n : sample(*db, QStringLiteral("商品名称"), 64)) texts << n.mid(2, 2); break;
    default: texts << QStringLiteral("鲍鱼"); break;
    }
    kw::OrderEntry e(*db, g_session, kwbench::occupiedTable(*db), QStringLiteral("小王"), nullptr);
    kw::ProductListModel model(e);
    qint64 found = 0;
    int i = 0;
    for (auto _ : state) {
        model.fill({}, texts.at(i++ % texts.size()));
        found += model.productCount();
    }
    state.counters["rows"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}

// One confirmed item as the screen does it: the checks, the line with its stock movement,
// and the stock of the moved rows read back into the list. range(1): 0 a stocked drink,
// 1 a set meal (its stocked components move).
void BM_ConfirmItem(benchmark::State& state) {
    kw::Database* db = store(state, kwbench::engineOf(state));
    if (!db) return;
    const bool setMeal = state.range(1) != 0;
    const kw::RowSet open = db->query(QStringLiteral("SELECT 餐台编号 FROM ctb WHERE 餐台状态 = '占用' ORDER BY ID"));
    std::vector<kw::OrderEntry> entries;
    for (const kw::Row r : open) {
        const QString table = r.text(QStringLiteral("餐台编号"));
        auto lease = kw::TableLease::acquire(*db, *g_stores[kwbench::engineOf(state)].lock, {table});
        if (!lease.refused()) entries.emplace_back(*db, g_session, table, QStringLiteral("小王"), *lease);
    }
    kw::ProductListModel model(entries.front());
    model.fill(setMeal ? QStringLiteral("套餐") : QStringLiteral("酒水"), {});
    const int row = model.productCount() / 2;
    std::vector<double> us;
    us.reserve(10000);
    size_t i = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        kw::OrderEntry& e = entries[i++ % entries.size()];
        const kw::ProductChoice p = *model.product(row);
        const kw::ItemCheck c = e.check(p, 1);
        benchmark::DoNotOptimize(c.refused());
        benchmark::DoNotOptimize(e.add(p, 1));
        model.updateStock(e.movedStock(p));
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    kwbench::percentiles(state, us);
}

void engines(benchmark::internal::Benchmark* b) { b->ArgName("pg")->Arg(0)->Arg(1); }
void enginesBy(benchmark::internal::Benchmark* b, const char* name, int cases) {
    b->ArgNames({"pg", name});
    for (int pg = 0; pg <= 1; ++pg)
        for (int c = 0; c < cases; ++c) b->Args({pg, c});
}

} // namespace

BENCHMARK(BM_OrderEntryOpen)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFirstWindow)->Apply([](benchmark::internal::Benchmark* b) { enginesBy(b, "category", 2); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNextWindow)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Apply([](benchmark::internal::Benchmark* b) { enginesBy(b, "text", 5); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmItem)->Apply([](benchmark::internal::Benchmark* b) { enginesBy(b, "setmeal", 2); })
    ->Iterations(5000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_stores.clear();
    return 0;
}
