// The back office on a big store, both engines: the product list of 100,000 products (first
// window with its count, every row paged through, one search keystroke) and the commission
// summary of one year out of three, beside the same GROUP BY run by the engine's own client
// (sqlite3 / psql) in the same run. PostgreSQL runs when KW_BENCH_PG names a server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "backoffice/catalog.h"
#include "text/pinyin.h"
#include "backoffice/staff.h"
#include "data/database.h"
#include "data/paths.h"
#include "data/stores.h"

namespace {

constexpr int kProducts = 100000;
constexpr int kEmployees = 60;
constexpr int kCommissionsPerDay = 400;   // about 440,000 records over three years

std::unique_ptr<QTemporaryDir> g_home;
std::map<kw::Engine, kw::Stores> g_stores;
QString g_pgConnection;

const char16_t* const kWords[] = {u"红烧", u"清蒸", u"干煸", u"宫保", u"鱼香", u"麻辣", u"糖醋", u"酱爆", u"水煮", u"蒜蓉"};
const char16_t* const kFoods[] = {u"鱼", u"肉丝", u"鸡丁", u"豆腐", u"牛肉", u"虾仁", u"排骨", u"茄子", u"土豆", u"青菜"};

// Rows in one statement per batch: the seeding is not what is measured.
void insertBatches(kw::Database& db, const QString& head, int columns, int count, const std::function<QVariantList(int)>& row) {
    const QString marks = QStringLiteral("(") + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(")");
    constexpr int kBatch = 500;
    kw::Transaction tx(db);
    for (int start = 0; start < count; start += kBatch) {
        const int n = std::min(kBatch, count - start);
        QVariantList params;
        for (int i = 0; i < n; ++i) params += row(start + i);
        db.exec(head + QStringList(n, marks).join(QLatin1Char(',')), params);
    }
    tx.commit();
}

void seed(kw::Database& db) {
    insertBatches(db, QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 销售单价, 编号类型) VALUES "), 8,
                  kProducts, [](int i) {
                      const QString name = QString::fromUtf16(kWords[i % 10]) + QString::fromUtf16(kFoods[(i / 10) % 10]) +
                                           QString::number(i / 100);
                      return QVariantList{QString::number(i + 1), name, kw::PinyinInitials(name), QStringLiteral("热菜"),
                                          QStringLiteral("份"), qint64(100000 + i % 500 * 100), qint64(300000 + i % 700 * 100),
                                          QStringLiteral("*")};
                  });
    // As a login would after an upgrade: the names' other short codes (a tenth of them: 虾仁 also HR).
    kw::FillShortCodeVariants(db);
    const QDate first(2023, 1, 1);
    const int days = int(first.daysTo(QDate(2025, 12, 31))) + 1;
    insertBatches(db, QStringLiteral("INSERT INTO tcb (员工编号, 员工姓名, 结账单号, 结账日期, 结账时间, 商品编号, 商品名称, 销售数量, 提成金额) VALUES "),
                  9, days * kCommissionsPerDay, [&](int i) {
                      const int e = (i * 7) % kEmployees;
                      return QVariantList{QStringLiteral("E%1").arg(e, 3, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(e),
                                          QStringLiteral("B%1").arg(i / 3), first.addDays(i / kCommissionsPerDay).toString(Qt::ISODate),
                                          QStringLiteral("12:00:00"), QString::number(i % kProducts + 1), QStringLiteral("商品"),
                                          double(1 + i % 3), qint64(10000 * (1 + i % 5))};
                  });
}

QString preparePostgres(const QString& base) {
    const QString dbname = QStringLiteral("kw_catalog_bench");
    kw::StoreConfig admin;
    admin.engine = kw::Engine::PostgreSQL;
    admin.pgConnection = base;
    {
        kw::Database db(admin, false);
        db.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + dbname);
        db.exec(QStringLiteral("CREATE DATABASE ") + dbname);
    }
    return kw::withDatabaseName(base, dbname);
}

kw::Database* storeFor(benchmark::State& state) {
    const kw::Engine engine = state.range(0) ? kw::Engine::PostgreSQL : kw::Engine::SQLite;
    auto it = g_stores.find(engine);
    if (it != g_stores.end()) return it->second.main.get();
    if (engine == kw::Engine::PostgreSQL) {
        const QString base = qEnvironmentVariable("KW_BENCH_PG");
        if (base.isEmpty()) {
            state.SkipWithError("KW_BENCH_PG not set");
            return nullptr;
        }
        g_pgConnection = preparePostgres(base);
    }
    kw::Stores s = engine == kw::Engine::SQLite ? kw::OpenSqliteStores(g_home->path() + QStringLiteral("/data"), true)
                                                : kw::OpenPostgresStores(g_pgConnection);
    seed(*s.main);
    if (engine == kw::Engine::PostgreSQL) s.main->exec(QStringLiteral("ANALYZE spb, tcb"));
    return g_stores.emplace(engine, std::move(s)).first->second.main.get();
}

// The list as the screen shows it first: the first window and the count.
void BM_ProductListShown(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    kw::Catalog c(*db);
    for (auto _ : state) {
        const auto q = c.productQuery({kw::kAllCategories, {}});
        benchmark::DoNotOptimize(c.productPage(q, 0, 500));
        if (c.productCount(q) != kProducts) state.SkipWithError("wrong count");
    }
}

// Every one of the 100,000 rows read through the pages, as scrolling to the end does.
void BM_ProductListAllRows(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    kw::Catalog c(*db);
    for (auto _ : state) {
        const auto q = c.productQuery({kw::kAllCategories, {}});
        int rows = 0;
        for (qint64 after = 0;;) {
            const QList<kw::rec::Product> page = c.productPage(q, after, 500);
            if (page.isEmpty()) break;
            rows += int(page.size());
            after = page.last().id;
        }
        if (rows != kProducts) state.SkipWithError("wrong row count");
    }
}

// One keystroke of a search: the cascade decides the column, then the first window and the
// count. Texts: a short code found (hs), a name part found only there (蒸鱼), no match at all.
void BM_ProductSearchKeystroke(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    kw::Catalog c(*db);
    const QString texts[] = {QStringLiteral("hs"), QStringLiteral("蒸鱼"), QStringLiteral("zzz")};
    const QString text = texts[state.range(1)];
    for (auto _ : state) {
        // As the list does it: the count is read only when the first window is full.
        const auto q = c.productQuery({{}, text});
        if (c.productPage(q, 0, 500).size() == 500) benchmark::DoNotOptimize(c.productCount(q));
    }
    state.SetLabel(text.toStdString());
}

// The summary's SQL as the engine's own client runs it, five times in one session (its
// cache as warm as ours), best run in milliseconds; the client reports the statement's time.
double rawEngineMs(kw::Engine engine, const QString& sql) {
    QProcess p;
    QString script;
    if (engine == kw::Engine::SQLite) {
        p.start(QStringLiteral("sqlite3"), {g_home->path() + QStringLiteral("/data/kwcy.dat")});
        script = QStringLiteral(".output /dev/null\n.timer on\n");
    } else {
        QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-w")};
        for (const QString& kv : g_pgConnection.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString k = kv.section(QLatin1Char('='), 0, 0), v = kv.section(QLatin1Char('='), 1);
            if (k == u"host") args << QStringLiteral("-h") << v;
            else if (k == u"port") args << QStringLiteral("-p") << v;
            else if (k == u"user") args << QStringLiteral("-U") << v;
            else if (k == u"dbname") args << QStringLiteral("-d") << v;
        }
        p.start(QStringLiteral("psql"), args);
        script = QStringLiteral("\\o /dev/null\n\\timing on\n");
    }
    for (int i = 0; i < 5; ++i) script += sql + QStringLiteral(";\n");
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    const bool sqlite = engine == kw::Engine::SQLite;
    const QRegularExpression re(sqlite ? QStringLiteral("Run Time: real ([0-9.]+)") : QStringLiteral("Time: ([0-9.]+) ms"));
    double best = -1;
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const double ms = it.next().captured(1).toDouble() * (sqlite ? 1000 : 1);
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

void BM_CommissionSummaryYear(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    kw::Staff staff(*db);
    const kw::CommissionQuery year{QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), {}};
    // Best of the runs on both sides: the machine is shared, and the best run is the one
    // least disturbed.
    QElapsedTimer t;
    double bestMs = 0;
    for (auto _ : state) {
        t.start();
        const auto rows = staff.commissionSummary(year);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        bestMs = bestMs == 0 ? ms : std::min(bestMs, ms);
        if (rows.size() != kEmployees) state.SkipWithError("wrong employee count");
    }
    const QString sql = QStringLiteral(
        "SELECT g.员工编号, t.员工姓名, g.合计金额 FROM (SELECT 员工编号, SUM(提成金额) AS 合计金额, MIN(ID) AS 首行 FROM tcb "
        "WHERE 结账日期 >= '2024-01-01' AND 结账日期 <= '2024-12-31' GROUP BY 员工编号) g JOIN tcb t ON t.ID = g.首行 ORDER BY g.首行");
    const double raw = rawEngineMs(db->engine(), sql);
    state.counters["best_ms"] = bestMs;
    state.counters["raw_engine_best_ms"] = raw;
    if (raw > 0) state.counters["ratio"] = bestMs / raw;
}

void engines(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond); }
void searches(benchmark::internal::Benchmark* b) {
    for (int engine : {0, 1})
        for (int text : {0, 1, 2}) b->Args({engine, text});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ProductListShown)->Apply(engines);
BENCHMARK(BM_ProductListAllRows)->Apply(engines);
BENCHMARK(BM_ProductSearchKeystroke)->Apply(searches);
BENCHMARK(BM_CommissionSummaryYear)->Apply(engines);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_home = std::make_unique<QTemporaryDir>();
    kw::setProgramDir(g_home->path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_stores.clear();
    benchmark::Shutdown();
    return 0;
}
