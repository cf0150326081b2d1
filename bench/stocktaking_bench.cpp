// Stocktaking on a big store, both engines: 100,000 products in each of 5 warehouses and a
// whole warehouse counted (100,000 open counts). Measured: the counting screen's first page of
// one warehouse with its "already counted" marks, a search keystroke that finds rows and one
// that finds none (the number → name → pinyin cascade walks all three), the count list's first
// page with its total, and applying one count. PostgreSQL runs when KW_BENCH_PG names a server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <functional>

#include "bench_support.h"
#include "data/database.h"
#include "data/schema.h"
#include "inventory/stocktaking.h"

namespace {

constexpr int kProducts = 100000;
const char16_t* const kWarehouses[] = {u"总仓库", u"冷库", u"干货库", u"酒水库", u"厨房"};
const char16_t* const kWords[] = {u"红烧", u"清蒸", u"干煸", u"宫保", u"鱼香", u"麻辣", u"糖醋", u"酱爆", u"水煮", u"蒜蓉"};

void insertBatches(kw::Database& db, const QString& head, int columns, int count, const std::function<QVariantList(int)>& row) {
    const QString marks = QStringLiteral("(") + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(")");
    constexpr int kBatch = 400;
    kw::Transaction tx(db);
    for (int start = 0; start < count; start += kBatch) {
        const int n = std::min(kBatch, count - start);
        QVariantList params;
        for (int i = 0; i < n; ++i) params += row(start + i);
        db.exec(head + QStringList(n, marks).join(QLatin1Char(',')), params);
    }
    tx.commit();
}

// Stock rows interleaved by warehouse, as purchases over the years leave them.
void seed(kw::Database& db) {
    auto name = [](int p) { return QString::fromUtf16(kWords[p % 10]) + QStringLiteral("商品%1").arg(p); };
    insertBatches(db, QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) VALUES "), 8,
                  kProducts, [&](int p) {
                      return QVariantList{QStringLiteral("热菜"), QStringLiteral("S%1").arg(p), name(p), QStringLiteral("SP%1").arg(p),
                                          QStringLiteral("份"), qint64(25000), 50.0, qint64(1250000)};
                  });
    insertBatches(db, QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) VALUES "), 8,
                  kProducts * 5, [&](int i) {
                      const int p = i / 5;
                      return QVariantList{QStringLiteral("热菜"), QStringLiteral("S%1").arg(p), name(p), QStringLiteral("SP%1").arg(p),
                                          QStringLiteral("份"), qint64(25000), 10.0, QString::fromUtf16(kWarehouses[i % 5])};
                  });
    // 冷库 counted whole, but for its first product: one count left to apply each iteration.
    insertBatches(db, QStringLiteral("INSERT INTO pdb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 库存均价, 库存数量, 盘点数量, 盈亏数量, 合计金额, 盘点仓库) VALUES "),
                  11, kProducts - 1, [&](int i) {
                      const int p = i + 1;
                      return QVariantList{QStringLiteral("热菜"), QStringLiteral("S%1").arg(p), name(p), QStringLiteral("SP%1").arg(p),
                                          QStringLiteral("份"), qint64(25000), 10.0, 9.0, -1.0, qint64(-25000), QStringLiteral("冷库")};
                  });
}

// The statistics autovacuum would gather within a minute of such a load, no more.
kw::Database* store(benchmark::State& state) {
    kw::Stores* s = kwbench::seededStores(state, QStringLiteral("kw_stocktaking_bench"), seed, kwbench::Settle::ServerStatistics);
    return s ? s->main.get() : nullptr;
}

void BM_CountingFirstPage(benchmark::State& state) {
    kw::Database* db = store(state);
    if (!db) return;
    kw::Stocktaking st(*db);
    for (auto _ : state) {
        const auto rows = st.stockPage(st.stockQuery(QStringLiteral("冷库"), {}), 0);
        benchmark::DoNotOptimize(rows.size());
    }
}

void BM_CountingSearch(benchmark::State& state) {
    kw::Database* db = store(state);
    if (!db) return;
    kw::Stocktaking st(*db);
    // 1: a name part found in a tenth of the products; 0: a text nothing contains.
    const QString text = state.range(1) ? QStringLiteral("宫保商品12") : QStringLiteral("无此商品");
    for (auto _ : state) {
        const auto rows = st.stockPage(st.stockQuery(QStringLiteral("冷库"), text), 0);
        benchmark::DoNotOptimize(rows.size());
    }
}

void BM_CountListFirstPageAndTotal(benchmark::State& state) {
    kw::Database* db = store(state);
    if (!db) return;
    kw::Stocktaking st(*db);
    for (auto _ : state) {
        const kw::Stocktaking::Query q = st.countQuery({QStringLiteral("冷库"), QStringLiteral("所有类别"), {}});
        const auto rows = st.countPage(q, 0);
        benchmark::DoNotOptimize(st.countTotal(q) + rows.size());
    }
}

void BM_ApplyOneCount(benchmark::State& state) {
    kw::Database* db = store(state);
    if (!db) return;
    kw::Stocktaking st(*db);
    kw::rec::StocktakeLine line = kw::Stocktaking::countOf({QStringLiteral("热菜"), QStringLiteral("S0"), QStringLiteral("红烧商品0"),
                                                          QStringLiteral("SP0"), QStringLiteral("份"), kw::Money::fromRaw(25000), 10,
                                                          QStringLiteral("冷库"), false, 0});
    for (auto _ : state) {
        state.PauseTiming();
        db->exec(QStringLiteral("UPDATE kcbxx SET 库存数量 = 10 WHERE 商品编号 = 'S0' AND 仓库名称 = '冷库'"));
        (void)kw::Stocktaking::recount(line, 9);
        if (st.save({line}).refused()) state.SkipWithError("not saved");
        state.ResumeTiming();
        if (st.apply(QStringLiteral("冷库"), QStringLiteral("S0")).refused()) state.SkipWithError("not applied");
    }
}

void engines(benchmark::internal::Benchmark* b) { b->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond); }
void searches(benchmark::internal::Benchmark* b) {
    b->ArgNames({"pg", "found"})->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_CountingFirstPage)->Apply(engines);
BENCHMARK(BM_CountingSearch)->Apply(searches);
BENCHMARK(BM_CountListFirstPageAndTotal)->Apply(engines);
BENCHMARK(BM_ApplyOneCount)->Apply(engines);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kwbench::closeSeededStores();
    return 0;
}
