// Checkout figures, settlement and the receipt on both engines.
#include "support/store_fixture.h"
#include "support/lease_support.h"
#include "data/table_lock.h"
#include "data/clock.h"
#include "data/password.h"
#include "data/settings.h"
#include "service/checkout.h"
#include "service/order_entry.h"
#include "service/receipt.h"
#include "service/returns.h"

using namespace kw;

namespace {
// Builds Money from a decimal literal, so expected amounts in the tests read as they would print.
Money yuan(const char* s) { return Money::parse(QString::fromUtf8(s), nullptr); }
// Every time in these tests falls in the same month and year, so cases differ only in day, hour
// and minute.
QDateTime at(int d, int h, int m) { return QDateTime(QDate(2026, 5, d), QTime(h, m)); }
}

class CheckoutTest : public kwtest::StoreTest {
protected:
    // Seeds two areas (大厅 with minimum 0, 包间 with minimum 300), a two-period timed mode, three
    // occupied tables, two products with commissions, two member types and three members. The
    // tests below build on these figures.
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // If the base fixture skipped or failed, the store cannot be used, so seeding stops here.
        if (IsSkipped() || HasFatalFailure()) return;
        // Each clock read returns clockAt as it stands, so a test moves time by assigning clockAt
        // before it builds a Checkout.
        setClock([this] { return clockAt; });
        s.operatorName = QStringLiteral("收银甲");
        s.warehouseName = QStringLiteral("总仓库");
        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0), ('包间', ?)"), {yuan("300").toDb()});
        // The 包间计时 mode charges 10 per hour until 12:00 and 20 per hour from 12:00 until 24:00.
        // For example, 10:00 to 13:30 costs 2 × 10 + 1.5 × 20 = 50.
        db().exec(QStringLiteral("INSERT INTO jflx (name, A, A_E, AM, B, B_E, BM) VALUES ('包间计时', ?, '12:00:00', ?, ?, '24:00:00', ?)"),
                  {true, yuan("10").toDb(), true, yuan("20").toDb()});
        // Only V1 is charged by time. A1 and V2 use 房台免费, so their due amount is goods plus any
        // area minimum.
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式) VALUES ('A1', '大厅', '占用', '房台免费'), "
                                 "('V1', '包间', '占用', '包间计时'), ('V2', '包间', '占用', '房台免费')"));
        // All three tables open at 18:00 on day 2, two hours before the default clock.
        open("A1", at(2, 18, 0));
        open("V1", at(2, 18, 0));
        open("V2", at(2, 18, 0));
        // Product 1 sells at 38 with ratio 1 and takes commission. Product 2 sells at 6 with its
        // own ratio 0.8, so one unit comes to 4.80.
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品类别, 成本单价, 销售单价, 是否提成, 打折比例) VALUES "
                                 "('1', '宫保鸡丁', '热菜', ?, ?, '是', 1), ('2', '可乐', '酒水', ?, ?, '否', 0.8)"),
                  {yuan("12").toDb(), yuan("38").toDb(), yuan("2").toDb(), yuan("6").toDb()});
        // Product 1 pays commission per unit: 1 to the DB0000 row and 0.5 to E9. At settlement the
        // DB0000 share is credited to the bill's waiter, as the settlement test checks.
        db().exec(QStringLiteral("INSERT INTO ygtc (商品编号, 员工编号, 员工姓名, 提成金额) VALUES ('1', 'DB0000', '当班员工', ?), ('1', 'E9', '厨师长', ?)"),
                  {yuan("1").toDb(), yuan("0.5").toDb()});
        db().exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率) VALUES ('金卡', 0.9), ('钻石卡', 0.8)"));
        // M1 is a stored-value card with 500 and no password. M2 needs the hashed password. M3's
        // type has no hydj row, so its ratio falls back to 1.0.
        member("M1", "金卡", "存储卡", "500", "否", "");
        member("M2", "钻石卡", "折扣卡", "0", "是", password::hash(QStringLiteral("123456")));
        member("M3", "已删类型", "折扣卡", "0", "否", "");
    }
    // The clock hook is cleared before base teardown, so nothing that runs later calls a lambda
    // capturing this fixture.
    void TearDown() override { setClock(nullptr); kwtest::StoreTest::TearDown(); }
    void open(const char* table, const QDateTime& when) {
        // The opening time is written three ways (full timestamp, date only, time only), along
        // with waiter 小李 and employee E1.
        db().exec(QStringLiteral("UPDATE ctb SET 开台时间 = ?, 开台日期 = ?, 开台时刻 = ?, 服务员 = '小李', 员工编号 = 'E1', 宾客人数 = 2 WHERE 餐台编号 = ?"),
                  {when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), when.toString(QStringLiteral("yyyy-MM-dd")),
                   when.toString(QStringLiteral("HH:mm:ss")), QString::fromUtf8(table)});
    }
    void member(const char* no, const char* type, const char* card, const char* balance, const char* usePw, const QString& pw) {
        db().exec(QStringLiteral("INSERT INTO hyb (会员编号, 会员姓名, 会员类型, 卡类型, 存储卡余额, 是否使用密码, 密码, 当前状态) VALUES (?, ?, ?, ?, ?, ?, ?, '可用')"),
                  {QString::fromUtf8(no), QStringLiteral("会员") + QString::fromUtf8(no), QString::fromUtf8(type), QString::fromUtf8(card),
                   yuan(balance).toDb(), QString::fromUtf8(usePw), pw});
    }
    void order(const char* table, const char* product, double qty) {
        // Orders go through OrderEntry under a lease of the one table, as an order screen would.
        OrderEntry e(db(), s, QString::fromUtf8(table), QStringLiteral("小李"), kwtest::leaseOf(stores, {QString::fromUtf8(table)}));
        for (const ProductChoice& p : e.products())
            if (p.number == QString::fromUtf8(product)) {
                // An ASSERT inside this void helper returns only from the helper, so the calling
                // test carries on.
                ASSERT_FALSE(e.add(p, qty).refused());
                e.finish();
                return;
            }
        // Reached only when no product's number matches.
        ADD_FAILURE() << "no product " << product;
    }
    // Settles as the checkout screen does: under the lease of the bill's tables.
    Checkout::SaveResult settle(Checkout& c, Stores& where) {
        // A credit bill settles without a lease. Any other bill leases every table in c.tables,
        // which for a merged bill means the main table and each sub-table.
        const LeasePtr lease = c.credit ? nullptr : kwtest::leaseOf(where, c.tables);
        Result<Checkout::SaveResult> r = c.settle(*where.main, lease.get());
        // A refusal becomes a DbError so the test stops loudly instead of comparing a missing
        // SaveResult.
        if (r.refused()) throw DbError(r.message());
        return *r;
    }
    Checkout::SaveResult settle(Checkout& c) { return settle(c, stores); }
    LineKey key(const char* table, const char* product, const char* id) {
        return {QString::fromUtf8(table), QString::fromUtf8(product), QString::fromUtf8(id)};
    }
    Member memberOf(Checkout& c, const char* no, const QString* pw = nullptr) {
        const Result<MemberLookup> m = c.lookupMember(db(), QString::fromUtf8(no), pw);
        EXPECT_FALSE(m.refused()) << no;
        // A refusal is shown as -1, so one check covers both refusal and a kind other than Found.
        EXPECT_EQ(m.refused() ? -1 : int(m->kind), int(MemberLookup::Found)) << no;
        // A default Member comes back on refusal, so the calling test reports the failure and
        // keeps running.
        return m.refused() ? Member() : m->member;
    }
    SessionState s;
    // The default clock is two hours after the tables opened.
    QDateTime clockAt = at(2, 20, 0);
};
// Instantiates each TEST_P below once per engine.
KW_BOTH_ENGINES(CheckoutTest);

TEST_P(CheckoutTest, TimeChargeAcrossPeriodsAndMidnight) {
    // The clock is irrelevant to TimeCharge itself. It is set so the later forTable calls see
    // 13:30.
    clockAt = at(2, 13, 30);
    struct Case { QDateTime from, to; const char* expected; };
    const Case cases[] = {
        {at(2, 10, 0), at(2, 13, 30), "50"},          // 2 h × 10 + 1.5 h × 20
        {at(2, 10, 0), at(2, 10, 59), "9.8333"},      // 59 whole minutes at 10 per hour
        {at(2, 13, 0), at(2, 12, 0), "0"},
    };
    // The third case ends before it starts and costs nothing rather than a negative amount.
    for (const Case& c : cases) EXPECT_EQ(*TimeCharge(db(), c.from, c.to, QStringLiteral("包间计时")), yuan(c.expected));
    // A mode whose second period has no end: time after the first period costs nothing.
    db().exec(QStringLiteral("INSERT INTO jflx (name, A, A_E, AM, B, B_E, BM) VALUES ('午市计时', ?, '12:00:00', ?, ?, '', ?)"),
              {true, yuan("10").toDb(), true, yuan("20").toDb()});
    // 10:00 to 12:00 at 10 per hour gives 20. The hour and a half after 12:00 falls in the period
    // with an empty end and adds nothing.
    EXPECT_EQ(*TimeCharge(db(), at(2, 10, 0), at(2, 13, 30), QStringLiteral("午市计时")), yuan("20"));
    EXPECT_EQ(TimeCharge(db(), at(2, 10, 0), at(2, 11, 0), QStringLiteral("没有")).message(), QStringLiteral("此计费名称已经不存在！"));

    // Opened one minute ago: no charge. Opened 22:00, settled 01:30: both sides of midnight.
    open("V1", at(2, 13, 29));
    // One minute of use is below the smallest charged span, so roomCharge is zero Money.
    EXPECT_EQ(Checkout::forTable(db(), s, QStringLiteral("V1")).roomCharge, Money());
    open("V1", at(1, 22, 0));
    clockAt = at(2, 1, 30);
    // 22:00–23:59:59 is 119 whole minutes at 20; 00:00–01:30 is 90 minutes at 10: 39.67 + 15, rounded.
    EXPECT_EQ(Checkout::forTable(db(), s, QStringLiteral("V1")).roomCharge, yuan("55"));
    open("V1", at(1, 11, 30));
    clockAt = at(2, 13, 30);   // 26 hours: one whole day (120 + 240) plus 11:30–13:30 today (5 + 30)
    // 120 + 240 + 5 + 30 = 395. The whole day is charged as two full periods.
    EXPECT_EQ(Checkout::forTable(db(), s, QStringLiteral("V1")).roomCharge, yuan("395"));
}

TEST_P(CheckoutTest, MinimumConsumptionAndRounding) {
    // Two units of product 1 come to 76 in V2's area, whose minimum is 300.
    order("V2", "1", 2);   // 76.00 in an area with minimum 300
    Checkout c = Checkout::forTable(db(), s, QStringLiteral("V2"));
    // The due amount is raised to the minimum: 76 + 224 = 300.
    EXPECT_EQ(c.due(), yuan("300"));
    EXPECT_EQ(c.shortfall(), yuan("224"));

    struct Case { const char* state; const char* mode; const char* due; const char* received; };
    const Case cases[] = {
        {"启用", "T", "128.90", "128"}, {"启用", "F", "128.50", "128"}, {"启用", "F", "129.50", "130"},
        {"停用", "T", "128.90", "128.90"}, {"启用", "F", "128.51", "129"},
    };
    for (const Case& k : cases) {
        // Each case starts from a single consumption line, so the due amount equals the inserted
        // amount.
        db().exec(QStringLiteral("DELETE FROM xfb"));
        // Uses A1, whose area minimum is 0, so only rounding changes received(). The stored amount
        // is used as is, not recomputed from ratio 0.5.
        db().exec(QStringLiteral("INSERT INTO xfb (餐台编号, 商品编号, 商品名称, 消费数量, 打折比例, 消费金额, 点菜ID) VALUES ('A1', '1', 'x', 1, 0.5, ?, '1')"),
                  {yuan(k.due).toDb()});
        s.roundingState = QString::fromUtf8(k.state);
        s.roundingMode = QString::fromUtf8(k.mode);
        Checkout r = Checkout::forTable(db(), s, QStringLiteral("A1"));
        EXPECT_EQ(r.due(), yuan(k.due));
        EXPECT_EQ(r.received(), yuan(k.received)) << k.state << k.mode << k.due;
    }
}

TEST_P(CheckoutTest, MinimumIsCountedPerTableOfAMergedBill) {
    // Both tables switch to 房台免费 so no room charge enters the totals. V1 becomes the main table of
    // the merge.
    db().exec(QStringLiteral("UPDATE ctb SET 计费方式 = '房台免费', 合并状态 = ?, 主台编号 = 'V1' WHERE 餐台编号 IN ('V1', 'V2')"), {true});
    db().exec(QStringLiteral("UPDATE ctb SET 主台 = ? WHERE 餐台编号 = 'V1'"), {true});
    db().exec(QStringLiteral("INSERT INTO btzt (主台) VALUES ('V1')"));
    db().exec(QStringLiteral("INSERT INTO btxx (主台, 子台) VALUES ('V1', 'V2')"));
    order("V1", "1", 2);    // 76: short of the 300 minimum by 224
    order("V2", "1", 10);   // 380: above it
    // Loading from the sub-table V2 still gives the whole merged bill under main table V1.
    Checkout c = Checkout::forTable(db(), s, QStringLiteral("V2"));
    EXPECT_EQ(c.mainTable, QStringLiteral("V1"));
    EXPECT_EQ(c.tables, (QStringList{QStringLiteral("V1"), QStringLiteral("V2")}));
    // The minimum is applied per table. V1 is short by 300 − 76 = 224, while V2's 380 already
    // clears it, so nothing is added for V2.
    EXPECT_EQ(c.shortfall(), yuan("224"));
    // 76 + 380 + 224 = 680.
    EXPECT_EQ(c.due(), yuan("680"));
    c.setPayment(QStringLiteral("700"));
    ASSERT_EQ(settle(c), Checkout::SaveResult::Saved);
    // Settling frees every table of the bill and empties both merge tables.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ctb WHERE 餐台状态 = '可用' AND 餐台编号 IN ('V1', 'V2')")).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM btxx")).toInt() + db().scalar(QStringLiteral("SELECT COUNT(*) FROM btzt")).toInt(), 0);
    // One detail line per order is stored, two in all.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdxx")).toInt(), 2);
}

TEST_P(CheckoutTest, AFailureAnywhereInTheSettlementLeavesTheStoreAsItWas) {
    order("A1", "1", 3);
    order("A1", "2", 1);
    // Captures row counts, the member's balance and total, and A1's state and amount, so any
    // partial write would show up as a difference.
    const auto snapshot = [&] {
        QStringList out;
        for (const char* sql : {"SELECT COUNT(*) FROM zdb", "SELECT COUNT(*) FROM zdxx", "SELECT COUNT(*) FROM tcb",
                                "SELECT COUNT(*) FROM xfb", "SELECT 存储卡余额 FROM hyb WHERE 会员编号 = 'M1'",
                                "SELECT 累计消费金额 FROM hyb WHERE 会员编号 = 'M1'", "SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'A1'",
                                "SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'A1'"})
            out << db().scalar(QString::fromUtf8(sql)).toString();
        return out;
    };
    const QStringList before = snapshot();
    Checkout c = Checkout::forTable(db(), s, QStringLiteral("A1"));
    Member gold = memberOf(c, "M1");
    c.setMember(&gold);
    // A stored-value payment makes the settlement also write the member's balance, which the
    // snapshot watches.
    ASSERT_FALSE(c.setKind(PaymentKind::StoredValue).refused());
    const LeasePtr lease = kwtest::leaseOf(stores, c.tables);
    // Each pass fails the settlement at a different point. After every pass the store must match
    // the snapshot and the same Checkout must still be unsettled, so it can be retried.
    for (int after : {0, 1, 3, 5, 7, 9, 11, 13}) {
        SCOPED_TRACE(after);
        db().injectFailures(1, after);
        EXPECT_THROW((void)c.settle(db(), lease.get()), DbError);
        // Injection is switched off before the snapshot queries run, so they read normally.
        db().injectFailures(0);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(c.settled());
    }
    // After the failed attempts the untouched Checkout still settles, and the snapshot now
    // differs.
    ASSERT_EQ(*c.settle(db(), lease.get()), Checkout::SaveResult::Saved);
    EXPECT_NE(snapshot(), before);
}

TEST_P(CheckoutTest, TwoWorkstationsNeverShareABillNumber) {
    order("A1", "1", 1);
    order("V2", "1", 1);
    // A second connection to the same store stands in for another workstation.
    Stores other = openAgain();
    Checkout here = Checkout::forTable(db(), s, QStringLiteral("A1"));
    Checkout there = Checkout::forTable(*other.main, s, QStringLiteral("V2"));
    // Both took the next free number of the day before either stored a bill.
    ASSERT_EQ(here.billNumber, there.billNumber);   // both looked before either settled
    here.setPayment(QStringLiteral("100"));
    there.setPayment(QStringLiteral("400"));
    ASSERT_EQ(settle(here), Checkout::SaveResult::Saved);
    // The second save finds its number taken, returns NumberTaken, advances billNumber by one
    // serial, and writes nothing. A retry then succeeds.
    ASSERT_EQ(settle(there, other), Checkout::SaveResult::NumberTaken);
    EXPECT_EQ(there.billNumber, QStringLiteral("JZ202605020002"));
    ASSERT_EQ(settle(there, other), Checkout::SaveResult::Saved);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT 结账单号) FROM zdb")).toInt(), 2);
    // The advanced number belongs to V2's bill, not to A1's.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 餐台编号 FROM zdb WHERE 结账单号 = 'JZ202605020002'")).toString(), QStringLiteral("V2"));
}

TEST_P(CheckoutTest, MemberRepricingVoucherAndPaymentKinds) {
    order("A1", "1", 1);   // 38 at ratio 1
    // Two colas at 6 × 0.8 come to 9.60, so the due amount is 38 + 9.6 = 47.6.
    order("A1", "2", 2);   // 12 × 0.8 = 9.60, a product discount
    Checkout c = Checkout::forTable(db(), s, QStringLiteral("A1"));
    EXPECT_EQ(c.due(), yuan("47.6"));
    // goodsTotal is at list price: 38 + 2 × 6 = 50.
    EXPECT_EQ(c.goodsTotal, yuan("50"));

    Member gold = memberOf(c, "M1");
    EXPECT_DOUBLE_EQ(gold.ratio, 0.9);
    c.setMember(&gold);
    // 38 × 0.9 = 34.2.
    EXPECT_EQ(c.lines[0].amount, yuan("34.2"));
    EXPECT_EQ(c.lines[1].amount, yuan("9.6"));   // lines with their own discount keep it
    EXPECT_EQ(c.due(), yuan("43.8"));
    // The discount is the member part (38 − 34.2 = 3.8) plus the product part (12 − 9.6 = 2.4).
    EXPECT_EQ(c.discount(), yuan("3.8") + yuan("2.4"));
    Member diamond = memberOf(c, "M2", std::make_unique<QString>(QStringLiteral("123456")).get());
    c.setMember(&diamond);
    // Repricing starts from the lines' list amounts, not from the gold prices: 38 × 0.8 = 30.4.
    EXPECT_EQ(c.lines[0].amount, yuan("30.4"));  // the same lines again, at the new ratio
    EXPECT_EQ(c.lines[1].amount, yuan("9.6"));
    c.setMember(nullptr);
    // Clearing the member restores the original prices.
    EXPECT_EQ(c.due(), yuan("47.6"));
    // Unknown member type: no discount.
    EXPECT_DOUBLE_EQ(memberOf(c, "M3").ratio, 1.0);

    // kind -1: refused with the message.
    struct Lookup { const char* no; const char* pw; int kind; const char* message; };
    const Lookup lookups[] = {
        {"M2", nullptr, MemberLookup::NeedPassword, ""}, {"M2", "654321", -1, "会员密码不正确，请重新输入！"},
        {"M9", nullptr, -1, "会员不存在或已经停用！"}, {"普通宾客", nullptr, MemberLookup::WalkIn, ""},
    };
    for (const Lookup& l : lookups) {
        const QString pw = QString::fromUtf8(l.pw ? l.pw : "");
        const Result<MemberLookup> m = c.lookupMember(db(), QString::fromUtf8(l.no), l.pw ? &pw : nullptr);
        EXPECT_EQ(m.refused() ? -1 : int(m->kind), l.kind) << l.no;
        EXPECT_EQ(m.message(), QString::fromUtf8(l.message)) << l.no;
    }

    s.voucherEnabled = QStringLiteral("T");
    EXPECT_FALSE(c.setVoucher(QStringLiteral("100")).refused());
    // A voucher above the due amount leaves nothing to receive; received() never goes negative.
    EXPECT_EQ(c.received(), Money());
    EXPECT_FALSE(c.setVoucher(QStringLiteral("7.6")).refused());
    // 47.6 − 7.6 = 40.
    EXPECT_EQ(c.received(), yuan("40"));
    s.zeroingState = QStringLiteral("启用");
    s.zeroingLimit = yuan("5");
    // 6 is over the limit of 5, so the write-off is refused with the limit in the message.
    EXPECT_EQ(c.setZeroing(QStringLiteral("6")).message(), QStringLiteral("本机允许不大于5元的抹零"));
    EXPECT_FALSE(c.setZeroing(QStringLiteral("0.6")).refused());
    EXPECT_EQ(c.voucher(), Money());             // a write-off clears the voucher
    // The voucher is cleared, so 47.6 − 0.6 = 47.
    EXPECT_EQ(c.received(), yuan("47"));
    EXPECT_FALSE(c.setKind(PaymentKind::Credit).refused());
    // A credit bill receives nothing now and stays Unsettled.
    EXPECT_EQ(c.received(), Money());
    EXPECT_EQ(c.billState(), BillState::Unsettled);
    EXPECT_FALSE(c.setKind(PaymentKind::Cash).refused());
    // 挂账 emptied the write-off: back on cash the bill adds up again from the boxes as they
    // stand (due − write-off − voucher), not from the amount received before.
    EXPECT_EQ(c.zeroing(), Money());
    EXPECT_EQ(c.received(), yuan("47.6"));
    EXPECT_FALSE(c.addsUp().refused());
    // The member was cleared earlier, so there is no stored-value card and the kind stays Cash.
    EXPECT_EQ(c.setKind(PaymentKind::StoredValue).message(), QStringLiteral("非存储卡，禁止用存储卡结账！"));
    EXPECT_EQ(c.kind(), PaymentKind::Cash);
    EXPECT_EQ(c.precheck().message(), QStringLiteral("请输入宾客付款。"));
    c.setPayment(QStringLiteral("40"));
    // 40 is short of 47.6.
    EXPECT_EQ(c.precheck().message(), QStringLiteral("宾客付款不足，禁止结账。"));
    c.setPayment(QStringLiteral("50"));
    EXPECT_EQ(c.precheck().message(), QString());
    // 50 − 47.6 = 2.4.
    EXPECT_EQ(c.change(), yuan("2.4"));
}

TEST_P(CheckoutTest, SettlementStoresTheBillAndFreesTheTable) {
    clockAt = at(2, 21, 0);
    s.pointsState = QStringLiteral("启用");
    // With points on, each 10 yuan of the paid amount earns one point.
    s.yuanPerPoint = 10;
    // Three units of product 1: 114 at list price, plus a commission line per staff row.
    order("A1", "1", 3);     // 114.00, commission lines
    order("A1", "2", 1);     // 4.80
    // A pending reservation on A1 decides the state the table returns to after settlement.
    db().exec(QStringLiteral("INSERT INTO ydxx (预订餐台, 状态, 预订ID) VALUES ('A1', '未开单', 1)"));
    // Order id 2 is the cola, so giving it away takes its 4.80 out of the due amount.
    ASSERT_FALSE(GiftLine(db(), *kwtest::leaseOf(stores, {QStringLiteral("A1")}), key("A1", "2", "2")).refused());

    Checkout c = Checkout::forTable(db(), s, QStringLiteral("A1"));
    // No bill exists yet on this day, so the serial starts at 0001.
    EXPECT_EQ(c.billNumber, QStringLiteral("JZ202605020001"));
    Member gold = memberOf(c, "M1");
    c.setMember(&gold);      // 114 × 0.9 = 102.60
    ASSERT_FALSE(c.setKind(PaymentKind::StoredValue).refused());
    // A stored-value payment is fixed to the due amount, 102.60, with the cola given away.
    EXPECT_EQ(c.payment(), yuan("102.6"));
    EXPECT_FALSE(c.precheck()->asks());
    ASSERT_EQ(settle(c), Checkout::SaveResult::Saved);

    const Row bill = db().query(QStringLiteral("SELECT * FROM zdb WHERE 结账单号 = 'JZ202605020001'")).first();
    EXPECT_EQ(Money::fromDb(bill.value(QStringLiteral("实收金额"))), yuan("102.6"));
    EXPECT_EQ(bill.text(QStringLiteral("结账状态")), QStringLiteral("已结账单"));
    EXPECT_EQ(bill.text(QStringLiteral("会员编号")), QStringLiteral("M1"));
    EXPECT_EQ(bill.text(QStringLiteral("消费日期")), QStringLiteral("2026-05-02"));
    EXPECT_EQ(bill.text(QStringLiteral("所属区域")), QStringLiteral("大厅"));
    // Total commission is 3 × 1 + 3 × 0.5 = 4.5.
    EXPECT_EQ(Money::fromDb(bill.value(QStringLiteral("提成金额"))), yuan("4.5"));
    const RowSet lines = db().query(QStringLiteral("SELECT 商品名称, 商品状态 FROM zdxx WHERE 结账单号 = 'JZ202605020001' ORDER BY ID"));
    ASSERT_EQ(lines.size(), 2);
    // The stored line keeps the plain name. Only the receipt adds a gift mark to the name.
    EXPECT_EQ(lines.at(1).text(u"商品名称"), QStringLiteral("可乐"));   // plain name, gift state kept
    EXPECT_EQ(lines.at(1).text(u"商品状态"), QStringLiteral("赠单"));
    const RowSet commission = db().query(QStringLiteral("SELECT 员工编号, 员工姓名, 提成金额 FROM tcb ORDER BY ID"));
    ASSERT_EQ(commission.size(), 2);
    // The DB0000 share goes to the bill's waiter, 小李.
    EXPECT_EQ(commission.at(0).text(u"员工姓名"), QStringLiteral("小李"));   // the bill's waiter
    EXPECT_EQ(Money::fromDb(commission.at(0).value(u"提成金额")), yuan("3"));
    EXPECT_EQ(Money::fromDb(commission.at(1).value(u"提成金额")), yuan("1.5"));
    const Row m = db().query(QStringLiteral("SELECT * FROM hyb WHERE 会员编号 = 'M1'")).first();
    // 500 − 102.6 = 397.4.
    EXPECT_EQ(Money::fromDb(m.value(QStringLiteral("存储卡余额"))), yuan("397.4"));
    EXPECT_EQ(Money::fromDb(m.value(QStringLiteral("累计消费金额"))), yuan("102.6"));
    // 102.6 / 10 earns 10 whole points.
    EXPECT_EQ(m.integer(QStringLiteral("当前积分")), 10);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = 'A1'")).toInt(), 0);
    const Row t = db().query(QStringLiteral("SELECT * FROM ctb WHERE 餐台编号 = 'A1'")).first();
    // The reservation row sends the table to 预订 rather than 可用. The amount and opening time are
    // cleared.
    EXPECT_EQ(t.text(QStringLiteral("餐台状态")), QStringLiteral("预订"));   // a reservation is waiting
    EXPECT_EQ(Money::fromDb(t.value(QStringLiteral("消费金额"))), Money());
    EXPECT_EQ(t.text(QStringLiteral("开台时间")), QString());

    // The next bill of the day, a bill without lines, and a number taken meanwhile.
    Checkout empty = Checkout::forTable(db(), s, QStringLiteral("V2"));
    // The first bill of the day now exists, so V2 gets serial 0002.
    EXPECT_EQ(empty.billNumber, QStringLiteral("JZ202605020002"));
    // Stores a bill under that number, as another workstation would, so the next settle hits a
    // taken number.
    db().exec(QStringLiteral("INSERT INTO zdb (结账单号, 结算日期) VALUES ('JZ202605020002', '2026-05-02')"));
    EXPECT_EQ(settle(empty), Checkout::SaveResult::NumberTaken);
    EXPECT_EQ(empty.billNumber, QStringLiteral("JZ202605020003"));
    // V2 has no lines, but its area minimum still makes 300 due.
    empty.setPayment(QStringLiteral("300"));
    ASSERT_EQ(settle(empty), Checkout::SaveResult::Saved);
    // A bill with no lines stores a bill row and no detail rows. With no reservation, the table
    // goes back to 可用.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdxx WHERE 结账单号 = 'JZ202605020003'")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'V2'")).toString(), QStringLiteral("可用"));
}

TEST_P(CheckoutTest, CreditBillIsPaidLater) {
    order("A1", "1", 1);
    Checkout c = Checkout::forTable(db(), s, QStringLiteral("A1"));
    ASSERT_FALSE(c.setKind(PaymentKind::Credit).refused());
    // Credit for a guest who is not a member asks for confirmation instead of refusing.
    EXPECT_EQ(c.precheck()->text(), QStringLiteral("此宾客不是本店会员，是否继续挂账？"));
    ASSERT_EQ(settle(c), Checkout::SaveResult::Saved);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 结账状态 FROM zdb")).toString(), QStringLiteral("未结账单"));

    clockAt = at(5, 12, 0);
    // The first cashier's handover counted the bill as credit; another cashier takes the money.
    db().exec(QStringLiteral("UPDATE zdb SET JB = ?"), {true});
    s.operatorName = QStringLiteral("收银乙");
    Checkout later = Checkout::forCreditBill(db(), s, c.billNumber);
    // A reloaded credit bill presets received() to the full due amount of 38.
    EXPECT_EQ(later.due(), yuan("38"));
    EXPECT_EQ(later.received(), yuan("38"));
    EXPECT_EQ(later.lines.size(), 1);
    // A credit bill cannot be settled by credit again.
    EXPECT_EQ(later.setKind(PaymentKind::Credit).message(), QStringLiteral("挂单结账不能使用此结账方式！"));
    later.setPayment(QStringLiteral("30"));
    EXPECT_EQ(later.precheck().message(), QStringLiteral("宾客付款不足，禁止结账。"));
    later.setPayment(QStringLiteral("40"));
    ASSERT_EQ(settle(later), Checkout::SaveResult::Saved);
    const Row b = db().query(QStringLiteral("SELECT * FROM zdb")).first();
    EXPECT_EQ(b.text(QStringLiteral("结账状态")), QStringLiteral("已结账单"));
    // The settlement date moves to the day the money is taken; the consumption date does not.
    EXPECT_EQ(b.text(QStringLiteral("结算日期")), QStringLiteral("2026-05-05"));
    EXPECT_EQ(Money::fromDb(b.value(QStringLiteral("实收金额"))), yuan("38"));
    // Counted again in the handover of the cashier who took the money.
    EXPECT_EQ(b.text(QStringLiteral("操作员")), QStringLiteral("收银乙"));
    EXPECT_FALSE(b.flag(QStringLiteral("JB")));
    // Paid once only: a second screen that loaded the bill finds it settled and changes nothing.
    Checkout again = Checkout::forCreditBill(db(), s, c.billNumber);
    again.setPayment(QStringLiteral("40"));
    // No lease is passed, as for any credit bill. The refusal names the bill number, and the
    // existing row is left unchanged.
    EXPECT_EQ(again.settle(db(), nullptr).message(), QStringLiteral("此挂账账单已经结账或不存在：") + c.billNumber);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 结算日期 FROM zdb")).toString(), QStringLiteral("2026-05-05"));
}

TEST_P(CheckoutTest, ReceiptMergesAndNetsLines) {
    order("A1", "1", 2);
    // Product 1 is ordered twice, as ids 1 and 2, so the receipt has two lines to merge.
    order("A1", "1", 1);
    order("A1", "2", 1);
    {
        const LeasePtr lease = kwtest::leaseOf(stores, {QStringLiteral("A1")});
        ASSERT_FALSE(GiftLine(db(), *lease, key("A1", "2", "3")).refused());
        ASSERT_FALSE(ConfirmReturn(db(), *lease, s, key("A1", "1", "1"), 1, QStringLiteral("凉了")).refused());
    }
    Checkout c = Checkout::forTable(db(), s, QStringLiteral("A1"));
    const QList<ReceiptItem> items = ReceiptItems(c.lines);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, QStringLiteral("宫保鸡丁"));
    // The two orders merge into one row and the returned unit is subtracted, giving 2 at 38 = 76.
    EXPECT_DOUBLE_EQ(items[0].quantity, 2.0);         // 2 + 1 − 1
    EXPECT_EQ(items[0].amount, yuan("76"));
    EXPECT_EQ(items[1].name, QStringLiteral("可乐(赠)"));
    // 100 − 76 = 24 in change, since the gifted cola costs nothing.
    c.setPayment(QStringLiteral("100"));

    PrinterSettings narrow;
    narrow.title = QStringLiteral("欢迎光临");
    const ReceiptDoc d = BuildReceipt(c, narrow, clockAt, QStringLiteral("www.example.com"));
    EXPECT_EQ(d.title, QStringLiteral("欢迎光临"));
    EXPECT_TRUE(d.lines.contains(QStringLiteral("宫保鸡丁")));
    // In the default width, each column is padded to a fixed width after the text. 38.00 is
    // followed by 14 blanks, and 2 by two blanks before 76.00.
    EXPECT_TRUE(d.lines.contains(QStringLiteral("38.00") + QString(14, QLatin1Char(' ')) + QStringLiteral("2  76.00")));   // 15 − 1 blanks, 7 − 5 blanks
    EXPECT_TRUE(d.lines.contains(QStringLiteral("宾客支付:100.00  找零:24.00")));
    // The default width uses a 32-character rule line.
    EXPECT_TRUE(d.lines.contains(QString(32, QLatin1Char('='))));
    PrinterSettings wide;
    wide.width = QStringLiteral("76");
    const ReceiptDoc w = BuildReceipt(c, wide, clockAt, QStringLiteral("www.example.com"));
    // Width 76 widens the columns and the rule line to 42 characters.
    EXPECT_TRUE(w.lines.contains(QStringLiteral("宫保鸡丁          38.00   2       76.00")));
    EXPECT_TRUE(w.lines.contains(QString(42, QLatin1Char('='))));
    // Width counts each CJK character as two. Four characters plus A fill 9 exactly. At a limit of
    // 7 only three characters fit, because a fourth would make 8.
    EXPECT_EQ(GetMC(QStringLiteral("宫保鸡丁ABC"), 9), QStringLiteral("宫保鸡丁A"));
    EXPECT_EQ(GetMC(QStringLiteral("宫保鸡丁"), 7), QStringLiteral("宫保鸡"));
}

TEST_P(CheckoutTest, RoomChargeAndBillNumberCases) {
    // 全天: one period over the whole day at 10 per hour.
    db().exec(QStringLiteral("INSERT INTO jflx (name, A, A_E, AM) VALUES ('全天', ?, '24:00:00', ?)"), {true, yuan("10").toDb()});
    db().exec(QStringLiteral("UPDATE ctb SET 计费方式 = '全天' WHERE 餐台编号 = 'V2'"));
    struct Case { const char* name; QDateTime opened, settled; const char* charge; };
    const Case cases[] = {
        // 119 minutes (19.8333) + 10 minutes (1.6667) = 21.5000, not 21.4999: rounds to 22.
        {"across midnight", at(2, 22, 0), at(3, 0, 10), "22"},
        // Exactly one day later: one day's charge (1439 min = 239.8333), no second day.
        {"a whole day", at(2, 18, 0), at(3, 18, 0), "240"},
        {"under two minutes", at(2, 18, 0), at(2, 18, 1), "0"},
        {"same day", at(2, 18, 0), at(2, 19, 30), "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("V2", c.opened);
        clockAt = c.settled;
        EXPECT_EQ(Checkout::forTable(db(), s, QStringLiteral("V2")).roomCharge, yuan(c.charge));
    }

    // Past the 9999th bill of a day the serial grows a digit and stays in its day.
    clockAt = at(2, 20, 0);
    // The next-day row must not affect the day being numbered.
    db().exec(QStringLiteral("INSERT INTO zdb (结账单号, 结算日期) VALUES ('JZ202605029999', '2026-05-02'), ('JZ202605030001', '2026-05-03')"));
    // After serial 9999, the serial grows to five digits instead of wrapping or spilling into the
    // next day.
    EXPECT_EQ(NextBillNumber(db(), clockAt.date()), QStringLiteral("JZ2026050210000"));
    db().exec(QStringLiteral("INSERT INTO zdb (结账单号, 结算日期) VALUES ('JZ2026050210000', '2026-05-02')"));
    EXPECT_EQ(NextBillNumber(db(), clockAt.date()), QStringLiteral("JZ2026050210001"));
    // BillNumberAfter adds one to the serial and leaves the prefix and date digits alone.
    EXPECT_EQ(BillNumberAfter(QStringLiteral("JZ202605020041")), QStringLiteral("JZ202605020042"));
    // A day with no bills starts at serial 0001.
    EXPECT_EQ(NextBillNumber(db(), QDate(2026, 5, 4)), QStringLiteral("JZ202605040001"));
}

TEST_P(CheckoutTest, RefusedInputsAndAnUnknownCommitChangeNothingSilently) {
    order("A1", "1", 1);
    // The logic refuses what the boxes should have stopped.
    {
        const LeasePtr lease = kwtest::leaseOf(stores, {QStringLiteral("A1")});
        OrderEntry e(db(), s, QStringLiteral("A1"), QStringLiteral("小李"), lease);
        const ProductChoice dish = e.products().first();
        struct Bad { double qty; const char* message; };
        // Too large, negative, NaN and zero quantities are each refused with their own message.
        for (const Bad& b : {Bad{1e13, "数量过大！"}, Bad{-1, "数量不能为负数！"}, Bad{std::nan(""), "数量只能输入数字！"},
                             Bad{0, "消费数量不能为0！"}})
            EXPECT_EQ(e.add(dish, b.qty).message(), QString::fromUtf8(b.message)) << b.qty;
        ProductChoice gone = dish;
        gone.number = QStringLiteral("999");
        // A product number missing from spb is refused even though the choice came from the list.
        EXPECT_TRUE(e.add(gone, 1).refused());
        EXPECT_EQ(ConfirmReturn(db(), *lease, s, key("A1", "1", "1"), 1e13, QStringLiteral("退")).message(), QStringLiteral("数量过大！"));
        // None of the refused calls added a line, so the one ordered line remains.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM xfb")).toInt(), 1);
    }
    // Without the table's lease nothing is changed.
    Stores other = openAgain();
    // A different lock owner stands in for another workstation.
    other.lock->setLockOwner(QStringLiteral("other-host/1"));
    const LeasePtr elsewhere = kwtest::leaseOf(other, {QStringLiteral("V1")});
    // The lease is from the other owner and covers only V1, so a change to an A1 line is refused.
    EXPECT_EQ(GiftLine(db(), *elsewhere, key("A1", "1", "1")).message(), QStringLiteral("餐台正在被操作！请稍后重试。"));

    // A commit whose answer is lost says so: the bill may be stored, and here it is.
    Checkout c = Checkout::forTable(db(), s, QStringLiteral("A1"));
    c.setPayment(QStringLiteral("50"));
    const LeasePtr lease = kwtest::leaseOf(stores, c.tables);
    // The commit is carried out but its answer does not arrive.
    db().injectLostCommit();
    try {
        (void)c.settle(db(), lease.get());
        ADD_FAILURE() << "no error";
    } catch (const CommitUnknownError& e) {
        // The error reports that the outcome is unknown, instead of a plain failure that would
        // invite a second save.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("与数据库的连接中断，无法确认")));
    }
    // The bill was in fact stored.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdb")).toInt(), 1);
}

TEST_P(CheckoutTest, APlainCardPasswordIsHashedOnItsFirstGoodUse) {
    // The password is stored in plain text, unlike M2's hashed one.
    member("M7", "金卡", "存储卡", "10", "是", QStringLiteral("246810"));
    Checkout c = Checkout::forTable(db(), s, QStringLiteral("A1"));
    const QString wrong = QStringLiteral("111111"), right = QStringLiteral("246810");
    EXPECT_EQ(c.lookupMember(db(), QStringLiteral("M7"), &wrong).message(), kMemberPasswordWrong);
    // A failed check leaves the stored password untouched.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 密码 FROM hyb WHERE 会员编号 = 'M7'")).toString(), right);
    EXPECT_EQ(c.lookupMember(db(), QStringLiteral("M7"), &right)->kind, MemberLookup::Found);
    // After the first correct password, the stored value has been replaced by a hash.
    const QString stored = db().scalar(QStringLiteral("SELECT 密码 FROM hyb WHERE 会员编号 = 'M7'")).toString();
    EXPECT_TRUE(password::isHash(stored));
    // The same password still matches against the new hash.
    EXPECT_EQ(c.lookupMember(db(), QStringLiteral("M7"), &right)->kind, MemberLookup::Found);
}
