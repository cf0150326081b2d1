#pragma once
// What the store benchmarks share: a fresh store per engine (SQLite in a temporary program
// folder, PostgreSQL in a database of its own on the server named by KW_BENCH_PG), the
// engine argument, the open table they work on and the percentile counters.
#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>
#include "data/database.h"
#include "data/paths.h"
#include "data/stores.h"

namespace kwbench {

// Empty stores of the engine; nullopt (the benchmark skipped) when PostgreSQL is not configured.
inline std::optional<kw::Stores> freshStores(benchmark::State& state, kw::Engine engine, const QString& pgDatabase) {
    static std::unique_ptr<QTemporaryDir> home;
    if (!home) { home = std::make_unique<QTemporaryDir>(); kw::setProgramDir(home->path()); }
    if (engine == kw::Engine::SQLite) return kw::OpenSqliteStores(home->path() + QStringLiteral("/data"), true);
    const QString base = qEnvironmentVariable("KW_BENCH_PG");
    if (base.isEmpty()) { state.SkipWithError("KW_BENCH_PG not set"); return std::nullopt; }
    {
        kw::StoreConfig admin;
        admin.engine = kw::Engine::PostgreSQL;
        admin.pgConnection = base;
        kw::Database db(admin, false);
        db.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + pgDatabase);
        db.exec(QStringLiteral("CREATE DATABASE ") + pgDatabase);
    }
    return kw::OpenPostgresStores(kw::withDatabaseName(base, pgDatabase));
}

inline kw::Engine engineOf(const benchmark::State& state) {
    return state.range(0) ? kw::Engine::PostgreSQL : kw::Engine::SQLite;
}

inline QString occupiedTable(kw::Database& db) {
    return db.scalar(QStringLiteral("SELECT 餐台编号 FROM ctb WHERE 餐台状态 = '占用' ORDER BY ID")).toString();
}

// Median and 99th percentile of the per-operation times, as counters.
inline void percentiles(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, size_t(double(us.size()) * 0.99))];
}

} // namespace kwbench
