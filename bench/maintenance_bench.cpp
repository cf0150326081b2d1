// Backup, restore and compaction of a three-year store (KW_BENCH_BILLS settled bills, default
// 300,000) while another workstation keeps writing. Reported per run: the time, the peak
// memory of the process during the step, and the writer's longest single commit while the
// backup ran (the longest time the backup held it up) with the commits it made meanwhile,
// beside its longest commit with no backup running.
// PostgreSQL runs when KW_BENCH_PG names a server (libpq keywords; password from PGPASSFILE).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include "app/data_maintenance.h"
#include "data/database.h"
#include "data/paths.h"
#include "data/stores.h"
#include "demo/demo_data.h"

namespace {

std::unique_ptr<QTemporaryDir> g_home;
std::map<kw::Engine, kw::StoreConfig> g_configs;

int billCount() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KW_BENCH_BILLS", &ok);
    return ok && n > 0 ? n : 300000;
}

// The peak resident set (VmHWM), reset first so a step reports its own peak.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
double peakMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The store, filled once per engine and kept for the run (filling takes longer than the steps).
const kw::StoreConfig* store(benchmark::State& state, kw::Engine engine) {
    if (auto it = g_configs.find(engine); it != g_configs.end()) return &it->second;
    kw::Stores s;
    if (engine == kw::Engine::SQLite) {
        s = kw::OpenSqliteStores(g_home->path() + QStringLiteral("/data"), true);
    } else {
        const QString base = qEnvironmentVariable("KW_BENCH_PG");
        if (base.isEmpty()) { state.SkipWithError("KW_BENCH_PG not set"); return nullptr; }
        kw::StoreConfig admin;
        admin.engine = kw::Engine::PostgreSQL;
        admin.pgConnection = base;
        {
            kw::Database db(admin, false);
            db.exec(QStringLiteral("DROP DATABASE IF EXISTS kw_maint_bench WITH (FORCE)"));
            db.exec(QStringLiteral("CREATE DATABASE kw_maint_bench"));
        }
        s = kw::OpenPostgresStores(kw::withDatabaseName(base, QStringLiteral("kw_maint_bench")));
    }
    kw::DemoScale scale;
    scale.settledBills = billCount();
    QElapsedTimer t;
    t.start();
    kw::FillDemoRestaurant(*s.main, scale);
    std::fprintf(stderr, "maintenance_bench: %d bills filled in %.1f s\n", scale.settledBills, double(t.elapsed()) / 1000);
    return &(g_configs[engine] = s.main->config());
}

// Another workstation committing one row at a time until told to stop.
struct Writer {
    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
    std::atomic<int> commits{0};
    std::atomic<qint64> longestNs{0};
    std::atomic<int>* phase = nullptr;      // the backup's progress, read when the longest commit ends
    std::atomic<int> longestAt{-1};
    std::thread thread;
    explicit Writer(const kw::StoreConfig& config) {
        std::atomic<bool> ready{false};
        thread = std::thread([this, config, &ready] {
            kw::Database db(config, false);
            ready = true;
            QElapsedTimer t;
            while (!stop) {
                t.start();
                db.exec(QStringLiteral("INSERT INTO czydlxx (操作员编号, 操作员姓名, 登录时间) VALUES ('99', 'bench', 'x')"));
                if (measuring) {
                    ++commits;
                    const qint64 ns = t.nsecsElapsed();
                    if (ns > longestNs) {
                        longestNs = ns;
                        longestAt = phase ? phase->load() : -1;
                    }
                }
            }
        });
        while (!ready) std::this_thread::yield();
    }
    ~Writer() { stop = true; thread.join(); }
};

void Backup(benchmark::State& state, kw::Engine engine) {
    const kw::StoreConfig* config = store(state, engine);
    if (!config) return;
    const QString folder = g_home->path() + QStringLiteral("/backup");
    Writer writer(*config);
    // The writer alone first: its longest commit without a backup, to compare with.
    writer.measuring = true;
    std::this_thread::sleep_for(std::chrono::seconds(5));
    writer.measuring = false;
    state.counters["writer_alone_longest_ms"] = double(writer.longestNs) / 1e6;
    // And beside a thread that only burns CPU, as the backup's checking does: on a loaded
    // machine part of the longest commit is waiting for a core, not for the store.
    {
        writer.longestNs = 0;
        writer.measuring = true;
        std::atomic<bool> stopBurn{false};
        std::thread burn([&stopBurn] { volatile quint64 x = 0; while (!stopBurn) x = x + 1; });
        std::this_thread::sleep_for(std::chrono::seconds(5));
        stopBurn = true;
        burn.join();
        writer.measuring = false;
        state.counters["writer_cpu_busy_longest_ms"] = double(writer.longestNs) / 1e6;
    }
    for (auto _ : state) {
        resetPeak();
        writer.commits = 0;
        writer.longestNs = 0;
        std::atomic<int> progress{0};
        writer.phase = &progress;
        writer.measuring = true;
        const kw::MaintenanceOutcome out = kw::BackupStore(*config, folder, QDateTime::currentDateTime(), &progress);
        writer.measuring = false;
        if (!out.ok) state.SkipWithError(out.detail.toUtf8().constData());
    }
    state.counters["peak_MiB"] = peakMiB();
    state.counters["writer_commits"] = double(writer.commits);
    state.counters["writer_longest_ms"] = double(writer.longestNs) / 1e6;
    state.counters["writer_longest_at_pct"] = double(writer.longestAt);   // 100: after the copy
    state.counters["file_MiB"] = double(QFileInfo(kw::BackupFileIn(folder)).size()) / (1024.0 * 1024.0);
}

void Restore(benchmark::State& state, kw::Engine engine) {
    const kw::StoreConfig* config = store(state, engine);
    if (!config) return;
    const QString folder = g_home->path() + QStringLiteral("/backup");
    if (!QFile::exists(kw::BackupFileIn(folder)) && !kw::BackupStore(*config, folder, QDateTime::currentDateTime()).ok) {
        state.SkipWithError("no backup to restore");
        return;
    }
    // SQLite restores into a store of its own folder (the measured store stays open);
    // PostgreSQL into a database of its own.
    kw::StoreConfig target = *config;
    if (engine == kw::Engine::SQLite) {
        QDir().mkpath(g_home->path() + QStringLiteral("/restored"));
        target.sqlitePath = g_home->path() + QStringLiteral("/restored/kwcy.dat");
    } else {
        kw::StoreConfig admin;
        admin.engine = kw::Engine::PostgreSQL;
        admin.pgConnection = qEnvironmentVariable("KW_BENCH_PG");
        {
            kw::Database db(admin, false);
            db.exec(QStringLiteral("DROP DATABASE IF EXISTS kw_maint_restored WITH (FORCE)"));
            db.exec(QStringLiteral("CREATE DATABASE kw_maint_restored"));
        }
        target.pgConnection = kw::withDatabaseName(admin.pgConnection, QStringLiteral("kw_maint_restored"));
        kw::OpenPostgresStores(target.pgConnection);
    }
    for (auto _ : state) {
        resetPeak();
        const kw::MaintenanceOutcome out = kw::RestoreStore(target, kw::BackupFileIn(folder), g_home->path() + QStringLiteral("/aside"),
                                                           QDateTime::currentDateTime());
        if (!out.ok) state.SkipWithError(out.detail.toUtf8().constData());
        QDir(g_home->path() + QStringLiteral("/aside")).removeRecursively();
    }
    state.counters["peak_MiB"] = peakMiB();
}

void Compact(benchmark::State& state, kw::Engine engine) {
    const kw::StoreConfig* config = store(state, engine);
    if (!config) return;
    kw::Database db(*config, false);
    for (auto _ : state) {
        resetPeak();
        if (!kw::CompactStore(db)) state.SkipWithError("compaction failed");
    }
    state.counters["peak_MiB"] = peakMiB();
}

void registerAll(kw::Engine engine, const char* name) {
    using Step = void (*)(benchmark::State&, kw::Engine);
    const std::pair<const char*, Step> steps[] = {{"Backup", Backup}, {"Restore", Restore}, {"Compact", Compact}};
    for (const auto& [step, body] : steps) {
        const std::string full = std::string("Maintenance/") + step + "/" + name;
        benchmark::RegisterBenchmark(full.c_str(), [engine, body = body](benchmark::State& st) { body(st, engine); })
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QCoreApplication app(argc, argv);
    g_home = std::make_unique<QTemporaryDir>();
    if (!g_home->isValid()) {
        std::fprintf(stderr, "maintenance_bench: no temporary folder\n");
        return 1;
    }
    kw::setProgramDir(g_home->path());
    registerAll(kw::Engine::SQLite, "SQLite");
    if (qEnvironmentVariableIsEmpty("KW_BENCH_PG"))
        std::fprintf(stderr, "maintenance_bench: KW_BENCH_PG is not set, PostgreSQL skipped\n");
    else
        registerAll(kw::Engine::PostgreSQL, "PostgreSQL");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_home.reset();
    return 0;
}
