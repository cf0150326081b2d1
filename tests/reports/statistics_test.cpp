// 营业统计, 营业利润分析 and 商品销售查询 on both engines over a small month of bills: settled,
// credit unpaid, credit paid later and free bills, returns and gifts, and a bill on each side
// of the range — every total hand-computed; ranges inclusive at both ends and served by the
// date indexes; the product summary in first-appearance order with returns netted out.
#include "support/store_fixture.h"

#include <QCoreApplication>
#include <QTest>

#include "data/database.h"
#include "data/states.h"
#include "report_engine/grid_report.h"
#include "report_engine/background_query.h"
#include "reports/sales_query.h"
#include "reports/statistics.h"
#include "reports/statistics_chart.h"
#include "report_engine/paged_query_model.h"
#include "data/consumption_line.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
Money yuan(double y) { return Money::fromDb(qint64(y * 10000)); }
const QDate may1(2026, 5, 1), may31(2026, 5, 31);

QStringList column(const QList<QStringList>& rows, int c) {
    QStringList out;
    for (const QStringList& r : rows) out << r.value(c);
    return out;
}
} // namespace

class ReportQueries : public kwtest::StoreTest {
public:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        struct B { const char *no, *date; PaymentKind kind; BillState state; double due, voucher, zeroing, received, cost, gross, net; };
        const B bills[] = {
            {"JZ0", "2026-04-30", PaymentKind::Cash, BillState::Settled, 999, 0, 0, 999, 1, 1, 1},
            {"JZ1", "2026-05-01", PaymentKind::Cash, BillState::Settled, 100, 10, 0, 90, 40, 60, 50},
            {"JZ2", "2026-05-10", PaymentKind::Credit, BillState::Unsettled, 200, 0, 0, 0, 80, 120, 110},   // credit, unpaid
            {"JZ3", "2026-05-15", PaymentKind::Credit, BillState::Settled, 150, 0, 0, 150, 50, 100, 90},    // credit, paid later
            {"JZ4", "2026-05-20", PaymentKind::Free, BillState::Free, 60, 0, 0, 0, 20, 40, 40},
            {"JZ5", "2026-05-31", PaymentKind::Card, BillState::Settled, 81.5, 0, 1.5, 80, 30, 51.5, 45.25},
            {"JZ6", "2026-06-01", PaymentKind::Cash, BillState::Settled, 777, 0, 0, 777, 1, 1, 1},
        };
        Transaction tx(db());
        for (const B& b : bills)
            db().exec(u("INSERT INTO zdb (结账单号, 餐台编号, 消费日期, 消费时间, 结算日期, 结算时间, 结账方式, 结账状态, 应收金额, 代金券, "
                        "抹零金额, 实收金额, 成本金额, 毛盈利, 净盈利, 宾客人数) VALUES (?, 'A1', ?, '11:30:00', ?, '12:45:00', ?, ?, ?, ?, ?, ?, ?, ?, ?, 4)"),
                      {u(b.no), u(b.date), u(b.date), toText(b.kind), toText(b.state), yuan(b.due).toDb(), yuan(b.voucher).toDb(),
                       yuan(b.zeroing).toDb(), yuan(b.received).toDb(), yuan(b.cost).toDb(), yuan(b.gross).toDb(), yuan(b.net).toDb()});
        // 米饭 first: the summary follows first appearance, not product numbers.
        struct L { const char *bill, *product, *name; double qty, amount; const char *state, *date; };
        const L lines[] = {
            {"JZ0", "101", "宫保鸡丁", 9, 342, "", "2026-04-30"},
            {"JZ1", "102", "米饭", 0.5, 1, "", "2026-05-01"},
            {"JZ1", "101", "宫保鸡丁", 2, 76, "", "2026-05-01"},
            {"JZ3", "101", "宫保鸡丁", 3, 114, "", "2026-05-15"},
            {"JZ3", "101", "宫保鸡丁", -1, -38, "退单", "2026-05-15"},
            {"JZ3", "103", "啤酒", 1, 0, "赠单", "2026-05-15"},
            {"JZ5", "102", "米饭", 1, 2, "", "2026-05-31"},
            {"JZ6", "104", "鱼香肉丝", 1, 28, "", "2026-06-01"},
        };
        for (const L& l : lines)
            db().exec(u("INSERT INTO zdxx (结账单号, 餐台编号, 商品编号, 商品名称, 销售单价, 消费数量, 打折比例, 消费金额, 成本金额, 毛盈利, 净盈利, "
                        "商品状态, 销售日期, 仓库名称) VALUES (?, 'A1', ?, ?, ?, ?, 1, ?, 0, 0, 0, ?, ?, '总仓')"),
                      {u(l.bill), u(l.product), u(l.name), yuan(l.qty == 0 ? 0 : l.amount / l.qty).toDb(), l.qty, yuan(l.amount).toDb(),
                       u(l.state), u(l.date)});
        tx.commit();
    }

    QStringList billNos(const QueryPart& c) {
        PagedQueryModel* m = statisticsModel(nullptr);
        m->query(db(), c);
        const QStringList out = column(m->allRows(), 0);
        delete m;
        return out;
    }

    // The plan of a statement; under PostgreSQL with sequential scans off, so a handful of rows
    // still shows whether an index can serve it. EXPLAIN cannot be prepared: arguments go in as literals.
    QString plan(const QString& sql, const QVariantList& args) {
        QString out;
        if (db().engine() == Engine::SQLite) {
            for (const Row r : db().query(u("EXPLAIN QUERY PLAN ") + sql, args)) out += r.text(u"detail") + u'\n';
            return out;
        }
        QString literal = sql;
        for (const QVariant& a : args) literal.replace(literal.indexOf(u'?'), 1, u'\'' + a.toString() + u'\'');
        db().exec(u("SET enable_seqscan = off"));
        for (const Row r : db().query(u("EXPLAIN ") + literal)) out += r.text(u"QUERY PLAN") + u'\n';
        db().exec(u("RESET enable_seqscan"));
        return out;
    }
};
KW_BOTH_ENGINES(ReportQueries);

TEST_P(ReportQueries, StatisticsTotalsPerOption) {
    struct Case { StatsOption option; QStringList bills; double due, voucher, zeroing, received, credit, free; };
    const Case cases[] = {
        {StatsOption::All, {u("JZ1"), u("JZ2"), u("JZ3"), u("JZ4"), u("JZ5")}, 591.5, 10, 1.5, 320, 350, 60},
        {StatsOption::Settled, {u("JZ1"), u("JZ3"), u("JZ5")}, 331.5, 10, 1.5, 320, 150, 0},   // credit paid later counts as 挂账
        {StatsOption::Unsettled, {u("JZ2")}, 200, 0, 0, 0, 200, 0},                            // only the unpaid credit bill
        {StatsOption::Free, {u("JZ4")}, 60, 0, 0, 0, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toText(c.option).toStdString());
        const QueryPart q = statisticsCondition(may1, may31, c.option);
        EXPECT_EQ(billNos(q), c.bills);
        const StatisticsTotals t = statisticsTotals(db(), q);
        EXPECT_EQ(t, (StatisticsTotals{yuan(c.due), yuan(c.voucher), yuan(c.zeroing), yuan(c.received), yuan(c.credit), yuan(c.free),
                                       c.bills.size()}));
    }
}

TEST_P(ReportQueries, RangesIncludeBothEndsAndAReversedRangeIsEmpty) {
    struct Case { QDate from, to; QStringList bills; };
    const Case cases[] = {
        {may1, may1, {u("JZ1")}},
        {may31, may31, {u("JZ5")}},
        {QDate(2026, 4, 30), may1, {u("JZ0"), u("JZ1")}},
        {may31, may1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString().toStdString() + " " + c.to.toString().toStdString());
        EXPECT_EQ(billNos(statisticsCondition(c.from, c.to, StatsOption::All)), c.bills);
    }
    EXPECT_EQ(statisticsTotals(db(), statisticsCondition(may31, may1, StatsOption::All)), StatisticsTotals{});
    EXPECT_TRUE(salesSummary(db(), salesCondition(db(), {may31, may1, {}})).isEmpty());
}

TEST_P(ReportQueries, ProfitOfSettledBillsAndTheLinesOfOne) {
    const QueryPart q = profitCondition(may1, may31);
    EXPECT_EQ(profitTotals(db(), q), (ProfitTotals{yuan(120), yuan(211.5), yuan(185.25), 3}));
    PagedQueryModel* m = profitModel(nullptr);
    m->query(db(), q);
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->rowCells(2), (QStringList{u("JZ5"), u("2026-05-31 11:30:00"), u("2026-05-31 12:45:00"), u("30.00"), u("51.50"),
                                           u("45.25"), {}, {}}));
    delete m;
    QStringList names;
    for (const ConsumptionLine& l : lines::ofBill(db(), u("JZ3"))) names << profitLineCells(l).value(1);
    EXPECT_EQ(names, (QStringList{u("宫保鸡丁"), u("宫保鸡丁(退)"), u("啤酒(赠)")}));
}

TEST_P(ReportQueries, SalesSummaryInFirstAppearanceOrderWithReturnsNetted) {
    QList<QStringList> rows;
    const QList<SalesSummaryRow> summary = salesSummary(db(), salesCondition(db(), {may1, may31, {}}));
    for (const SalesSummaryRow& r : summary) rows << salesSummaryCells(r);
    EXPECT_EQ(rows, (QList<QStringList>{{u("102"), u("米饭"), u("1.5"), u("3.00")},
                                        {u("101"), u("宫保鸡丁"), u("4"), u("152.00")},
                                        {u("103"), u("啤酒"), u("1"), u("0.00")}}));
    EXPECT_EQ(salesAmount(summary), yuan(155));

    // A text is a product number when one was sold in the range, else a product name.
    struct Case { const char* text; QStringList products; };
    const Case cases[] = {{"101", {u("101")}}, {"米饭", {u("102")}}, {"104", {}}, {"鱼香肉丝", {}}, {"无此商品", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList products;
        for (const SalesSummaryRow& r : salesSummary(db(), salesCondition(db(), {may1, may31, u(c.text)}))) products << r.product;
        EXPECT_EQ(products, c.products);
    }
}

TEST_P(ReportQueries, ProductDetailAndAllLines) {
    PagedQueryModel* detail = productDetailModel(nullptr);
    detail->query(db(), productCondition(may1, may31, u("101")));
    EXPECT_EQ(detail->allRows(), (QList<QStringList>{
        {u("101"), u("宫保鸡丁"), u("2026-05-01"), u("38.00"), u("2"), u("1.00"), u("76.00"), u("总仓")},
        {u("101"), u("宫保鸡丁"), u("2026-05-15"), u("38.00"), u("3"), u("1.00"), u("114.00"), u("总仓")},
        {u("101"), u("宫保鸡丁(退)"), u("2026-05-15"), u("38.00"), u("-1"), u("1.00"), u("-38.00"), u("总仓")}}));
    delete detail;

    PagedQueryModel* all = salesLineModel(nullptr);
    all->query(db(), salesCondition(db(), {may1, may31, {}}));
    const QList<QStringList>& rows = all->allRows();
    EXPECT_EQ(column(rows, 0), (QStringList{u("JZ1"), u("JZ1"), u("JZ3"), u("JZ3"), u("JZ3"), u("JZ5")}));
    EXPECT_EQ(rows.first(), (QStringList{u("JZ1"), u("102"), u("米饭"), u("2026-05-01"), u("2.00"), u("0.5"), u("1.00"), u("1.00"),
                                         u("0.00"), u("0.00"), {}, u("总仓")}));
    delete all;
}

// A long day of bills comes a page at a time, in entry order, and whole when asked for.
TEST_P(ReportQueries, BillsComeAPageAtATime) {
    {
        Transaction tx(db());
        for (int i = 1; i <= 450; ++i)
            db().exec(u("INSERT INTO zdb (结账单号, 结算日期, 结账方式, 结账状态, 应收金额) VALUES (?, '2026-07-02', '现金', '已结账单', ?)"),
                      {QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), Money::fromYuan(1).toDb()});
        tx.commit();
    }
    const QueryPart q = statisticsCondition(QDate(2026, 7, 2), QDate(2026, 7, 2), StatsOption::All);
    PagedQueryModel* m = statisticsModel(nullptr);
    m->query(db(), q);
    EXPECT_EQ(m->rowCount(), PagedQueryModel::kPage);
    EXPECT_TRUE(m->canFetchMore({}));
    const QStringList nos = column(m->allRows(), 0);
    ASSERT_EQ(nos.size(), 450);
    EXPECT_EQ(nos.first(), u("P0001"));
    EXPECT_EQ(nos.last(), u("P0450"));
    EXPECT_TRUE(std::is_sorted(nos.begin(), nos.end()));
    EXPECT_EQ(statisticsTotals(db(), q).due, Money::fromYuan(450));
    delete m;
}

// The printed copy keeps 13 of the 17 columns with their widths; the profit report the whole grid.
TEST_P(ReportQueries, PrintedReports) {
    PagedQueryModel* m = statisticsModel(nullptr);
    m->query(db(), statisticsCondition(may1, may31, StatsOption::Settled));
    const GridReport r = statisticsReport(*m, StatsOption::Settled, u("2026-05-01"), u("2026-05-31"));
    EXPECT_EQ(r.title, u("营业统计(已结账单)"));
    EXPECT_EQ(r.subtitle, u("起始结账日期：2026-05-01  终止结账日期：2026-05-31"));
    EXPECT_EQ(r.grandTotalSpec, u("应收金额^0.00|实收金额^0.00"));
    QStringList headers;
    QList<int> widths;
    for (const ReportColumn& c : r.columns) {
        headers << c.header;
        widths << c.width;
    }
    EXPECT_EQ(headers, (QStringList{u("结账单号"), u("餐台编号"), u("宾客人数"), u("开单时间"), u("结算时间"), u("应收金额"), u("代金券"),
                                    u("抹零金额"), u("实收金额"), u("结账方式"), u("服务员"), u("操作员"), u("结账状态")}));
    EXPECT_EQ(widths, (QList<int>{1400, 1000, 900, 1800, 1800, 1000, 900, 900, 900, 900, 1000, 1000, 1200}));
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows.at(2), (QStringList{u("JZ5"), u("A1"), u("4"), u("2026-05-31 11:30:00"), u("2026-05-31 12:45:00"), u("81.50"),
                                         u("0.00"), u("1.50"), u("80.00"), u("刷卡"), {}, {}, u("已结账单")}));
    delete m;

    PagedQueryModel* p = profitModel(nullptr);
    p->query(db(), profitCondition(may1, may31));
    const GridReport pr = profitReport(*p, {1950, 2100}, u("2026-05-01"), u("2026-05-31"));
    EXPECT_EQ(pr.title, u("营业利润分析"));
    EXPECT_EQ(pr.pageTotalSpec, u("商品成本^0.00|销售毛利^0.00|销售净利^0.00"));
    ASSERT_EQ(pr.columns.size(), 8);
    EXPECT_EQ(pr.columns.at(1).width, 2100);
    EXPECT_EQ(column(pr.rows, 0), (QStringList{u("JZ1"), u("JZ3"), u("JZ5")}));
    delete p;
}

TEST_P(ReportQueries, StatementsUseTheDateAndBillIndexes) {
    struct Case { const char* what; QString sql; QVariantList args; const char* column; };
    const QueryPart stats = statisticsCondition(may1, may31, StatsOption::Settled);
    const QueryPart profit = profitCondition(may1, may31);
    const QueryPart sales = salesCondition(db(), {may1, may31, {}});
    const QueryPart product = productCondition(may1, may31, u("101"));
    // A later page: after the first bill of 05-15.
    const PageStatement page = pageStatement(stats, u("*"), u("2026-05-15"), 4, PagedQueryModel::kPage);
    const PageStatement lines = pageStatement(product, u("*"), product.from, 0, PagedQueryModel::kPage);
    const Case cases[] = {
        {"statistics page", page.sql, page.args, "结算日期"},
        {"profit sums", u("SELECT SUM(成本金额) ") + profit.sql(), profit.args(), "结算日期"},
        {"sales summary", u("SELECT 商品编号, MIN(ID), SUM(消费金额) ") + sales.sql() + u(" GROUP BY 商品编号"), sales.args(), "销售日期"},
        {"product lines", lines.sql, lines.args, "销售日期"},
        {"bill lines", u("SELECT * FROM zdxx WHERE 结账单号 = ?"), {u("JZ3")}, "结账单号"},
        {"takings chart", takingsChartSql(stats), stats.args(), "结算日期"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = plan(c.sql, c.args);
        EXPECT_TRUE(p.contains(u(c.column)) && p.contains(u("INDEX"), Qt::CaseInsensitive)) << p.toStdString();
    }
}

// The chart's buckets hold the hand-computed sums of 应收金额 per payment kind; its totals are
// the screen's (挂账金额, 免费金额, 应收金额).
TEST_P(ReportQueries, TakingsChartPerBucketAndKind) {
    struct Amount { int bucket; const char* kind; double yuan; };
    struct Case {
        const char* what; QDate from, to; StatsOption option;
        ChartBucket bucket; int buckets; QDate firstStart;
        QStringList kinds; QList<double> kindTotals; QList<Amount> amounts;   // every other cell is 0
    };
    const QDate apr27(2026, 4, 27), jun7(2026, 6, 7);
    const Case cases[] = {
        {"a month by day", may1, may31, StatsOption::All, ChartBucket::Day, 31, may1,
         {u("现金"), u("刷卡"), u("挂账"), u("免费")}, {100, 81.5, 350, 60},
         {{0, "现金", 100}, {30, "刷卡", 81.5}, {9, "挂账", 200}, {14, "挂账", 150}, {19, "免费", 60}}},
        // Weeks from Monday: 04-27 (JZ0 on 04-30, JZ1 on 05-01), 05-04 (JZ2 on Sunday 05-10), 05-11 (JZ3),
        // 05-18 (JZ4), 05-25 (JZ5 on Sunday 05-31), 06-01 (JZ6).
        {"six weeks", apr27, jun7, StatsOption::All, ChartBucket::Week, 6, apr27,
         {u("现金"), u("刷卡"), u("挂账"), u("免费")}, {1876, 81.5, 350, 60},
         {{0, "现金", 1099}, {1, "挂账", 200}, {2, "挂账", 150}, {3, "免费", 60}, {4, "刷卡", 81.5}, {5, "现金", 777}}},
        {"a year by month, settled bills only", QDate(2026, 1, 1), QDate(2026, 12, 31), StatsOption::Settled, ChartBucket::Month, 12,
         QDate(2026, 1, 1), {u("现金"), u("刷卡"), u("挂账")}, {1876, 81.5, 150},
         {{3, "现金", 999}, {4, "现金", 100}, {4, "刷卡", 81.5}, {4, "挂账", 150}, {5, "现金", 777}}},
        {"a reversed range", may31, may1, StatsOption::All, ChartBucket::Day, 0, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TakingsChart t = takingsChart(db(), statisticsCondition(c.from, c.to, c.option), c.from, c.to);
        EXPECT_EQ(t.bucket, c.bucket);
        ASSERT_EQ(t.starts.size(), c.buckets);
        if (c.buckets > 0) {
            EXPECT_EQ(t.starts.first(), c.firstStart);
        }
        ASSERT_EQ(t.kinds, c.kinds);
        QList<QList<Money>> expected(c.kinds.size(), QList<Money>(c.buckets));
        QList<Money> totals;
        Money total;
        for (const Amount& a : c.amounts) expected[c.kinds.indexOf(u(a.kind))][a.bucket] += yuan(a.yuan);
        for (double k : c.kindTotals) {
            totals << yuan(k);
            total += yuan(k);
        }
        EXPECT_EQ(t.amounts, expected);
        EXPECT_EQ(t.kindTotals, totals);
        EXPECT_EQ(t.total, total);
    }
    // The chart of a range sums to the screen's 应收金额.
    const QueryPart all = statisticsCondition(may1, may31, StatsOption::All);
    EXPECT_EQ(takingsChart(db(), all, may1, may31).total, statisticsTotals(db(), all).due);
}

TEST_P(ReportQueries, TopProductsByAmount) {
    QStringList products;
    for (const SalesSummaryRow& r : topProducts(salesSummary(db(), salesCondition(db(), {may1, may31, {}})))) products << r.product;
    EXPECT_EQ(products, (QStringList{u("101"), u("102"), u("103")}));   // 152, 3, 0: not first appearance

    // Twelve products: the ten largest, equal amounts in the summary's order.
    QList<SalesSummaryRow> summary;
    const double amounts[] = {5, 30, 12, 30, 1, 8, 30, 2, 7, 9, 3, 4};
    for (int i = 0; i < 12; ++i) summary << SalesSummaryRow{QString::number(i), {}, 1, yuan(amounts[i])};
    products.clear();
    for (const SalesSummaryRow& r : topProducts(summary)) products << r.product;
    EXPECT_EQ(products, (QStringList{u("1"), u("3"), u("6"), u("2"), u("9"), u("5"), u("8"), u("0"), u("11"), u("10")}));
}

// A cancelled query stops the statement running in the store (it fails there instead of running
// on, and is not run again on a fresh connection) and its results are never handed over; the
// next query's are.
TEST_P(ReportQueries, CancelInterruptsTheRunningStatement) {
    // Runs for minutes unless interrupted.
    const QString endless = db().isPostgres() ? u("SELECT pg_sleep(600) AS x")
                                              : u("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) "
                                                  "SELECT COUNT(*) AS x FROM c");
    BackgroundQuery q;
    std::atomic<bool> started = false, failed = false, finished = false;
    int doneCalls = 0;
    q.start(db(), [&](Database& on, const std::atomic<bool>&) {
        started = true;
        try {
            on.query(endless);
            finished = true;
        } catch (const DbError&) {
            failed = true;
            throw;
        }
    }, [&](const QString&) { ++doneCalls; });
    EXPECT_TRUE(q.running());
    // Inside the statement: PostgreSQL shows it running; SQLite checks the cancel flag as it
    // steps, so there the work having begun is enough.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!started) return false;
        if (!db().isPostgres()) return true;
        return db().scalar(u("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND state = 'active' AND query LIKE 'SELECT pg_sleep(600)%'")).toInt() == 1;
    }, 60000));
    q.cancel();
    EXPECT_FALSE(q.running());
    // The next query runs on the same connection once the interrupted statement has ended.
    QString total;
    q.start(db(), [&](Database& on, const std::atomic<bool>&) { total = statisticsTotals(on, statisticsCondition(may1, may31, StatsOption::All)).due.toString(); },
            [&](const QString& error) {
                ++doneCalls;
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            });
    q.wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(total, u("591.50"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed || finished; }, 60000));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(finished);

    // A store failure comes back as the error.
    QString error;
    q.start(db(), [](Database& on, const std::atomic<bool>&) { on.query(u("SELECT no_such_column FROM zdb")); },
            [&](const QString& e) { error = e; });
    q.wait();
    EXPECT_FALSE(error.isEmpty());
}

// A screen that goes leaves its worker, connection open, to the next screen on the store (its
// session is the same one: SQLite's connection name, PostgreSQL's server process); at most two
// wait; none is taken for another store; letting go of all connections closes the waiting ones.
TEST_P(ReportQueries, ANewScreenTakesTheWorkerOfAScreenThatWentAndARestoreClosesIt) {
    const QString session = db().isPostgres() ? u("SELECT pg_backend_pid() AS x") : QString();
    const auto sessionOf = [&](BackgroundQuery& q, Database& store) {
        QString id;
        q.start(store, [&](Database& on, const std::atomic<bool>&) {
            id = session.isEmpty() ? on.connectionName() : on.scalar(session).toString();
            on.scalar(u("SELECT COUNT(*) FROM zdb"));
        }, [](const QString& error) { EXPECT_TRUE(error.isEmpty()) << error.toStdString(); });
        q.wait();
        return id;
    };
    const StoreConfig config = db().config();
    const int own = Database::openConnections(config);   // this test's stores

    QString first;
    {
        BackgroundQuery screen;
        first = sessionOf(screen, db());
    }
    EXPECT_EQ(Database::openConnections(config), own + 1);   // it waits
    QString second;
    {
        BackgroundQuery screen;
        second = sessionOf(screen, db());
        EXPECT_EQ(Database::openConnections(config), own + 1);
    }
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(second, first);

    // Three screens at once: three connections; two of them wait afterwards.
    {
        BackgroundQuery a, b, c;
        QStringList ids{sessionOf(a, db()), sessionOf(b, db()), sessionOf(c, db())};
        ids.removeDuplicates();
        EXPECT_EQ(ids.size(), 3);
        EXPECT_EQ(Database::openConnections(config), own + 3);
    }
    EXPECT_EQ(Database::openConnections(config), own + 2);

    // The workers of this store are not taken for another one (and do not wait on for ever).
    if (!db().isPostgres()) {
        Stores other = OpenSqliteStores(home.path() + u("/other"), true);
        BackgroundQuery screen;
        const QString id = sessionOf(screen, *other.main);
        EXPECT_NE(id, first);
        EXPECT_EQ(Database::openConnections(config), own);
    }

    // A screen still open and the waiting workers close when the process lets go of every
    // connection (before a restore).
    {
        BackgroundQuery open;
        sessionOf(open, db());
        EXPECT_GT(Database::openConnections(config), own);
        releaseAllConnections();
        stores = {};
        EXPECT_EQ(Database::openConnections(config), 0);
    }
    EXPECT_EQ(Database::openConnections(config), 0);   // the closed screen's worker was not kept
}
