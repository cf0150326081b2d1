#pragma once
// What the store benchmarks share: a fresh store per engine (SQLite in a temporary program
// folder, PostgreSQL in a database of its own on the server named by KW_BENCH_PG), a seeded
// store kept for the later cases, the engine argument, the open table they work on and the
// percentile counters.
#include <benchmark/benchmark.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include "data/database.h"
#include "data/paths.h"
#include "data/stores.h"

namespace kwbench {

// The temporary program folder of the run, made (and set) on first use.
inline QString benchHome() {
    static std::unique_ptr<QTemporaryDir> home;
    if (!home) { home = std::make_unique<QTemporaryDir>(); kw::setProgramDir(home->path()); }
    return home->path();
}

// Empty stores of the engine; nullopt (the benchmark skipped) when PostgreSQL is not configured.
inline std::optional<kw::Stores> freshStores(benchmark::State& state, kw::Engine engine, const QString& pgDatabase) {
    const QString home = benchHome();
    if (engine == kw::Engine::SQLite) return kw::OpenSqliteStores(home + QStringLiteral("/data"), true);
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

// How a seeded store is left before the first case measures it.
enum class Settle {
    // Vacuumed and analysed (PostgreSQL: the store's own tables) or analysed (SQLite): hint bits,
    // visibility map and statistics settled, so neither the first run measured nor a background
    // vacuum pays for the load.
    Full,
    // Analysed (the store's own tables) on PostgreSQL only, as autovacuum would within a minute of the load; SQLite,
    // which the program never analyses, keeps no statistics.
    ServerStatistics,
};

namespace detail {
inline std::map<std::pair<kw::Engine, QString>, kw::Stores>& seededCache() {
    static std::map<std::pair<kw::Engine, QString>, kw::Stores> cache;
    return cache;
}
} // namespace detail

namespace detail {
// A store seeded by an earlier run and kept (KW_BENCH_KEEP): the mark is written last.
inline bool seededBefore(kw::Database& db) {
    return db.hasTable(QStringLiteral("kw_bench_seeded"));
}
inline std::optional<kw::Stores> keptPostgresStores(const QString& database) {
    const QString base = qEnvironmentVariable("KW_BENCH_PG");
    kw::StoreConfig admin;
    admin.engine = kw::Engine::PostgreSQL;
    admin.pgConnection = base;
    kw::Database db(admin, false);
    if (db.query(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {database}).isEmpty()) return std::nullopt;
    kw::Stores s = kw::OpenPostgresStores(kw::withDatabaseName(base, database));
    if (!seededBefore(*s.main)) return std::nullopt;
    return s;
}
} // namespace detail

// The stores of the benchmark's engine (engineOf), seeded and settled on first use and kept for
// the later cases, one per engine and database name: on PostgreSQL that database, made afresh;
// on SQLite a folder of that name in the program folder, so several stores can live side by
// side. With KW_BENCH_KEEP (a folder) they outlive the run and the next run takes them as they
// are: SQLite in that folder, PostgreSQL in the database of that name (big stores take minutes
// to generate). nullptr (the benchmark skipped) when PostgreSQL is not configured.
inline kw::Stores* seededStores(benchmark::State& state, const QString& database,
                                const std::function<void(kw::Database&)>& seed, Settle settle = Settle::Full) {
    const kw::Engine engine = engineOf(state);
    auto& cache = detail::seededCache();
    const auto key = std::make_pair(engine, database);
    if (auto it = cache.find(key); it != cache.end()) return &it->second;
    const QString keep = qEnvironmentVariable("KW_BENCH_KEEP");
    if (!keep.isEmpty()) {
        std::optional<kw::Stores> kept;
        if (engine == kw::Engine::SQLite) {
            const QString folder = keep + QLatin1Char('/') + database + QStringLiteral("/data");
            if (QFileInfo::exists(folder + QStringLiteral("/kwcy.dat"))) {
                kept = kw::OpenSqliteStores(folder, false);
                if (!detail::seededBefore(*kept->main)) {   // a run that stopped while seeding
                    kept.reset();
                    QDir(folder).removeRecursively();
                }
            }
        } else if (!qEnvironmentVariableIsEmpty("KW_BENCH_PG")) {
            kept = detail::keptPostgresStores(database);
        }
        if (kept) return &cache.emplace(key, std::move(*kept)).first->second;
    }
    std::optional<kw::Stores> s = engine == kw::Engine::SQLite
                                      ? kw::OpenSqliteStores((keep.isEmpty() ? benchHome() : keep) + QLatin1Char('/') + database +
                                                                 QStringLiteral("/data"), true)
                                      : freshStores(state, engine, database);
    if (!s) return nullptr;
    seed(*s->main);
    if (engine == kw::Engine::SQLite) {
        if (settle == Settle::Full) s->main->exec(QStringLiteral("ANALYZE"));
    } else {
        // The store's own tables: the shared catalogs are the server owner's to vacuum.
        QStringList tables;
        for (const kw::Row r : s->main->query(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()")))
            tables << r.text(QStringLiteral("tablename"));
        s->main->exec((settle == Settle::Full ? QStringLiteral("VACUUM (ANALYZE) ") : QStringLiteral("ANALYZE ")) +
                      tables.join(QStringLiteral(", ")));
    }
    if (!keep.isEmpty()) s->main->exec(QStringLiteral("CREATE TABLE kw_bench_seeded (seeded INTEGER)"));
    return &cache.emplace(key, std::move(*s)).first->second;
}

// Closes the seeded stores; main calls it after the run, before the store layer's statics go.
inline void closeSeededStores() { detail::seededCache().clear(); }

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
