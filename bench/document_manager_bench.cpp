// The document managers' "查询" on three years of documents, both engines: the totals of the
// documents and of their lines, the first page of each list and the lines of the first
// document — what the screen reads before it shows — for the last month and for all three
// years, and the advanced query's supplier filter over the three years. PostgreSQL runs when
// KW_BENCH_PG names a server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <functional>
#include <memory>

#include "bench_support.h"
#include "data/database.h"
#include "inventory/document_queries.h"
#include "report_engine/paged_query_model.h"

namespace {

const QDate kFirst(2023, 1, 1);
const QDate kLast(2025, 12, 31);
// Inclusive day count: 2023 has 365 days, 2024 has 366 and 2025 has 365, so daysTo gives 1095 and
// kDays is 1096.
const int kDays = int(kFirst.daysTo(kLast)) + 1;
// One seeded document kind: document d falls on day d / docsPerDay, and each document has
// linesPerDoc lines.
struct Seeded { kw::DocKind kind; int docsPerDay; int linesPerDoc; };
// About 3,300 purchases of 20 lines and 1,100 transfers of 10 lines.
const Seeded kSeeded[] = {{kw::DocKind::Purchase, 3, 20}, {kw::DocKind::Transfer, 1, 10}};
// Purchases take suppliers in turn by d % 5. The supplier filter case picks the third name, the
// one with an apostrophe, so one purchase in five matches.
const char16_t* const kSuppliers[] = {u"供货商甲", u"供货商乙", u"O'Brien食品", u"供货商丁", u"供货商戊"};

void insertBatches(kw::Database& db, const QString& head, int columns, int count, const std::function<QVariantList(int)>& row) {
    const QString marks = QStringLiteral("(") + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(")");
    // Caps the parameters in one statement just under 4000: 7 columns give 571 rows per INSERT
    // (3997 parameters), and 14 columns give 285 rows (3990). The max keeps at least one row when
    // columns exceed 4000.
    const int batch = std::max(1, 4000 / columns);
    // The whole load goes through one transaction, committed only after the last batch.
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
    for (const Seeded& s : kSeeded) {
        const kw::DocKindInfo& k = kw::docKind(s.kind);
        const bool transfer = s.kind == kw::DocKind::Transfer;
        // Number = kind prefix + date of the document's day + 4-digit sequence within that day.
        // For example, purchase 7 at 3 per day falls on day 2 (2023-01-03) as sequence 7 % 3 + 1 =
        // 2, giving prefix + "20230103" + "0002". Line rows rebuild the same number from their
        // document index, which is what ties lines to headers.
        auto number = [&](int doc) {
            return k.prefix + kFirst.addDays(doc / s.docsPerDay).toString(QStringLiteral("yyyyMMdd")) +
                   QStringLiteral("%1").arg(doc % s.docsPerDay + 1, 4, 10, QLatin1Char('0'));
        };
        auto date = [&](int doc) { return kFirst.addDays(doc / s.docsPerDay).toString(Qt::ISODate); };
        // Both kinds fill two place columns. Transfers go from 冷库 to 总仓库. Purchases are stored in
        // 冷库 and come from one of the suppliers.
        const QString place = transfer ? QStringLiteral("调出仓库, 调入仓库") : QStringLiteral("仓库名称, 供货单位");
        insertBatches(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, 经手员工, 操作员) VALUES ")
                              .arg(k.headerTable, k.numberColumn, k.dateColumn, k.amountColumn, place),
                      7, kDays * s.docsPerDay, [&](int d) {
                          return QVariantList{number(d), date(d), qint64(20) * 500000, QStringLiteral("冷库"),
                                              transfer ? QStringLiteral("总仓库") : QString::fromUtf16(kSuppliers[d % 5]),
                                              QStringLiteral("张三"), QStringLiteral("admin")};
                      });
        insertBatches(db, QStringLiteral("INSERT INTO %1 (%2, 商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, %3, 合计金额, %4, %5, "
                                         "经手员工, 操作员) VALUES ")
                              .arg(k.lineTable, k.numberColumn, k.quantityColumn, k.dateColumn, place),
                      14, kDays * s.docsPerDay * s.linesPerDoc, [&](int l) {
                          // Line l belongs to document l / linesPerDoc. Its product (l * 7919) %
                          // 2000 spreads over 2000 codes, and 7919 shares no factor with 2000, so
                          // any 2000 consecutive lines (and so every document's lines) get
                          // distinct products. For example, l = 1 gives P1919. The largest
                          // product, about 65,760 × 7919 ≈ 521 million, fits in int.
                          const int d = l / s.linesPerDoc, p = (l * 7919) % 2000;
                          return QVariantList{number(d), QStringLiteral("酒水"), QStringLiteral("P%1").arg(p), QStringLiteral("商品%1").arg(p),
                                              QStringLiteral("SP"), QStringLiteral("件"), qint64(50000), double(10), qint64(500000), date(d),
                                              QStringLiteral("冷库"),
                                              transfer ? QStringLiteral("总仓库") : QString::fromUtf16(kSuppliers[d % 5]),
                                              QStringLiteral("张三"), QStringLiteral("admin")};
                      });
    }
}

kw::Database* storeFor(benchmark::State& state) {
    // Seeded once per engine under this database name and reused by every case. Null when
    // PostgreSQL is not configured, in which case the benchmark is already marked skipped.
    kw::Stores* s = kwbench::seededStores(state, QStringLiteral("kw_document_manager_bench"), seed);
    return s ? s->main.get() : nullptr;
}

// What "查询" (or the advanced query's) reads: both totals, a page of each list, one document's lines.
void showManager(benchmark::State& state, kw::Database& db, kw::DocKind kind, const kw::DocumentFilter& f,
                 kw::PagedQueryModel& documents, kw::PagedQueryModel& details) {
    const kw::DocumentTotals t = kw::documentTotals(db, kind, kw::documentCondition(kind, f));
    const kw::LineTotals lt = kw::lineTotals(db, kind, kw::lineCondition(kind, f));
    // The document list must be queried before the next step, which takes the document number from
    // its first row.
    documents.query(db, kw::documentCondition(kind, f));
    details.query(db, kw::lineCondition(kind, f));
    const kw::DocumentLines lines = kw::documentLines(db, kind, kw::documentNumber(kind, documents.rowCells(0)));
    // A case that finds nothing is reported as an error rather than timed as a fast empty query.
    if (t.count == 0 || lt.count == 0 || lines.rows.isEmpty()) state.SkipWithError("nothing found");
    benchmark::DoNotOptimize(lines.totals);
}

// range(1): the kind seeded (0 purchases, 1 transfers); range(2): 0 the last month, 1 three years,
// 2 three years of one supplier (purchases).
void BM_ManagerQuery(benchmark::State& state) {
    kw::Database* db = storeFor(state);
    if (!db) return;
    const kw::DocKind kind = kSeeded[state.range(1)].kind;
    // Span 0 starts 30 days before kLast (2025-12-01), giving 31 days. Spans 1 and 2 cover all
    // 1096 days.
    kw::DocumentFilter f{.from = state.range(2) ? kFirst : kLast.addDays(-30), .to = kLast};
    if (state.range(2) == 2) f.supplier = QString::fromUtf16(kSuppliers[2]);
    // The models are built once and re-queried each iteration, so only the queries are timed. They
    // have no parent, so the unique_ptrs own them.
    std::unique_ptr<kw::PagedQueryModel> documents(kw::documentListModel(kind, nullptr));
    std::unique_ptr<kw::PagedQueryModel> details(kw::lineListModel(kind, nullptr));
    for (auto _ : state) showManager(state, *db, kind, f, *documents, *details);
    static const char* const spans[] = {"last month", "three years", "three years, one supplier"};
    state.SetLabel(kw::docKind(kind).managerTitle.toStdString() + ", " + spans[state.range(2)]);
}

// Five cases per engine: each kind over the last month and over three years, plus purchases
// filtered to one supplier. Transfers carry no supplier, only 总仓库. That makes 10 cases in all.
void cases(benchmark::internal::Benchmark* b) {
    for (int engine : {0, 1}) {
        for (int kind : {0, 1})
            for (int span : {0, 1}) b->Args({engine, kind, span});
        b->Args({engine, 0, 2});
    }
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ManagerQuery)->Apply(cases);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The seeded stores close here, after the last benchmark and while the QCoreApplication is
    // still alive.
    kwbench::closeSeededStores();
    benchmark::Shutdown();
    return 0;
}
