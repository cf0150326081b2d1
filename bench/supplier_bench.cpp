// 供货信息 on a year of purchases at a busy restaurant: 100,000 products, 300,000 purchase lines
// in 10,000 documents from 20 suppliers. The summary as the screen gets it (grouped lines into
// the model, the rows on screen formatted) beside the same statement run raw — in an open session
// of the engine's own library (raw_session.h) and through the Qt driver with nothing built from
// the rows. Target: the year's summary ≤ 1.5 × raw. Also one supplier's
// year (the header join) and a product's detail on a click.
// PostgreSQL runs when KW_BENCH_PG names a server.
#include <benchmark/benchmark.h>
#include "bench_support.h"
#include "raw_session.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "data/database.h"
#include "inventory/supply_info.h"

namespace {

constexpr int kLines = 300000, kLinesPerDocument = 30, kProducts = 100000, kSuppliers = 20;
const QDate kYearStart(2025, 1, 1);

// The year written by the engine itself: document d on day d × 365 / documents, line i of
// product i × 7919 mod 100,000 (every product three times, scattered over the year).
void fillYear(kw::Database& db) {
    const bool pg = db.isPostgres();
    const QString documents = QString::number(kLines / kLinesPerDocument);
    // Rows 0 … last as a column i.
    auto series = [pg](int last) {
        const QString n = QString::number(last);
        return pg ? QStringLiteral("generate_series(0, ") + n + QStringLiteral(") AS n(i)")
                  : QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < ") + n +
                        QStringLiteral(") SELECT i FROM s) n");
    };
    // The date text of document number d.
    auto dayOf = [&](const QString& d) {
        const QString days = QStringLiteral("(") + d + QStringLiteral(") * 365 / ") + documents;
        return pg ? QStringLiteral("to_char(DATE '2025-01-01' + ") + days + QStringLiteral(", 'YYYY-MM-DD')")
                  : QStringLiteral("date('2025-01-01', '+' || (") + days + QStringLiteral(") || ' days')");
    };
    const QString suppliers = QString::number(kSuppliers);
    kw::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO ghs (公司简拼, 供货商编号, 公司名称) SELECT 'GHS', 'S' || i, '供货商' || i FROM ") +
            series(kSuppliers - 1));
    db.exec(QStringLiteral("INSERT INTO cgjl (供货商编号, 采购单号, 供货单位, 采购日期, 仓库名称) SELECT 'S' || (i % ") + suppliers +
            QStringLiteral("), 'CG' || (1000000 + i), '供货商' || (i % ") + suppliers + QStringLiteral("), ") + dayOf(QStringLiteral("i")) +
            QStringLiteral(", '总仓库' FROM ") + series(kLines / kLinesPerDocument - 1));
    const QString doc = QStringLiteral("(i / ") + QString::number(kLinesPerDocument) + QStringLiteral(")");
    const QString product = QStringLiteral("((CAST(i AS BIGINT) * 7919) % ") + QString::number(kProducts) + QStringLiteral(")");
    const QString price = QStringLiteral("(10000 + (i % 50) * 1000)"), qty = QStringLiteral("(1 + i % 10)");
    db.exec(QStringLiteral("INSERT INTO cgxx (采购单号, 商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 采购数量, 合计金额, "
                           "采购日期, 仓库名称, 经手员工, 操作员, 供货单位) SELECT 'CG' || (1000000 + ") + doc +
            QStringLiteral("), '原料', 'P' || ") + product + QStringLiteral(", '商品' || ") + product + QStringLiteral(", 'SP', '斤', ") +
            price + QStringLiteral(", ") + qty + QStringLiteral(", ") + price + QStringLiteral(" * ") + qty + QStringLiteral(", ") +
            dayOf(doc) + QStringLiteral(", '总仓库', '张三', '管理员', '供货商' || (") + doc + QStringLiteral(" % ") + suppliers +
            QStringLiteral(") FROM ") + series(kLines - 1));
    tx.commit();
}

kw::Stores* stores(benchmark::State& state) { return kwbench::seededStores(state, QStringLiteral("kw_bench_suppliers"), fillYear); }

kw::SupplyFilter year(const QString& supplierNo = {}) {
    return {kw::SupplyKind::Purchases, kYearStart, kYearStart.addYears(1).addDays(-1), supplierNo, {}};
}

// The summary statement as the logic runs it, arguments written in.
QString summarySql(const QString& supplierNo) {
    const QString join = supplierNo.isEmpty() ? QString() : QStringLiteral(" JOIN cgjl h ON h.采购单号 = l.采购单号");
    const QString bySupplier = supplierNo.isEmpty() ? QString() : QStringLiteral(" AND h.供货商编号 = '%1'").arg(supplierNo);
    return QStringLiteral("SELECT g.商品编号, n.商品名称, g.qty, g.amount FROM (SELECT l.商品编号, MIN(l.ID) AS first_id, "
                          "SUM(l.采购数量) AS qty, CAST(SUM(l.合计金额) AS BIGINT) AS amount FROM cgxx l%1 "
                          "WHERE l.采购日期 >= '2025-01-01' AND l.采购日期 <= '2025-12-31'%2 GROUP BY l.商品编号) g "
                          "JOIN cgxx n ON n.ID = g.first_id ORDER BY g.first_id;").arg(join, bySupplier);
}

// What the screen does before the summary shows: the grouped rows into the model, the total,
// the rows on screen formatted.
void summary(benchmark::State& state, const QString& supplierNo) {
    kw::Stores* s = stores(state);
    if (!s) return;
    kw::SupplySummaryModel model;
    for (auto _ : state) {
        model.setLines(kw::SupplyKind::Purchases, kw::SupplyInfo(*s->main).summary(year(supplierNo)));
        for (int row = 0; row < std::min(30, model.rowCount()); ++row)
            for (int col = 0; col < model.columnCount(); ++col) benchmark::DoNotOptimize(model.index(row, col).data());
        benchmark::DoNotOptimize(model.total());
    }
    state.counters["products"] = double(model.lines().size());
}

void rawClient(benchmark::State& state, const QString& supplierNo) {
    if (kw::Stores* s = stores(state)) kwbench::rawIterations(state, *s->main, summarySql(supplierNo));
}

// The same statement on the store's own connection, every value read once, nothing kept:
// with the arguments written in, or bound as the logic binds them (a prepared statement).
void rawDriver(benchmark::State& state, const QString& supplierNo, bool bound) {
    kw::Stores* s = stores(state);
    if (!s) return;
    QSqlDatabase conn = QSqlDatabase::database(s->main->connectionName());
    QString sql = summarySql(supplierNo);
    sql.chop(1);
    QVariantList args;
    if (bound) {
        for (const QString& literal : {QStringLiteral("'2025-01-01'"), QStringLiteral("'2025-12-31'")}) sql.replace(literal, QStringLiteral("?"));
        args << QStringLiteral("2025-01-01") << QStringLiteral("2025-12-31");
        if (!supplierNo.isEmpty()) {
            sql.replace(QLatin1Char('\'') + supplierNo + QLatin1Char('\''), QStringLiteral("?"));
            args << supplierNo;
        }
    }
    QSqlQuery q(conn);
    q.setForwardOnly(true);
    if (bound) q.prepare(sql);
    int rows = 0;
    for (auto _ : state) {
        bool ok = false;
        if (bound) {
            for (int i = 0; i < args.size(); ++i) q.bindValue(i, args.at(i));
            ok = q.exec();
        } else {
            ok = q.exec(sql);
        }
        if (!ok) { state.SkipWithError("statement failed"); return; }
        rows = 0;
        while (q.next()) {
            for (int c = 0; c < 4; ++c) benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.counters["products"] = double(rows);
}

void BM_SupplySummaryYear(benchmark::State& state) { summary(state, {}); }
void BM_SupplySummaryYearRawClient(benchmark::State& state) { rawClient(state, {}); }
void BM_SupplySummaryYearRawDriver(benchmark::State& state) { rawDriver(state, {}, false); }
void BM_SupplySummaryYearRawDriverBound(benchmark::State& state) { rawDriver(state, {}, true); }
void BM_SupplySummaryYearOneSupplier(benchmark::State& state) { summary(state, QStringLiteral("S7")); }
void BM_SupplySummaryYearOneSupplierRawClient(benchmark::State& state) { rawClient(state, QStringLiteral("S7")); }
void BM_SupplySummaryYearOneSupplierRawDriver(benchmark::State& state) { rawDriver(state, QStringLiteral("S7"), false); }
void BM_SupplySummaryYearOneSupplierRawDriverBound(benchmark::State& state) { rawDriver(state, QStringLiteral("S7"), true); }

// A click on a summary row: that product's lines of the year.
void BM_SupplyDetailClick(benchmark::State& state) {
    kw::Stores* s = stores(state);
    if (!s) return;
    kw::SupplyDetailModel model;
    for (auto _ : state) model.setLines(kw::SupplyKind::Purchases, kw::SupplyInfo(*s->main).details(year(), QStringLiteral("P4242")));
    state.counters["lines"] = double(model.lines().size());
}

void engines(benchmark::internal::Benchmark* b) { b->ArgName("pg")->Arg(0)->Arg(1); }

} // namespace

BENCHMARK(BM_SupplySummaryYear)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplySummaryYearRawClient)->Apply(engines)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplySummaryYearRawDriver)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplySummaryYearRawDriverBound)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplySummaryYearOneSupplier)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplySummaryYearOneSupplierRawClient)->Apply(engines)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplySummaryYearOneSupplierRawDriver)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplySummaryYearOneSupplierRawDriverBound)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplyDetailClick)->Apply(engines)->Unit(benchmark::kMillisecond);

// The stores close before the static objects of the store layer go away.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kwbench::closeSeededStores();
    return 0;
}
