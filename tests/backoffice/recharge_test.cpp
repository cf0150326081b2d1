// Recharge, its deletion and the member consumption query on both engines, with a recharge
// racing a stored-value checkout on two workstations.
#include "support/store_fixture.h"
#include "member_support.h"

#include <barrier>
#include <thread>
#include "data/clock.h"

using namespace kw;
using kwtest::yuan;

// Fixture with operator 收银甲 and member 8001 on both engines; recharge() wraps RechargeMember with
// whole-yuan amounts.
class RechargeTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session.operatorName = QStringLiteral("收银甲");
        kwtest::addMember(db(), QStringLiteral("8001"));
    }
    // amount and bonus are in yuan, points a count; the member defaults to 8001.
    Result<RechargeOutcome> recharge(qint64 amount, qint64 bonus, qint64 points, const char* member = "8001") {
        return RechargeMember(db(), session.operatorName, {QString::fromUtf8(member), yuan(amount), yuan(bonus), points});
    }
    // Key of the i-th listed recharge read from its kRechargeKeyColumn cell; a missing row or cell
    // gives an empty string and so 0.
    qint64 keyOfRow(int i) { return RechargeRows(db(), {}).value(i).value(kRechargeKeyColumn).toLongLong(); }
    SessionState session;
};
// Runs every RechargeTest case once per database engine.
KW_BOTH_ENGINES(RechargeTest);

// Balance 30 and 10 points, then 100 + 20 bonus + 5 points, then 150 + 15; deleting each
// recharge takes back exactly its amounts.
TEST_P(RechargeTest, RechargeAndDeleteMoveExactlyTheirAmounts) {
    // Start values for every member row, of which there is one: balance 30 and points 10.
    db().exec(QStringLiteral("UPDATE hyb SET 存储卡余额 = ?, 当前积分 = 10"), {yuan(30).toDb()});
    // 30 + 100 + 20 bonus gives 150; 10 + 5 points gives 15; RechargeDoneText puts both on
    // CRLF-separated lines.
    Result<RechargeOutcome> r = recharge(100, 20, 5);
    ASSERT_FALSE(r.refused()) << r.message().toStdString();
    EXPECT_EQ(r->balance, yuan(150));
    EXPECT_EQ(r->points, 15);
    EXPECT_EQ(RechargeDoneText(*r), QStringLiteral("充值成功！\r\n 当前存储卡余额：150.00\r\n 当前积分：15"));
    // 150 + 150 + 15 gives 315.
    r = recharge(150, 15, 0);
    ASSERT_FALSE(r.refused());
    EXPECT_EQ(r->balance, yuan(315));

    const QList<QStringList> rows = RechargeRows(db(), {});
    ASSERT_EQ(rows.size(), 2);
    // First seven cells of a listed recharge: number, name, amount, bonus, points, today's date
    // and operator; row 0 is the first recharge.
    EXPECT_EQ(rows[0].mid(0, 7), (QStringList{QStringLiteral("8001"), QStringLiteral("会员8001"), QStringLiteral("100.00"),
                                              QStringLiteral("20.00"), QStringLiteral("5"), todayText(), QStringLiteral("收银甲")}));
    // Deleting row 1 (150 + 15) takes 165 from 315, leaving 150; deleting row 0 (100 + 20) takes
    // 120, leaving 30, and its 5 points, leaving 10.
    ASSERT_FALSE(DeleteRecharge(db(), keyOfRow(1)).refused());
    EXPECT_EQ(kwtest::balanceOf(db(), QStringLiteral("8001")), yuan(150));
    ASSERT_FALSE(DeleteRecharge(db(), keyOfRow(0)).refused());
    EXPECT_EQ(kwtest::balanceOf(db(), QStringLiteral("8001")), yuan(30));
    EXPECT_EQ(kwtest::pointsOf(db(), QStringLiteral("8001")), 10);
    EXPECT_TRUE(RechargeRows(db(), {}).isEmpty());
}

// Two records with identical fields; deletion goes by key, so only one record and its 100 are
// taken back.
TEST_P(RechargeTest, TwoIdenticalRechargesDeleteOnlyOne) {
    ASSERT_FALSE(recharge(100, 0, 0).refused());
    ASSERT_FALSE(recharge(100, 0, 0).refused());
    const qint64 first = keyOfRow(0);
    ASSERT_FALSE(DeleteRecharge(db(), first).refused());
    EXPECT_EQ(RechargeRows(db(), {}).size(), 1);
    EXPECT_EQ(kwtest::balanceOf(db(), QStringLiteral("8001")), yuan(100));
    // The same row a second time (another workstation's list): nothing more is taken back.
    EXPECT_EQ(DeleteRecharge(db(), first).message(), QStringLiteral("此充值信息已经删除！"));
    EXPECT_EQ(kwtest::balanceOf(db(), QStringLiteral("8001")), yuan(100));
}

TEST_P(RechargeTest, Refusals) {
    // 8002 is a discount card, 8003 is set to 停用 directly in the table.
    kwtest::addMember(db(), QStringLiteral("8002"), kDiscountCard);
    kwtest::addMember(db(), QStringLiteral("8003"));
    db().exec(QStringLiteral("UPDATE hyb SET 当前状态 = '停用' WHERE 会员编号 = '8003'"));
    struct Case { const char* member; qint64 amount, bonus; const char* message; };
    // A zero amount is refused even with a bonus; unknown and disabled members share one message;
    // 100000000 yuan is refused as too large.
    const Case cases[] = {
        {"8001", 0, 20, "请输入充值金额！"},
        {"9999", 100, 0, "会员不存在或已经停用！"},
        {"8003", 100, 0, "会员不存在或已经停用！"},
        {"8002", 100, 0, "折扣卡不能充值！"},
        {"8001", 100000000, 0, "金额过大！"},
    };
    for (const Case& c : cases) EXPECT_EQ(recharge(c.amount, c.bonus, 0, c.member).message(), QString::fromUtf8(c.message)) << c.member;
    // No refused recharge leaves a record or money behind: czb is empty and all balances sum to 0.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM czb")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(存储卡余额) FROM hyb")).toLongLong(), 0);

}

// A recharge typed 1000 for 100 and partly spent: deleting it is allowed and leaves the balance
// below zero, as a stored-value checkout may; the question names the balance that will result.
TEST_P(RechargeTest, DeletingASpentRechargeLeavesANegativeBalanceAfterSaying) {
    // The plain confirmation; a note is appended only when the deletion would leave a negative
    // balance.
    const QString plain = QStringLiteral("删除后无法恢复，确定删除此会员充值信息吗？");
    ASSERT_FALSE(recharge(100, 20, 5).refused());
    Result<Question> q = RechargeDeleteQuestion(db(), keyOfRow(0));
    ASSERT_FALSE(q.refused());
    EXPECT_EQ(q->text(), plain);   // unspent: nothing more to say

    // A checkout of 60 paid from the card takes the 120 recharged down to 60.
    kwtest::occupiedTable(stores, session, QStringLiteral("A1"), 60);
    ASSERT_EQ(kwtest::memberCheckout(stores, session, QStringLiteral("A1"), QStringLiteral("8001")), QString());
    ASSERT_EQ(kwtest::balanceOf(db(), QStringLiteral("8001")), yuan(60));
    const qint64 points = kwtest::pointsOf(db(), QStringLiteral("8001"));
    q = RechargeDeleteQuestion(db(), keyOfRow(0));
    ASSERT_FALSE(q.refused());
    // Taking 120 from 60 would give −60, and the note names that figure.
    EXPECT_EQ(q->text(), plain + QStringLiteral("\r\n\r\n注意：删除后此会员存储卡余额将为 -60.00 元（负数）。"));
    ASSERT_FALSE(DeleteRecharge(db(), keyOfRow(0)).refused());
    EXPECT_TRUE(RechargeRows(db(), {}).isEmpty());
    // The delete goes through: the balance is −60, and the recharge's 5 points come off whatever
    // the checkout left.
    EXPECT_EQ(kwtest::balanceOf(db(), QStringLiteral("8001")), yuan(-60));
    EXPECT_EQ(kwtest::pointsOf(db(), QStringLiteral("8001")), points - 5);

    // A member deleted since: the record still goes, with the plain question.
    ASSERT_FALSE(recharge(10, 0, 0).refused());
    // With the member row gone there is no balance to warn about, so the question is plain and the
    // record is still removed.
    db().exec(QStringLiteral("DELETE FROM hyb WHERE 会员编号 = '8001'"));
    q = RechargeDeleteQuestion(db(), keyOfRow(0));
    EXPECT_EQ(q->text(), plain);
    EXPECT_FALSE(DeleteRecharge(db(), keyOfRow(0)).refused());
    EXPECT_TRUE(RechargeRows(db(), {}).isEmpty());
    // A key with no record is refused with the already-deleted message.
    EXPECT_EQ(RechargeDeleteQuestion(db(), 424242).message(), QStringLiteral("此充值信息已经删除！"));
}

TEST_P(RechargeTest, QuestionAndSearch) {
    // The number is trimmed and whole amounts are shown without decimals, each line separated by
    // blank CRLF lines.
    EXPECT_EQ(RechargeQuestion({QStringLiteral(" 8001 "), yuan(150), yuan(15), 3}).text(),
              QStringLiteral("     确定充值吗？(注：充值后不可修改,可以从会员充值查询中删除.)\r\n\r\n\r\n 会员编号：8001\r\n\r\n"
                             " 充值金额：150\r\n\r\n 奖励金额：15\r\n\r\n 奖励积分：3"));
    kwtest::addMember(db(), QStringLiteral("9100"));
    ASSERT_FALSE(recharge(10, 0, 0).refused());
    ASSERT_FALSE(recharge(20, 0, 0, "9100").refused());
    struct Case { const char* search; int rows; };
    // Partial match on number or name: 80 hits only 8001, 会员91 hits 9100's name, 员 both; % matches
    // nothing, so it is not treated as a wildcard.
    const Case cases[] = {{"", 2}, {"80", 1}, {"会员91", 1}, {"员", 2}, {"%", 0}};
    for (const Case& c : cases) EXPECT_EQ(RechargeRows(db(), QString::fromUtf8(c.search)).size(), c.rows) << c.search;
}

// A recharge on one workstation and a stored-value checkout of the same member on another, at
// the same moment, round after round: the balance is exact whatever the order.
TEST_P(RechargeTest, RechargeRacingAStoredValueCheckoutLosesNothing) {
    // A balance of 1000 covers all eight 30 checkouts even if no top-up has landed yet.
    ASSERT_FALSE(recharge(1000, 0, 0).refused());
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Each round opens A1 again with a 30 bill.
        kwtest::occupiedTable(stores, session, QStringLiteral("A1"), 30);
        // Both threads open their own connection first and then wait here, so the checkout and the
        // top-up start together.
        std::barrier start(2);
        QString answers[2];
        std::thread checkout([&] {
            Stores s = openAgain();
            // The checkout's connection gets its own lock owner; a DbError is turned into its
            // message so nothing is thrown out of the thread.
            s.lock->setLockOwner(QStringLiteral("station-1"));
            start.arrive_and_wait();
            try { answers[0] = kwtest::memberCheckout(s, session, QStringLiteral("A1"), QStringLiteral("8001")); }
            catch (const DbError& e) { answers[0] = e.message(); }
        });
        std::thread topUp([&] {
            Stores s = openAgain();
            start.arrive_and_wait();
            try {
                // The top-up goes through the other thread's main connection under another
                // operator: 50 plus 5 bonus and 1 point.
                const Result<RechargeOutcome> r = RechargeMember(*s.main, QStringLiteral("收银乙"), {QStringLiteral("8001"), yuan(50), yuan(5), 1});
                answers[1] = r.message();
            } catch (const DbError& e) { answers[1] = e.message(); }
        });
        checkout.join();
        topUp.join();
        // Both must succeed every round; an empty message means no refusal and no DbError.
        EXPECT_EQ(answers[0], QString());
        EXPECT_EQ(answers[1], QString());
    }
    // 1000 + 8 × 55 − 8 × 30
    EXPECT_EQ(kwtest::balanceOf(db(), QStringLiteral("8001")), yuan(1000 + kRounds * 55 - kRounds * 30));
    // 100 points plus one per top-up; the expected total counts no points from the checkouts,
    // whose session sets no points state.
    EXPECT_EQ(kwtest::pointsOf(db(), QStringLiteral("8001")), 100 + kRounds);
    // One bill paid by 存储卡 per round, so no checkout was lost or doubled.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdb WHERE 结账方式 = '存储卡'")).toInt(), kRounds);
}

TEST_P(RechargeTest, ConsumptionQueryChoosesMemberBills) {
    // Inserts a settled bill at A1 with member number, guest name and date; 应收金额 is a raw 5000 and
    // 实收金额 88 yuan.
    auto bill = [&](const char* no, const char* member, const char* guest, const char* date) {
        db().exec(QStringLiteral("INSERT INTO zdb (结账单号, 餐台编号, 会员编号, 宾客姓名, 消费日期, 应收金额, 实收金额, 结账状态) "
                                 "VALUES (?, 'A1', ?, ?, ?, ?, ?, '已结账')"),
                  {QString::fromUtf8(no), QString::fromUtf8(member), QString::fromUtf8(guest), QString::fromUtf8(date),
                   Money::fromRaw(5000).toDb(), yuan(88).toDb()});
    };
    bill("JZ1", "8001", "会员8001", "2026-05-01");
    // JZ2 has no member, and JZ4 falls outside the May range used below.
    bill("JZ2", "普通宾客", "普通宾客", "2026-05-02");
    bill("JZ3", "8002", "李四", "2026-05-03");
    bill("JZ4", "8001", "会员8001", "2026-06-01");
    // Two lines for JZ1: 2 × 40 at 0.9 = 72 and 0.5 × 6 at 1 = 3, 75 in all.
    db().exec(QStringLiteral("INSERT INTO zdxx (结账单号, 商品编号, 商品名称, 销售单价, 消费数量, 打折比例, 消费金额) VALUES "
                             "('JZ1', '1', '宫保鸡丁', ?, 2, 0.9, ?), ('JZ1', '2', '可乐', ?, 0.5, 1, ?)"),
              {yuan(40).toDb(), yuan(72).toDb(), yuan(6).toDb(), yuan(3).toDb()});
    // dates selects the range 2026-05-01 to 2026-05-31; text filters by member.
    struct Case { bool dates; const char* text; QStringList bills; };
    const Case cases[] = {
        {true, "", {QStringLiteral("JZ1"), QStringLiteral("JZ3")}},     // never 普通宾客
        {true, "800", {QStringLiteral("JZ1"), QStringLiteral("JZ3")}},
        {true, "李", {QStringLiteral("JZ3")}},                          // by name when no number contains it
        {false, "8001", {QStringLiteral("JZ1"), QStringLiteral("JZ4")}},
        {false, "800", {}},                                            // exact without the dates
        {false, "", {QStringLiteral("JZ1"), QStringLiteral("JZ3"), QStringLiteral("JZ4")}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const QStringList& row : MemberBills(db(), {c.dates, QDate(2026, 5, 1), QDate(2026, 5, 31), QString::fromUtf8(c.text)}))
            got << row[MbBillNo];
        EXPECT_EQ(got, c.bills) << c.dates << " " << c.text;
    }
    const QStringList first = MemberBills(db(), {false, {}, {}, QStringLiteral("8001")}).value(0);
    // The expected 0.50 matches the raw 5000 given as 应收金额, at 10000 raw to one yuan.
    EXPECT_EQ(first.value(6), QStringLiteral("0.50"));
    const BillLines lines = MemberBillLines(db(), QStringLiteral("JZ1"));
    ASSERT_EQ(lines.rows.size(), 2);
    // Cells 3 to 6 of a line are price, quantity, ratio with two decimals and amount; a fractional
    // quantity keeps its one decimal.
    EXPECT_EQ(lines.rows[0].mid(3, 4), (QStringList{QStringLiteral("40.00"), QStringLiteral("2"), QStringLiteral("0.90"), QStringLiteral("72.00")}));
    EXPECT_EQ(lines.rows[1].value(4), QStringLiteral("0.5"));
    EXPECT_EQ(lines.total, yuan(75));
}
