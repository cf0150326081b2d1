// The front desk's queries on both engines: open lines by table, settled returns by product or
// bill (a return on a table still open is not one yet), bills by date, kind and each tab's
// field — and the bill query's date range served by its index.
#include "support/store_fixture.h"

#include "data/database.h"
#include "service/bill_query_model.h"
#include "service/service_queries.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

class ServiceQueries : public kwtest::StoreTest {
public:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        struct B { const char *no, *table, *member, *date, *kind, *area, *cashier; int due, zeroing; };
        const B bills[] = {
            {"JZ1", "A1", "M1", "2026-05-01", "现金", "大厅", "收银甲", 100, 0},
            {"JZ2", "V1", "", "2026-05-02", "刷卡", "包间", "收银乙", 300, 1},
            {"JZ3", "A1", "", "2026-05-02", "现金", "大厅", "收银乙", 58, 0},
            {"JZ4", "A2", "", "2026-06-01", "现金", "大厅", "收银甲", 20, 0},
        };
        for (const B& b : bills)
            db().exec(u("INSERT INTO zdb (结账单号, 餐台编号, 会员编号, 结算日期, 结账方式, 所属区域, 操作员, 应收金额, 实收金额, 抹零金额) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {u(b.no), u(b.table), u(b.member), u(b.date), u(b.kind), u(b.area), u(b.cashier), Money::fromYuan(b.due).toDb(),
                       Money::fromYuan(b.due - b.zeroing).toDb(), Money::fromYuan(b.zeroing).toDb()});
        db().exec(u("INSERT INTO zdxx (结账单号, 餐台编号, 商品编号, 商品名称, 消费数量, 消费金额, 商品状态, 销售日期) VALUES "
                    "('JZ2', 'V1', '101', '宫保鸡丁', -1, ?, '退单', '2026-05-02'), ('JZ3', 'A1', '102', '米饭', -2, ?, '退单', '2026-05-02'), "
                    "('JZ3', 'A1', '101', '宫保鸡丁', 3, ?, '', '2026-05-02')"),
                  {Money::fromYuan(-38).toDb(), Money::fromYuan(-4).toDb(), Money::fromYuan(114).toDb()});
        // A return on a table that is still open.
        db().exec(u("INSERT INTO xfb (餐台编号, 商品编号, 商品名称, 消费数量, 消费金额, 商品状态, 销售日期, 点菜ID) VALUES "
                    "('A5', '101', '宫保鸡丁', -1, ?, '退单', '2026-05-02', '1'), ('A6', '102', '米饭', 1, ?, '', '2026-05-02', '1')"),
                  {Money::fromYuan(-38).toDb(), Money::fromYuan(2).toDb()});
    }
    QStringList bills(const BillFilter& f) {
        QStringList out;
        for (const rec::Bill& b : QueryBills(db(), f)) out << b.billNo;
        return out;
    }
};
KW_BOTH_ENGINES(ServiceQueries);

TEST_P(ServiceQueries, OpenLinesAndSettledReturns) {
    EXPECT_EQ(GuestConsumption(db(), {}).size(), 2);
    ASSERT_EQ(GuestConsumption(db(), u("A6")).size(), 1);
    EXPECT_EQ(guestConsumptionCells(GuestConsumption(db(), u("A5")).first())[1], u("宫保鸡丁(退)"));

    auto numbers = [&](const char* search) {
        QStringList out;
        for (const SettledLine& l : ReturnLines(db(), QDate(2026, 5, 1), QDate(2026, 5, 31), u(search))) out << l.billNo + l.line.product;
        return out;
    };
    EXPECT_EQ(numbers(""), (QStringList{u("JZ2101"), u("JZ3102")}));   // not A5's open return
    EXPECT_EQ(numbers("101"), QStringList{u("JZ2101")});             // a product number
    EXPECT_EQ(numbers("JZ3"), QStringList{u("JZ3102")});             // else a bill number
    EXPECT_TRUE(ReturnLines(db(), QDate(2026, 5, 3), QDate(2026, 5, 31), {}).isEmpty());
}

TEST_P(ServiceQueries, BillsByDateKindAndField) {
    const QDate may1(2026, 5, 1), may31(2026, 5, 31);
    struct Case { std::optional<PaymentKind> kind; BillField field; const char* value; QStringList expected; };
    const Case cases[] = {
        {{}, BillField::BillNo, "", {u("JZ1"), u("JZ2"), u("JZ3")}},
        {PaymentKind::Cash, BillField::BillNo, "", {u("JZ1"), u("JZ3")}},
        {{}, BillField::BillNo, "JZ2", {u("JZ2")}},
        {{}, BillField::Table, "A1", {u("JZ1"), u("JZ3")}},
        {{}, BillField::Member, "M1", {u("JZ1")}},
        {{}, BillField::Area, "包间", {u("JZ2")}},
        {{}, BillField::Cashier, "收银乙", {u("JZ2"), u("JZ3")}},
        {PaymentKind::Card, BillField::Cashier, "收银甲", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(bills({may1, may31, c.kind, c.field, u(c.value)}), c.expected);
    }
    const QList<rec::Bill> may = QueryBills(db(), {may1, may31});
    const BillTotals t = TotalsOf(may);
    EXPECT_EQ(t.due, Money::fromYuan(458));
    EXPECT_EQ(t.zeroing, Money::fromYuan(1));
    EXPECT_EQ(t.received, Money::fromYuan(457));
    // 抹零金额 stands in its own column.
    EXPECT_EQ(billQueryCells(may[1])[billQueryHeaders().indexOf(u("抹零金额"))], u("1.00"));
}

TEST_P(ServiceQueries, DateRangeUsesTheIndex) {
    const Statement st = BillQueryStatement({QDate(2026, 5, 1), QDate(2026, 5, 31)});
    QString plan;
    if (db().engine() == Engine::SQLite) {
        for (const Row r : db().query(u("EXPLAIN QUERY PLAN ") + st.sql, st.args)) plan += r.text(u"detail") + u'\n';
    } else {
        // A handful of rows would be scanned anyway: ask whether the index can serve the range.
        // EXPLAIN cannot be prepared: the test's own dates go in as literals.
        QString sql = st.sql;
        for (const QVariant& a : st.args) sql.replace(sql.indexOf(u'?'), 1, QLatin1Char('\'') + a.toString() + QLatin1Char('\''));
        db().exec(u("SET enable_seqscan = off"));
        for (const Row r : db().query(u("EXPLAIN ") + sql)) plan += r.text(u"QUERY PLAN") + u'\n';
        db().exec(u("RESET enable_seqscan"));
    }
    EXPECT_TRUE(plan.contains(u("结算日期"))) << plan.toStdString();
    EXPECT_TRUE(plan.contains(u("INDEX"), Qt::CaseInsensitive)) << plan.toStdString();
}

// 账单查询 reads a long month a page at a time; the sums come from the store and match the rows.
TEST_P(ServiceQueries, BillModelPagesThroughALongMonth) {
    {
        Transaction tx(db());
        for (int i = 1; i <= 450; ++i)
            db().exec(u("INSERT INTO zdb (结账单号, 结算日期, 结账方式, 应收金额, 实收金额) VALUES (?, '2026-05-10', '现金', ?, ?)"),
                      {QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), Money::fromYuan(i).toDb(), Money::fromYuan(i).toDb()});
        tx.commit();
    }
    BillQueryModel model;
    model.query(db(), {QDate(2026, 5, 1), QDate(2026, 5, 31)});
    EXPECT_EQ(model.total(), 453);
    EXPECT_EQ(model.rowCount(), BillQueryModel::kPage);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 2 * BillQueryModel::kPage);
    const QList<rec::Bill>& all = model.allBills();
    ASSERT_EQ(all.size(), 453);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(all.last().billNo, u("P0450"));
    const BillTotals sums = TotalsOf(all);
    EXPECT_EQ(model.totals().due, sums.due);
    EXPECT_EQ(model.totals().received, sums.received);
    EXPECT_EQ(model.index(2, 0).data().toString(), u("JZ3"));
}
