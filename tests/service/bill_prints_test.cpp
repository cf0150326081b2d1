// The bill reports of the credit-bill and bill query screens, built from bills settled through
// checkout on both engines, and laid out so their totals bands are read as printed.
#include "support/store_fixture.h"
#include "support/lease_support.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/records.h"
#include "data/settings.h"
#include "report_engine/page_layout.h"
#include "service/bill_prints.h"
#include "service/checkout.h"
#include "service/order_entry.h"
#include "service/returns.h"

using namespace kw;

namespace {
// Builds Money from a UTF-8 decimal literal such as "5" or "38" through Money::parse, so the
// fixture's amounts read as plain yuan in the source.
Money yuan(const char* s) { return Money::parse(QString::fromUtf8(s), nullptr); }

// Headers and rows as "a|b|c" lines, so a failure shows readable text.
std::string headers(const ReportJob& job) {
    QStringList out;
    for (const ReportColumn& c : job.columns) out << c.header;
    return out.join(u'|').toStdString();
}
std::vector<std::string> rows(const ReportJob& job) {
    std::vector<std::string> out;
    for (const QStringList& r : job.rows) out.push_back(r.join(u'|').toStdString());
    return out;
}
// Converts to std::string so EXPECT_EQ can compare against UTF-8 literals and print both sides
// readably on failure.
std::string text(const QString& s) { return s.toStdString(); }
using Lines = std::vector<std::string>;

// The totals bands of the laid-out report: the first page's and the grand total.
std::pair<QString, QString> totalsAsPrinted(const ReportJob& job) {
    // Lays the job out with a default PageLayout; a refusal fails the test with its message and
    // returns an empty pair, so the caller's comparison fails as well.
    const Result<ReportDocument> doc = LayOutReport(PageLayout{}, job);
    if (doc.refused()) {
        ADD_FAILURE() << doc.message().toStdString();
        return {};
    }
    // The page band comes from the first page and the grand band from the last; on a one-page
    // report both come from the same page.
    return {doc->pages.first().pageTotalText, doc->pages.last().grandTotalText};
}
} // namespace

// Each test starts from two settled bills: a cash bill for A1, with a return, a gift and a
// write-off, and a credit bill for A2 charged to member M1.
class BillPrintsTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // Stops before touching the database when the base fixture skipped the engine or already
        // failed.
        if (IsSkipped() || HasFatalFailure()) return;
        // A fixed clock makes every bill time, date and 制单日期 stamp below read 2026-05-02 21:15:00;
        // TearDown clears it with nullptr.
        setClock([] { return QDateTime(QDate(2026, 5, 2), QTime(21, 15)); });
        s.operatorName = QStringLiteral("收银甲");
        s.warehouseName = QStringLiteral("总仓库");
        s.zeroingState = QStringLiteral("启用");
        // With zeroing enabled up to 5 yuan, the 0.50 written off on A1 is accepted.
        s.zeroingLimit = yuan("5");
        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0)"));
        // The waiters stored here reach the reports: 小张 on A2 shows in the credit list row and 小李
        // in the cash bill's detail subtitle.
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 开台时间, 开台日期, 开台时刻, 服务员, 员工编号, 宾客人数) VALUES "
                                 "('A1', '大厅', '占用', '房台免费', '2026-05-02 18:00:00', '2026-05-02', '18:00:00', '小李', 'E1', 2), "
                                 "('A2', '大厅', '占用', '房台免费', '2026-05-02 18:30:00', '2026-05-02', '18:30:00', '小张', 'E2', 3)"));
        // The four values bind to the placeholders in order: 宫保鸡丁 costs 12 and sells at 38 with
        // ratio 1; 可乐 costs 2 and sells at 6 with ratio 0.8, which is 4.80 a unit.
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品类别, 成本单价, 销售单价, 是否提成, 打折比例) VALUES "
                                 "('101', '宫保鸡丁', '热菜', ?, ?, '否', 1), ('201', '可乐', '酒水', ?, ?, '否', 0.8)"),
                  {yuan("12").toDb(), yuan("38").toDb(), yuan("2").toDb(), yuan("6").toDb()});
        // A 金卡 ratio of 1 leaves the credit bill at the full 38.00.
        db().exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率) VALUES ('金卡', 1)"));
        db().exec(QStringLiteral("INSERT INTO hyb (会员编号, 会员姓名, 会员类型, 卡类型, 存储卡余额, 是否使用密码, 当前状态) "
                                 "VALUES ('M1', '张先生', '金卡', '折扣卡', 0, '否', '可用')"));

        // A1: two 宫保鸡丁, one sent back, 1.5 cola of which 0.5 given away; paid in cash
        // with 0.50 written off. A2: one 宫保鸡丁 on credit for member M1.
        order("A1", "101", 2);
        order("A1", "201", 1.5);
        order("A1", "201", 0.5);
        {
            // The block scopes this lease so that it is dropped before the checkout below takes
            // its own lease on A1.
            const LeasePtr lease = kwtest::leaseOf(stores, {QStringLiteral("A1")});
            ASSERT_FALSE(ConfirmReturn(db(), *lease, s, {QStringLiteral("A1"), QStringLiteral("101"), QStringLiteral("1")}, 1,
                                       QStringLiteral("凉了")).refused());
            ASSERT_FALSE(GiftLine(db(), *lease, {QStringLiteral("A1"), QStringLiteral("201"), QStringLiteral("3")}).refused());
        }
        Checkout cash = Checkout::forTable(db(), s, QStringLiteral("A1"));
        // 0.50 written off: the 45.20 due becomes 44.70 received, the figure the query report
        // sums.
        ASSERT_FALSE(cash.setZeroing(QStringLiteral("0.5")).refused());
        // 50 paid covers the 44.70 due, so settlement is not refused as short.
        cash.setPayment(QStringLiteral("50"));
        cash.remark = QStringLiteral("靠窗");
        settle(cash);
        // The generated numbers are kept because the expected rows are built from them.
        cashBill = cash.billNumber;

        order("A2", "101", 1);
        Checkout credit = Checkout::forTable(db(), s, QStringLiteral("A2"));
        // The lookup must succeed and find M1; setMember below receives the address of the record
        // inside m, which stays in scope until the settlement has run.
        const Result<MemberLookup> m = credit.lookupMember(db(), QStringLiteral("M1"));
        ASSERT_FALSE(m.refused());
        ASSERT_EQ(m->kind, MemberLookup::Found);
        credit.setMember(&m->member);
        // Choosing credit can be refused, so the result is asserted before settling.
        ASSERT_FALSE(credit.setKind(PaymentKind::Credit).refused());
        credit.remark = QStringLiteral("月底结");
        settle(credit);
        creditBill = credit.billNumber;
    }
    void TearDown() override { setClock(nullptr); kwtest::StoreTest::TearDown(); }
    // An ASSERT in this helper returns from the helper only; SetUp goes on, but the recorded
    // failure still fails the test.
    void order(const char* table, const char* product, double qty) {
        const QString t = QString::fromUtf8(table);
        OrderEntry e(db(), s, t, QStringLiteral("小李"), kwtest::leaseOf(stores, {t}));
        for (const ProductChoice& p : e.products())
            if (p.number == QString::fromUtf8(product)) {
                ASSERT_FALSE(e.add(p, qty).refused());
                // finish() runs only once the add has succeeded, and the helper then returns;
                // reaching the end of the loop means the product was not offered.
                e.finish();
                return;
            }
        ADD_FAILURE() << "no product " << product;
    }
    void settle(Checkout& c) {
        // The lease covers every table on the checkout, and anything other than Saved fails the
        // fixture.
        const Result<Checkout::SaveResult> r = c.settle(db(), kwtest::leaseOf(stores, c.tables).get());
        ASSERT_FALSE(r.refused()) << r.message().toStdString();
        ASSERT_EQ(*r, Checkout::SaveResult::Saved);
    }
    // The bills as a screen lists them: read from zdb by name.
    QList<rec::Bill> bills(const QString& where = {}) {
        QList<rec::Bill> out;
        // The caller's text goes between the table name and ORDER BY, so it must be a whole WHERE
        // clause or empty. Ordering by ID lists the cash bill before the credit bill.
        for (const Row r : db().query(QStringLiteral("SELECT * FROM zdb ") + where + QStringLiteral(" ORDER BY ID"))) out << rec::Bill::fromRow(r);
        return out;
    }
    SessionState s;
    QString cashBill, creditBill;
};
// Runs each test below once per database engine.
KW_BOTH_ENGINES(BillPrintsTest);

// Each print function refuses with the same message when it has nothing to print: no bills, a bill
// record with no number, a bill with no lines, no bill number, or a number not in the store.
TEST_P(BillPrintsTest, EmptyListsPrintNothing) {
    const QDate d(2026, 5, 2);
    // A default-constructed record counts as empty, not as a blank row.
    const QList<rec::Bill> noNumber{rec::Bill{}};
    const std::pair<const char*, Result<ReportJob>> cases[] = {
        {"dyzd, no bills", dyzd({})},
        {"dyzd, one empty row", dyzd(noNumber)},
        {"dymx, bill without lines", dymx(storedBill(db(), creditBill), {})},
        {"dymx, no bill selected", dymx(db(), QString())},
        {"dyzd1, no bills", dyzd1({}, d, d)},
        {"dymx1, unknown bill", dymx1(db(), QStringLiteral("JZ209901010001"))},
    };
    for (const auto& [name, job] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(job.refused());
        EXPECT_EQ(job.message(), QStringLiteral("数据为空打印失败！"));
    }
}

TEST_P(BillPrintsTest, CreditBillScreenPrints) {
    // Only the credit bill is still in state 未结账单, so the screen lists exactly that one bill.
    const QList<rec::Bill> credit = bills(QStringLiteral("WHERE 结账状态 = '未结账单'"));
    ASSERT_EQ(credit.size(), 1);
    const Result<ReportJob> list = dyzd(credit);
    ASSERT_FALSE(list.refused());
    EXPECT_EQ(text(list->title), "挂账账单");
    EXPECT_EQ(text(list->subtitle), "");
    EXPECT_EQ(headers(*list), "结账单号|消费餐台|会员编号|宾客姓名|挂单日期|应收金额|结账方式|服务员|收银员|挂单备注");
    EXPECT_EQ(rows(*list), Lines{text(creditBill) + "|A2|M1|张先生|2026-05-02|38.00|挂账|小张|收银甲|月底结"});
    EXPECT_EQ(text(list->stamp), "制单日期：2026-05-02 21:15:00");
    // The band text is each summed column written as "name[amount] ", trailing space included; on
    // this single page the page band and the grand band match.
    EXPECT_EQ(totalsAsPrinted(*list), std::make_pair(QStringLiteral("应收金额[38.00] "), QStringLiteral("应收金额[38.00] ")));

    // The lines of the selected bill, from the screen's record or read by its number.
    const Result<ReportJob> lines = dymx(credit.first(), lines::ofBill(db(), creditBill));
    ASSERT_FALSE(lines.refused());
    EXPECT_EQ(text(lines->title), "挂单明细");
    EXPECT_EQ(text(lines->subtitle),
              "结账单号：" + text(creditBill) + "   消费餐台：A2   挂单日期：2026-05-02   宾客姓名：张先生   收银员：收银甲");
    EXPECT_EQ(headers(*lines), "商品编号|商品名称|消费日期|消费单价|消费数量|打折比例|消费金额|优惠金额");
    // Every detail column is laid out left-centered with a positive width; the header is streamed
    // so a failure names the column.
    for (const ReportColumn& c : lines->columns) {
        EXPECT_EQ(c.cellAlignment, CellAlignment::LeftCenter) << text(c.header);
        EXPECT_GT(c.width, 0) << text(c.header);
    }
    EXPECT_EQ(rows(*lines), Lines{"101|宫保鸡丁|2026-05-02|38.00|1|1.00|38.00|0.00"});
    // The two bands sum different columns: the page band sums 消费金额, the grand band 优惠金额.
    EXPECT_EQ(totalsAsPrinted(*lines), std::make_pair(QStringLiteral("消费金额[38.00] "), QStringLiteral("优惠金额[0.00] ")));
    // Reading the bill by its number must give the same subtitle and rows as building from the
    // screen's record.
    const Result<ReportJob> byNumber = dymx(db(), creditBill);
    ASSERT_FALSE(byNumber.refused());
    EXPECT_EQ(byNumber->subtitle, lines->subtitle);
    EXPECT_EQ(rows(*byNumber), rows(*lines));
}

TEST_P(BillPrintsTest, BillQueryScreenPrints) {
    // Both bills are passed in; the date range only feeds the subtitle text checked next.
    const Result<ReportJob> list = dyzd1(bills(), QDate(2026, 5, 1), QDate(2026, 5, 2));
    ASSERT_FALSE(list.refused());
    EXPECT_EQ(text(list->title), "结账账单");
    EXPECT_EQ(text(list->subtitle), "起始结账日期：2026-05-01  终止结账日期：2026-05-02");
    EXPECT_EQ(headers(*list), "结账单号|结账时间|房间费|最低消费差额|消费金额|优惠金额|代金券|实收金额|抹零金额|结账方式|结账状态|收银员|备注");
    std::vector<int> widths;
    for (const ReportColumn& c : list->columns) widths.push_back(c.width);
    // Each column has a fixed width, and only the first two are wider than 1000.
    EXPECT_EQ(widths, (std::vector<int>{1400, 1800, 1000, 1300, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}));
    // 2 × 38 − 38 + 1.5 × 4.80 = 45.20, less 0.50 written off. 优惠金额: 1.5 × 1.20 off the
    // cola plus the 3.00 given away.
    EXPECT_EQ(rows(*list), (Lines{text(cashBill) + "|2026-05-02 21:15:00|0.00|0.00|45.20|4.80|0.00|44.70|0.50|现金|已结账单|收银甲|靠窗",
                                  text(creditBill) + "|2026-05-02 21:15:00|0.00|0.00|38.00|0.00|0.00|0.00|0.00|挂账|未结账单|收银甲|月底结"}));
    // The copy has no 应收金额 column: of "应收金额|实收金额" only 实收金额 is summed.
    EXPECT_EQ(totalsAsPrinted(*list), std::make_pair(QStringLiteral("实收金额[44.70] "), QStringLiteral("实收金额[44.70] ")));

    // The detail report reads the cash bill's lines from the store by number.
    const Result<ReportJob> lines = dymx1(db(), cashBill);
    ASSERT_FALSE(lines.refused());
    EXPECT_EQ(text(lines->title), "账单详细");
    // The cashier after 收银员 and the waiter after 服务员, never the remark.
    EXPECT_EQ(text(lines->subtitle), "结账单号：" + text(cashBill) + "  收银员：收银甲  服务员：小李");
    EXPECT_EQ(headers(*lines), "商品编号|商品名称|销售单价|消费数量|打折比例|消费金额|优惠金额|退单备注");
    // Tracing the amounts: 2 × 38 = 76.00, 1.5 × 6 × 0.8 = 7.20 with 1.80 off, the gift 0.00 with
    // 0.5 × 6 = 3.00 off, and the return −1 × 38 = −38.00. The rows sum to 45.20 consumed and 4.80
    // discount.
    EXPECT_EQ(rows(*lines), (Lines{"101|宫保鸡丁|38.00|2|1.00|76.00|0.00|", "201|可乐|6.00|1.5|0.80|7.20|1.80|",
                                   "201|可乐(赠)|6.00|0.5|0.00|0.00|3.00|", "101|宫保鸡丁(退)|38.00|-1|1.00|-38.00|0.00|凉了"}));
    // With no grand total spec the printed grand band is empty, while the page band carries both
    // sums.
    EXPECT_EQ(text(lines->grandTotalSpec), "");
    EXPECT_EQ(totalsAsPrinted(*lines), std::make_pair(QStringLiteral("消费金额[45.20] 优惠金额[4.80] "), QString()));
}
