// Members and the shift on a big store, on both engines: the member list of 20,000 members
// as the screen shows it (count and first window) and whole, as printing and export read it
// (target 300 ms), one member looked up by number (1 ms), and the handover figures of a
// shift of 2,000 bills among 100,000 handed-over ones (50 ms).
// PostgreSQL runs when KW_BENCH_PG names a server (libpq keywords; password from PGPASSFILE).
#include <benchmark/benchmark.h>
#include "bench_support.h"

#include <QCoreApplication>
#include <map>

#include "ui/cell_table_model.h"
#include "backoffice/members.h"
#include "backoffice/shift_handover.h"
#include "data/database.h"

namespace {

constexpr int kMembers = 20000;
constexpr int kShiftBills = 2000;
constexpr int kOldBills = 100000;
// This cashier's open shift is the one measured. The same cashier also owns half of the old bills.
const QString kCashier = QStringLiteral("收银甲");

std::map<kw::Engine, kw::Stores> g_stores;

// Rows a few hundred at a time in one multi-row insert each.
void insertMany(kw::Database& db, const QString& head, int columns, int count, const std::function<QVariantList(int)>& row) {
    constexpr int kBatch = 200;
    QStringList marks;
    for (int c = 0; c < columns; ++c) marks << QStringLiteral("?");
    const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    for (int start = 0; start < count; start += kBatch) {
        const int n = std::min(kBatch, count - start);
        QStringList values;
        QVariantList params;
        for (int i = 0; i < n; ++i) { values << one; params << row(start + i); }
        db.exec(head + QStringLiteral(" VALUES ") + values.join(QLatin1Char(',')), params);
    }
}

void seed(kw::Database& db) {
    // The whole seed is committed in one transaction.
    kw::Transaction tx(db);
    // The member type 金卡 is the one every seeded member carries.
    db.exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率, 初始积分) VALUES ('金卡', 0.9, 100)"));
    insertMany(db, QStringLiteral("INSERT INTO hyb (会员编号, 会员姓名, 会员性别, 会员生日, 联系电话, 启动失效日期, 登记日期, 失效日期, "
                                  "卡类型, 会员类型, 当前积分, 累计消费金额, 存储卡余额, 当前状态, 是否使用密码)"),
               15, kMembers, [](int i) -> QVariantList {
                   // Member numbers run from 100000 to 119999, and the phone number is 138
                   // followed by the index padded to eight digits.
                   return {QString::number(100000 + i), QStringLiteral("会员%1").arg(i), i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                           QStringLiteral("1990-01-01"), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("否"),
                           QStringLiteral("2025-01-01"), QString(), i % 3 ? QStringLiteral("存储卡") : QStringLiteral("折扣卡"),
                           QStringLiteral("金卡"), i % 500, qint64(i) * 1234567, qint64(i % 1000) * 10000, QStringLiteral("可用"),
                           QStringLiteral("否")};
               });
    // Payment kinds are cycled by i % 6.
    const char16_t* kinds[] = {u"现金", u"刷卡", u"支票", u"存储卡", u"挂账", u"免费"};
    insertMany(db, QStringLiteral("INSERT INTO zdb (结账单号, 结账方式, 应收金额, 实收金额, 抹零金额, 代金券, 操作员, JB)"), 8,
               kOldBills + kShiftBills, [&](int i) -> QVariantList {
                   // The first 100,000 bills have JB set. The last 2,000 do not, and all of those
                   // belong to kCashier, as do the odd-numbered old bills.
                   const bool current = i >= kOldBills;
                   return {QStringLiteral("JZ%1").arg(i, 9, 10, QLatin1Char('0')), QString::fromUtf16(kinds[i % 6]),
                           qint64(1000000 + i), qint64(1000000 + i), qint64(0), qint64(0),
                           current || i % 2 ? kCashier : QStringLiteral("收银乙"), !current};
               });
    // Records the cashier's shift start in jbb.
    db.exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) VALUES (?, 0, '2026-05-02', '08:00:00')"), {kCashier});
    tx.commit();
}

kw::Database* store(benchmark::State& state) {
    const kw::Engine engine = kwbench::engineOf(state);
    auto it = g_stores.find(engine);
    if (it != g_stores.end()) return it->second.main.get();
    // The same database name serves both engines' stores; only PostgreSQL uses a server.
    std::optional<kw::Stores> fresh = kwbench::freshStores(state, engine, QStringLiteral("kw_bench_members"));
    if (!fresh) return nullptr;
    seed(*fresh->main);
    g_stores[engine] = *fresh;
    return fresh->main.get();
}

void BM_MemberListAll(benchmark::State& state) {
    kw::Database* db = store(state);
    if (!db) return;
    kw::CellTableModel model(kw::MemberListHeaders());
    for (auto _ : state) {
        model.setRows(kw::MemberRows(*db, {}));
        // The model must hold all 20,000 members.
        if (model.dataRows() != kMembers) state.SkipWithError("wrong member count");
    }
}

// What the member screen shows on opening: the count and the first window of 200.
void BM_MemberListFirstWindow(benchmark::State& state) {
    kw::Database* db = store(state);
    if (!db) return;
    kw::CellTableModel model(kw::MemberListHeaders());
    for (auto _ : state) {
        const kw::MemberPage first = kw::MemberRowsAfter(*db, {}, 0, 200);
        // The fetch callback returns no rows and no further window, so only the first 200 rows are
        // loaded.
        model.setRows(first.rows, first.more, [](const QStringList&) { return std::make_pair(QList<QStringList>(), false); });
        benchmark::DoNotOptimize(kw::MemberCount(*db, {}));
    }
}

// The same rows fetched and nothing more: what the list adds on top of the store.
void BM_MemberListQueryOnly(benchmark::State& state) {
    kw::Database* db = store(state);
    if (!db) return;
    // The headers double as column names. ORDER BY ID gives the list's own order.
    const QString sql = QStringLiteral("SELECT %1 FROM hyb ORDER BY ID").arg(kw::MemberListHeaders().join(QStringLiteral(", ")));
    for (auto _ : state) benchmark::DoNotOptimize(db->query(sql));
}

void BM_MemberLookupByNumber(benchmark::State& state) {
    kw::Database* db = store(state);
    if (!db) return;
    int i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 20,000, so the lookups visit every member before any number
        // repeats. For example, the second pass asks for 107919.
        const QString number = QString::number(100000 + (i++ * 7919) % kMembers);
        benchmark::DoNotOptimize(kw::MemberRow(*db, number));
    }
}

void BM_ShiftFigures2000Bills(benchmark::State& state) {
    kw::Database* db = store(state);
    if (!db) return;
    for (auto _ : state) {
        const kw::ShiftFigures f = kw::ComputeShift(*db, kCashier);
        // Exactly the 2,000 bills without JB must count, even though 50,000 handed-over bills
        // belong to the same cashier.
        if (f.billKeys.size() != kShiftBills) state.SkipWithError("wrong bill count");
    }
}

void engines(benchmark::internal::Benchmark* b) { b->ArgName("pg")->Arg(0)->Arg(1); }

} // namespace

BENCHMARK(BM_MemberListAll)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberListFirstWindow)->Apply(engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberListQueryOnly)->Apply(engines)->Unit(benchmark::kMillisecond);
// The lookup is reported in microseconds; the other benchmarks report milliseconds.
BENCHMARK(BM_MemberLookupByNumber)->Apply(engines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShiftFigures2000Bills)->Apply(engines)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the stores before QCoreApplication is destroyed.
    g_stores.clear();
    return 0;
}
