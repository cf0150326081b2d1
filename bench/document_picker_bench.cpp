// The pickers of the entry screens on a store of 100,000 stock-tracked products in 5
// warehouses, both engines: the first screenful of "添加商品" (all products, one category,
// a search by number, by pinyin initials, one that finds nothing) and of the transfer picker
// over one warehouse. PostgreSQL runs when KW_BENCH_PG names a server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <functional>

#include "bench_support.h"
#include "data/database.h"
#include "inventory/document_picker.h"

namespace {

// Every store line (spb, kcb, and the five warehouse rows in kcbxx) is keyed by these 100,000
// product indices.
constexpr int kProducts = 100000;
constexpr int kWindow = 200;   // as the picker reads a screenful
// Seeding inserts only the last four into cklb, starting from index 1. Stock rows in kcbxx use all
// five by j % 5.
const char16_t* const kWarehouses[] = {u"总仓库", u"冷库", u"干货库", u"酒水库", u"二楼仓库"};

// Six-digit zero-padded number, e.g. 1234 gives P001234. A search for "P01234" therefore finds
// exactly P012340 to P012349, the 10 the number case expects.
QString productNo(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }

void insertBatches(kw::Database& db, const QString& head, int columns, int count, const std::function<QVariantList(int)>& row) {
    const QString marks = QStringLiteral("(") + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(")");
    const int batch = std::max(1, 4000 / columns);
    kw::Transaction tx(db);
    for (int start = 0; start < count; start += batch) {
        const int n = std::min(batch, count - start);
        QVariantList params;
        for (int i = 0; i < n; ++i) params += row(start + i);
        db.exec(head + QStringList(n, marks).join(QLatin1Char(',')), params);
    }
    tx.commit();
}

void seed(kw::Database& db) {
    for (int w = 1; w < 5; ++w) db.exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES (?)"), {QString::fromUtf16(kWarehouses[w])});
    // Categories cycle over 类别0 to 类别19, so 类别7 holds 5000 products and fills a window. The short
    // code SP%1 is unpadded, so "SP9999" finds SP9999 and SP99990 to SP99999, the 11 expected.
    insertBatches(db, QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 是否计算) VALUES "), 7,
                  kProducts, [](int i) {
                      return QVariantList{productNo(i), QStringLiteral("商品%1").arg(i), QStringLiteral("SP%1").arg(i),
                                          QStringLiteral("类别%1").arg(i % 20), QStringLiteral("件"), qint64(50000), QStringLiteral("是")};
                  });
    insertBatches(db, QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) VALUES "), 8,
                  kProducts, [](int i) {
                      return QVariantList{QStringLiteral("类别%1").arg(i % 20), productNo(i), QStringLiteral("商品%1").arg(i),
                                          QStringLiteral("SP%1").arg(i), QStringLiteral("件"), qint64(50000), 100.0, qint64(5000000)};
                  });
    // 500,000 rows: row j is product j / 5 in warehouse j % 5. Each product has 20 in each of the
    // five warehouses, summing to the 100 held in kcb.
    insertBatches(db, QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) VALUES "), 8,
                  kProducts * 5, [](int j) {
                      const int i = j / 5;
                      return QVariantList{QStringLiteral("类别%1").arg(i % 20), productNo(i), QStringLiteral("商品%1").arg(i),
                                          QStringLiteral("SP%1").arg(i), QStringLiteral("件"), qint64(50000), 20.0,
                                          QString::fromUtf16(kWarehouses[j % 5])};
                  });
}

kw::Database* storeFor(benchmark::State& state) {
    kw::Stores* s = kwbench::seededStores(state, QStringLiteral("kw_picker_bench"), seed);
    return s ? s->main.get() : nullptr;
}

// The first window of a picker list, as the screen reads it on open or on a keystroke.
void BM_PickerFirstWindow(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    kw::PickFilter f;
    int expected = kWindow;
    // Unlisted counts stay at kWindow. All products, one category (5000 rows) and one warehouse's
    // stock (100,000 rows in 冷库) each fill the 200-row window.
    switch (state.range(1)) {
    case 0: state.SetLabel("all products"); break;
    case 1: f.category = QStringLiteral("类别7"); state.SetLabel("one category"); break;
    case 2: f.text = QStringLiteral("SP9999"); expected = 11; state.SetLabel("pinyin search"); break;
    case 3: f.text = QStringLiteral("没有的"); expected = 0; state.SetLabel("search without a match"); break;
    case 5: f.text = QStringLiteral("P01234"); expected = 10; state.SetLabel("number search"); break;
    case 4:
        f.source = kw::PickFilter::Source::WarehouseStock;
        f.warehouse = QStringLiteral("冷库");
        state.SetLabel("one warehouse's stock");
        break;
    case 6:
        f.source = kw::PickFilter::Source::WarehouseStock;
        f.warehouse = QStringLiteral("冷库");
        f.text = QStringLiteral("SP9999");
        expected = 11;
        state.SetLabel("one warehouse's stock, pinyin search");
        break;
    }
    for (auto _ : state) {
        // The picker is built inside the loop, so its construction is timed with the first page.
        kw::DocumentPicker picker(*db);
        const QList<kw::PickItem> rows = picker.page(picker.query(f), 0, kWindow);
        if (rows.size() != expected) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
}

// Seven filter cases per engine, fourteen runs in all.
void cases(benchmark::internal::Benchmark* b) {
    for (int engine : {0, 1})
        for (int c = 0; c < 7; ++c) b->Args({engine, c});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PickerFirstWindow)->Apply(cases);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    kwbench::closeSeededStores();
    benchmark::Shutdown();
    return 0;
}
