// Store-layer throughput on both engines: a keyed read and a keyed update of ctb, a
// consumption line inserted into xfb, and the table lock taken and given back. Each
// operation is its own statement outside any transaction, as the screens issue them, so
// the figures include every commit. Wall-clock time: the work is mostly in the engine.
// PostgreSQL runs when KW_BENCH_PG names a server (libpq keywords; password from PGPASSFILE).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "data/database.h"
#include "data/paths.h"
#include "data/stores.h"
#include "data/table_lock.h"

namespace {

constexpr int kTables = 500;

QString tableNo(int i) { return QStringLiteral("T%1").arg(i % kTables + 1, 3, 10, QLatin1Char('0')); }

// A store for each engine, opened and seeded on first use and shared by its benchmarks.
std::unique_ptr<QTemporaryDir> g_home;
std::map<kw::Engine, kw::Stores> g_stores;

void seed(kw::Database& db) {
    kw::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM ctb"));
    db.exec(QStringLiteral("DELETE FROM xfb"));
    const QString sql = QStringLiteral(
        "INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 座位数, 宾客人数, 预订押金, 消费金额, "
        "开台时间, 占用时间, 服务员, 备注, 员工编号, 开台日期, 开台时刻, 操作锁定, 合并状态, 主台, 主台编号) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kTables; ++i) {
        // One table in three is occupied, as at a busy hour.
        const bool busy = i % 3 == 0;
        db.exec(sql, {tableNo(i), QStringLiteral("大厅%1").arg(i / 100 + 1), busy ? QStringLiteral("占用") : QStringLiteral("可用"),
                      QStringLiteral("房台免费"), 4 + i % 8, busy ? 2 + i % 6 : 0, qint64(0),
                      busy ? qint64(1280000) : qint64(0), busy ? QStringLiteral("2024-05-01 18:30:00") : QString(),
                      QString(), busy ? QStringLiteral("王芳") : QString(), QString(), busy ? QStringLiteral("007") : QString(),
                      busy ? QStringLiteral("2024-05-01") : QString(), busy ? QStringLiteral("18:30:00") : QString(),
                      false, false, false, QString()});
    }
    tx.commit();
}

// The benchmark database kw_bench on the server named by base, emptied.
QString preparePostgres(const QString& base) {
    const QString dbname = QStringLiteral("kw_bench");
    kw::StoreConfig admin;
    admin.engine = kw::Engine::PostgreSQL;
    admin.pgConnection = base;
    {
        kw::Database db(admin, false);
        if (db.query(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {dbname}).isEmpty())
            db.exec(QStringLiteral("CREATE DATABASE ") + dbname);
    }
    admin.pgConnection = kw::withDatabaseName(base, dbname);
    kw::Database db(admin, false);
    db.exec(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
    db.exec(QStringLiteral("CREATE SCHEMA public"));
    return admin.pgConnection;
}

kw::Stores& storesFor(kw::Engine engine) {
    auto it = g_stores.find(engine);
    if (it != g_stores.end()) return it->second;
    kw::Stores s = engine == kw::Engine::SQLite
                       ? kw::OpenSqliteStores(g_home->path() + QStringLiteral("/data"), true)
                       : kw::OpenPostgresStores(preparePostgres(qEnvironmentVariable("KW_BENCH_PG")));
    seed(*s.main);
    return g_stores.emplace(engine, std::move(s)).first->second;
}

using Body = std::function<bool(kw::Stores&, int)>;   // false: the operation went wrong

// Runs one operation per iteration over the tables in turn; a failure ends the benchmark
// with its message rather than timing something else.
void runOperation(benchmark::State& state, kw::Engine engine, const Body& body) {
    try {
        kw::Stores& s = storesFor(engine);
        int i = 0;
        for (auto _ : state) {
            if (!body(s, i++)) {
                state.SkipWithError("unexpected result");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations());
    } catch (const kw::DbError& e) {
        state.SkipWithError(e.what());
    }
}

bool keyedSelect(kw::Stores& s, int i) {
    const kw::RowSet rs = s.main->query(QStringLiteral("SELECT * FROM ctb WHERE 餐台编号 = ?"), {tableNo(i)});
    benchmark::DoNotOptimize(rs);
    return rs.size() == 1;
}

bool keyedUpdate(kw::Stores& s, int i) {
    return s.main->exec(QStringLiteral("UPDATE ctb SET 消费金额 = 消费金额 + ? WHERE 餐台编号 = ?"),
                        {qint64(180000), tableNo(i)}) == 1;
}

bool insertLine(kw::Stores& s, int i) {
    // A table's line numbers are unique, and the benchmark runs its loop more than once.
    static int lineNo = 0;
    return s.main->exec(
               QStringLiteral("INSERT INTO xfb (餐台编号, 商品类别, 商品编号, 商品名称, 商品单价, 成本单价, 消费数量, 打折比例, "
                              "消费金额, 优惠金额, 成本金额, 商品状态, 是否提成, 操作员, 点菜ID, 是否计算, 仓库名称, 销售日期) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {tableNo(i), QStringLiteral("热菜"), QStringLiteral("1002"), QStringLiteral("宫保鸡丁"), qint64(280000),
                qint64(110000), 1.0, 1.0, qint64(280000), qint64(0), qint64(110000), QStringLiteral("正常"),
                QStringLiteral("否"), QStringLiteral("admin"), QString::number(++lineNo), QStringLiteral("否"),
                QStringLiteral("总库"), QStringLiteral("2024-05-01")}) == 1;
}

// Lock then unlock: the round trip every operation on a table pays.
bool lockRoundTrip(kw::Stores& s, int i) {
    const QString t = tableNo(i);
    if (kw::TryLockTable(*s.main, *s.lock, t) == kw::LockTry::Busy) return false;   // nobody else holds it
    kw::UnlockTable(*s.main, *s.lock, t);
    return true;
}

void registerAll(kw::Engine engine, const char* engineName) {
    const std::pair<const char*, Body> ops[] = {
        {"KeyedSelect", keyedSelect},
        {"KeyedUpdate", keyedUpdate},
        {"InsertXfbLine", insertLine},
        {"LockUnlockTable", lockRoundTrip},
    };
    for (const auto& [name, body] : ops) {
        const std::string full = std::string("Store/") + name + "/" + engineName;
        benchmark::RegisterBenchmark(full.c_str(), [engine, body = body](benchmark::State& st) { runOperation(st, engine, body); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QCoreApplication app(argc, argv);

    g_home = std::make_unique<QTemporaryDir>();
    if (!g_home->isValid()) {
        std::fprintf(stderr, "store_bench: no temporary folder\n");
        return 1;
    }
    kw::setProgramDir(g_home->path());   // the workstation identity of the table locks

    registerAll(kw::Engine::SQLite, "SQLite");
    if (qEnvironmentVariableIsEmpty("KW_BENCH_PG"))
        std::fprintf(stderr, "store_bench: KW_BENCH_PG is not set, PostgreSQL skipped\n");
    else
        registerAll(kw::Engine::PostgreSQL, "PostgreSQL");

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_stores.clear();   // close the connections while Qt is still up
    g_home.reset();
    return 0;
}
