// The stock side on a big store, both engines: 100,000 products in 5 warehouses and three
// years of purchases, returns, transfers, issues and sales. Measured: the stock query as
// "库存查询" shows it (all warehouses, one warehouse, its alarms) and as printing reads it
// whole, the "项目统计" totals of one product, and saving a purchase of 100 lines. PostgreSQL runs when KW_BENCH_PG names a server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

#include "data/database.h"
#include "data/paths.h"
#include "data/stores.h"
#include "inventory/documents.h"
#include "inventory/stock_query.h"

namespace {

// The stock checks below expect exactly this many rows in the full list and in each single
// warehouse.
constexpr int kProducts = 100000;
constexpr int kDocLinesPerDay = 90;      // purchases 60, transfers 10, issues 10, returns 10
constexpr int kSaleLinesPerDay = 500;    // about 550,000 bill lines
// Lines pick products by (n * 7919) % 2000. 7919 is prime and does not divide 2000, so every
// product from 0 to 1999 is reached. For example, n = 1 gives 1919.
constexpr int kBusyProducts = 2000;      // what the documents and sales mostly touch
// All five names appear in the per-warehouse stock and in the document headers. The seed adds
// entries 1 to 4 of them to cklb.
const char16_t* const kWarehouses[] = {u"总仓库", u"冷库", u"干货库", u"酒水库", u"二楼仓库"};

// Created in main before any benchmark runs. The SQLite store's data folder lies under it.
std::unique_ptr<QTemporaryDir> g_home;
std::map<kw::Engine, kw::Stores> g_stores;

// Pads to six digits: 42 becomes P000042. The largest index, 99,999, still fits in the six digits.
QString productNo(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }
QString productName(int i) { return QStringLiteral("商品%1").arg(i); }

// Rows in one statement per batch: the seeding is not what is measured.
void insertBatches(kw::Database& db, const QString& head, int columns, int count, const std::function<QVariantList(int)>& row) {
    // One group of placeholders per row. With 8 columns this is "(?,?,?,?,?,?,?,?)".
    const QString marks = QStringLiteral("(") + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(")");
    // Keeps each statement to about 4,000 parameters: 8 columns give 500 rows per statement, and
    // 11 columns give 363 rows (3,993 parameters). std::max keeps at least one row when there are
    // more than 4,000 columns.
    const int batch = std::max(1, 4000 / columns);
    // All the batches of one table share a single transaction, committed after the last batch.
    kw::Transaction tx(db);
    for (int start = 0; start < count; start += batch) {
        // The last batch holds whatever remains. 100,000 rows in batches of 500 come out even, at
        // 200 statements.
        const int n = std::min(batch, count - start);
        QVariantList params;
        for (int i = 0; i < n; ++i) params += row(start + i);
        // The head must end in "VALUES " because the row groups are appended right after it.
        db.exec(head + QStringList(n, marks).join(QLatin1Char(',')), params);
    }
    tx.commit();
}

const QDate kFirst(2023, 1, 1);
// The +1 counts both the first and the last day, so the three years give 1,096 days.
const int kDays = int(kFirst.daysTo(QDate(2025, 12, 31))) + 1;

void seed(kw::Database& db) {
    for (int w = 1; w < 5; ++w) db.exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES (?)"), {QString::fromUtf16(kWarehouses[w])});
    insertBatches(db, QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 是否计算, 报警库存) VALUES "), 8,
                  kProducts, [](int i) {
                      return QVariantList{productNo(i), productName(i), QStringLiteral("SP%1").arg(i), QStringLiteral("类别%1").arg(i % 20),
                                          QStringLiteral("件"), qint64(50000), QStringLiteral("是"), double(i % 50)};
                  });
    // The total stock per product has a quantity of 100 to 199, and its amount is the price times
    // that quantity.
    insertBatches(db, QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) VALUES "), 8,
                  kProducts, [](int i) {
                      return QVariantList{QStringLiteral("类别%1").arg(i % 20), productNo(i), productName(i), QStringLiteral("SP%1").arg(i),
                                          QStringLiteral("件"), qint64(50000), double(100 + i % 100), qint64(50000) * (100 + i % 100)};
                  });
    insertBatches(db, QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) VALUES "), 8,
                  kProducts * 5, [](int j) {
                      const int i = j / 5;
                      return QVariantList{QStringLiteral("类别%1").arg(i % 20), productNo(i), productName(i), QStringLiteral("SP%1").arg(i),
                                          QStringLiteral("件"), qint64(50000), double(20 + i % 20), QString::fromUtf16(kWarehouses[j % 5])};
                  });
    // Document lines by kind: 60 a day in three purchases, 10 in one return, transfer, issue.
    struct Kind { kw::DocKind kind; int perDay; int perDoc; };
    // perDay is lines per day and perDoc is lines per document. Purchases get three documents a
    // day; returns, transfers and issues get one each.
    for (const Kind k : {Kind{kw::DocKind::Purchase, 60, 20}, Kind{kw::DocKind::Return, 10, 10}, Kind{kw::DocKind::Transfer, 10, 10},
                         Kind{kw::DocKind::Issue, 10, 10}}) {
        const kw::DocKindInfo& info = kw::docKind(k.kind);
        auto number = [&](int line) {
            const int day = line / k.perDay;
            return info.prefix + kFirst.addDays(day).toString(QStringLiteral("yyyyMMdd")) +
                   QStringLiteral("%1").arg(line % k.perDay / k.perDoc + 1, 4, 10, QLatin1Char('0'));
        };
        // A transfer writes its warehouse into 调出仓库 instead of 仓库名称.
        const bool transfer = k.kind == kw::DocKind::Transfer;
        insertBatches(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES ")
                              .arg(info.headerTable, info.numberColumn, info.dateColumn, info.amountColumn,
                                   transfer ? QStringLiteral("调出仓库") : QStringLiteral("仓库名称"), QStringLiteral("经手员工")),
                      5, kDays * k.perDay / k.perDoc, [&](int d) {
                          return QVariantList{number(d * k.perDoc), kFirst.addDays(d * k.perDoc / k.perDay).toString(Qt::ISODate),
                                              qint64(10000000), QString::fromUtf16(kWarehouses[d % 5]), QStringLiteral("张三")};
                      });
        insertBatches(db, QStringLiteral("INSERT INTO %1 (%2, 商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, %3, 合计金额, %4, 经手员工) VALUES ")
                              .arg(info.lineTable, info.numberColumn, info.quantityColumn, info.dateColumn),
                      11, kDays * k.perDay, [&](int l) {
                          // The quantity is 1 to 10, and the total is the price times the
                          // quantity.
                          const int i = (l * 7919) % kBusyProducts;
                          return QVariantList{number(l), QStringLiteral("类别%1").arg(i % 20), productNo(i), productName(i), QStringLiteral("SP%1").arg(i),
                                              QStringLiteral("件"), qint64(50000), double(1 + l % 10), qint64(50000) * (1 + l % 10),
                                              kFirst.addDays(l / k.perDay).toString(Qt::ISODate), QStringLiteral("张三")};
                      });
    }
    // 1,096 days of 500 lines make 548,000 sale lines. l / 8 groups eight lines into each bill
    // number.
    insertBatches(db, QStringLiteral("INSERT INTO zdxx (结账单号, 商品编号, 商品名称, 消费数量, 消费金额, 销售日期) VALUES "), 6,
                  kDays * kSaleLinesPerDay, [](int l) {
                      const int i = (l * 7919) % kBusyProducts;
                      return QVariantList{QStringLiteral("B%1").arg(l / 8), productNo(i), productName(i), double(1 + l % 3),
                                          qint64(180000) * (1 + l % 3), kFirst.addDays(l / kSaleLinesPerDay).toString(Qt::ISODate)};
                  });
    // 400 open lines: tables T0 to T39 with 10 lines each, and 点菜ID is the line's index.
    insertBatches(db, QStringLiteral("INSERT INTO xfb (餐台编号, 点菜ID, 商品编号, 商品名称, 消费数量, 消费金额) VALUES "), 6, 400, [](int l) {
        const int i = (l * 7919) % kBusyProducts;
        return QVariantList{QStringLiteral("T%1").arg(l / 10), l, productNo(i), productName(i), 1.0, qint64(180000)};
    });
}

kw::Database* storeFor(benchmark::State& state) {
    // Argument 0 picks SQLite and any other value picks PostgreSQL. The store is filled once per
    // engine and then reused.
    const kw::Engine engine = state.range(0) ? kw::Engine::PostgreSQL : kw::Engine::SQLite;
    auto it = g_stores.find(engine);
    if (it != g_stores.end()) return it->second.main.get();
    QString pg;
    if (engine == kw::Engine::PostgreSQL) {
        const QString base = qEnvironmentVariable("KW_BENCH_PG");
        if (base.isEmpty()) {
            state.SkipWithError("KW_BENCH_PG not set");
            return nullptr;
        }
        kw::StoreConfig admin;
        admin.engine = kw::Engine::PostgreSQL;
        admin.pgConnection = base;
        // The admin connection belongs to this block, so it is closed before the new database is
        // opened.
        kw::Database db(admin, false);
        db.exec(QStringLiteral("DROP DATABASE IF EXISTS kw_inventory_bench"));
        db.exec(QStringLiteral("CREATE DATABASE kw_inventory_bench"));
        pg = kw::withDatabaseName(base, QStringLiteral("kw_inventory_bench"));
    }
    kw::Stores s = engine == kw::Engine::SQLite ? kw::OpenSqliteStores(g_home->path() + QStringLiteral("/data"), true)
                                                : kw::OpenPostgresStores(pg);
    // seed_s covers the seeding and the analysis. It is reported only by the benchmark that
    // triggered the fill.
    QElapsedTimer t;
    t.start();
    seed(*s.main);
    // As a store that has been in use: the planner knows its tables, the visibility map is set.
    s.main->exec(engine == kw::Engine::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    state.counters["seed_s"] = double(t.elapsed()) / 1000;
    // The Stores value is moved into the map, and the pointer comes from the map's element.
    return g_stores.emplace(engine, std::move(s)).first->second.main.get();
}

// "库存查询" as it opens (全部仓库, kcb), for one warehouse (kcbxx) and after "报警商品" there:
// what the screen reads, its first window of rows with the alarm mark and the count of all.
void BM_StockQueryShown(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    kw::StockQuery q(*db);
    kw::StockFilter f;
    // range(1) is 0 for all warehouses, 1 for the second warehouse, and 2 for the same warehouse
    // with only alarm rows.
    if (state.range(1)) f.warehouse = QString::fromUtf16(kWarehouses[1]);
    f.alarmOnly = state.range(1) == 2;
    int total = 0;
    for (auto _ : state) {
        // after = 0 asks for the first window.
        const kw::StockPage first = q.page(f, 0, kw::StockQuery::kWindow);
        // Counts only when there are more rows than one window shows; otherwise the window's size
        // is the count.
        total = first.more ? q.count(f) : int(first.lines.size());
        // Without the alarm filter, both kcb and a single warehouse must give every product. With
        // it, only a non-empty first window is required.
        if (first.lines.isEmpty() || (!f.alarmOnly && total != kProducts)) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(first.lines.data());
    }
    state.counters["rows"] = total;
    state.SetLabel(state.range(1) == 2 ? "one warehouse, alarms" : state.range(1) ? "one warehouse" : "all warehouses");
}

// "打印单据" and "导出Excel" read every row, window after window as the grid's model does.
void BM_StockQueryAllRows(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    kw::StockQuery q(*db);
    const kw::StockFilter f;
    for (auto _ : state) {
        qsizetype n = 0;
        // Starts with more set to true so the loop runs at least once.
        kw::StockPage p{{}, true};
        // Keyset paging: each window starts after the id of the last row of the window before.
        for (qint64 after = 0; p.more; after = p.lines.last().id) {
            p = q.page(f, after, kw::StockQuery::kWindow);
            n += p.lines.size();
            // Stops on an empty window even if more is still set, so last() is never called on an
            // empty list.
            if (p.lines.isEmpty()) break;
        }
        if (n != kProducts) state.SkipWithError("wrong row count");
    }
}

// The "项目统计" panel of one product that documents and sales touch often.
void BM_ProductMovements(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    kw::StockQuery q(*db);
    // Product 7 is one of the busy products that the 7919 stride reaches, so it has both document
    // lines and sales.
    const QString name = productName(7);
    for (auto _ : state) {
        const kw::ProductMovements m = q.movements(name);
        if (m.purchased <= 0 || m.sold <= 0) state.SkipWithError("product without movements");
        benchmark::DoNotOptimize(m);
    }
}

// A purchase of 100 products into a warehouse, as "保存" of "商品采购" stores it.
void BM_Save100LinePurchase(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    kw::Documents docs(*db, kw::DocKind::Purchase);
    kw::DocumentHeader h;
    h.supplierNo = QStringLiteral("G1");
    h.supplier = QStringLiteral("供货商甲");
    h.date = QDate(2025, 12, 31);
    h.warehouse = QString::fromUtf16(kWarehouses[1]);
    h.employeeNo = QStringLiteral("001");
    h.handledBy = QStringLiteral("张三");
    h.operatorName = QStringLiteral("管理员");
    // (round * 100 + j) * 37 % 100,000 is a one-to-one mapping, because 37 and 100,000 share no
    // factor. For example, round 0, j 1 gives product 37, and round 1, j 0 gives 3,700. No product
    // repeats until the index passes 100,000.
    int round = 0;
    for (auto _ : state) {
        QList<kw::DocumentLine> lines;
        for (int j = 0; j < 100; ++j) {
            const int i = (round * 100 + j) * 37 % kProducts;
            // Prices cycle through 4, 5 and 6 yuan, and quantities through 1 to 5.
            lines.append({QStringLiteral("类别%1").arg(i % 20), productNo(i), productName(i), QStringLiteral("SP%1").arg(i), QStringLiteral("件"),
                          kw::Money::fromYuan(4 + j % 3), double(1 + j % 5)});
        }
        ++round;
        // Every pass stores a new document, so the store grows as the benchmark runs.
        const kw::Result<QString> r = docs.save(h, lines);
        if (r.refused()) state.SkipWithError("refused");
    }
}

void engines(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond); }
// Six runs: each engine with all warehouses, one warehouse, and one warehouse with alarms.
void enginesAndWarehouse(benchmark::internal::Benchmark* b) {
    for (int engine : {0, 1})
        for (int one : {0, 1, 2}) b->Args({engine, one});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_StockQueryShown)->Apply(enginesAndWarehouse);
BENCHMARK(BM_StockQueryAllRows)->Apply(engines);
BENCHMARK(BM_ProductMovements)->Apply(engines);
BENCHMARK(BM_Save100LinePurchase)->Apply(engines);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // g_home must exist before any benchmark, since storeFor builds the SQLite store under it.
    g_home = std::make_unique<QTemporaryDir>();
    kw::setProgramDir(g_home->path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The stores are closed while QCoreApplication is still alive.
    g_stores.clear();
    benchmark::Shutdown();
    return 0;
}
