// Shift handover on both engines: the figures, exactly the counted rows marked in one
// transaction, and at most one open shift per operator.
#include "support/store_fixture.h"
#include "member_support.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <thread>

#include "app/login.h"
#include "backoffice/income_expense.h"
#include "backoffice/shift_handover.h"
#include "data/clock.h"
#include "data/records.h"
#include "data/settings.h"
#include "service/checkout.h"

using namespace kw;
using kwtest::yuan;

class ShiftTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) VALUES ('甲', ?, '2026-05-02', '08:00:00')"),
                  {yuan(200).toDb()});
    }
    void bill(const char* no, const char* kind, qint64 due, const char* op = "甲", qint64 zeroing = 0) {
        const Money received = QString::fromUtf8(kind) == u"挂账" ? Money() : yuan(due - zeroing);
        db().exec(QStringLiteral("INSERT INTO zdb (结账单号, 结账方式, 应收金额, 实收金额, 抹零金额, 代金券, 操作员, JB) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
                  {QString::fromUtf8(no), QString::fromUtf8(kind), yuan(due).toDb(), received.toDb(), yuan(zeroing).toDb(),
                   QString::fromUtf8(op), false});
    }
    void item(const char* type, qint64 amount, const char* op = "甲") {
        static int n = 0;
        db().exec(QStringLiteral("INSERT INTO srzc (项目编号, 项目名称, 项目金额, 操作员, 项目类型, JB) VALUES (?, '杂项', ?, ?, ?, ?)"),
                  {QString::number(++n), yuan(amount).toDb(), QString::fromUtf8(op), QString::fromUtf8(type), false});
    }
    int marked(const char* table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE JB = ?").arg(QString::fromUtf8(table)), {true}).toInt();
    }
    // The worked example: opening cash 200; cash 500, card 300, stored value 100; income 50,
    // expense 20; and another operator's bill that never counts here.
    void workedExample() {
        bill("JZ1", "现金", 500);
        bill("JZ2", "刷卡", 300);
        bill("JZ3", "存储卡", 100);
        bill("JZ9", "现金", 999, "乙");
        item("收入", 50);
        item("支出", 20);
        item("收入", 70, "乙");
    }
};
KW_BOTH_ENGINES(ShiftTest);

TEST_P(ShiftTest, WorkedExampleAndHandover) {
    workedExample();
    const ShiftFigures f = ComputeShift(db(), QStringLiteral("甲"));
    ASSERT_TRUE(f.open);
    EXPECT_EQ(f.openingCash, yuan(200));
    EXPECT_EQ(f.takings, yuan(800));
    EXPECT_EQ(f.due, yuan(900));
    EXPECT_EQ(f.cash, yuan(500));
    EXPECT_EQ(f.card, yuan(300));
    EXPECT_EQ(f.storedValue, yuan(100));
    EXPECT_EQ(f.income, yuan(50));
    EXPECT_EQ(f.expense, yuan(20));
    EXPECT_EQ(f.handoverTotal(), yuan(1030));
    EXPECT_EQ(f.periodText(QStringLiteral("2026-05-02 20:00:00")), QStringLiteral("2026-05-02 08:00:00 至 2026-05-02 20:00:00"));

    EXPECT_EQ(KeptBackRefusal(yuan(1030) + Money::fromRaw(100), f.handoverTotal()).message(), QStringLiteral("预留金额不能大于交接总额！"));
    EXPECT_EQ(HandOver(db(), QStringLiteral("甲"), yuan(1031), &f).message(), QStringLiteral("预留金额不能大于交接总额！"));
    EXPECT_EQ(marked("zdb"), 0);

    const Result<ShiftFigures> done = HandOver(db(), QStringLiteral("甲"), yuan(130), &f);
    ASSERT_FALSE(done.refused()) << done.message().toStdString();
    const rec::Shift s = rec::Shift::fromRow(db().query(QStringLiteral("SELECT * FROM jbb")).first());
    EXPECT_EQ(s.handoverState, QStringLiteral("已交班"));
    EXPECT_EQ(s.turnover, yuan(800));
    EXPECT_EQ(s.extraIncome, yuan(50));
    EXPECT_EQ(s.extraExpense, yuan(20));
    EXPECT_EQ(s.keptBack, yuan(130));
    EXPECT_EQ(s.handedIn, yuan(900));
    EXPECT_EQ(s.handoverDate, todayText());
    EXPECT_EQ(marked("zdb"), 3);
    EXPECT_EQ(marked("srzc"), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdb WHERE 操作员 = '乙' AND JB = ?"), {true}).toInt(), 0);

    // Without an open shift the handover is refused; the next shift counts nothing old.
    EXPECT_EQ(HandOver(db(), QStringLiteral("甲"), Money()).message(), QStringLiteral("当前操作员没有未交班的记录！"));
    EXPECT_FALSE(ComputeShift(db(), QStringLiteral("甲")).open);
    db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) VALUES ('甲', ?, '2026-05-03', '08:00:00')"),
              {yuan(130).toDb()});
    const ShiftFigures next = ComputeShift(db(), QStringLiteral("甲"));
    EXPECT_EQ(next.takings, Money());
    EXPECT_EQ(next.handoverTotal(), yuan(130));

    const QList<QStringList> rows = ShiftRows(db(), QStringLiteral("甲"), QDate::fromString(todayText(), QStringLiteral("yyyy-MM-dd")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].mid(3), (QStringList{QStringLiteral("已交班"), QStringLiteral("200.00"), QStringLiteral("800.00"),
                                           QStringLiteral("20.00"), QStringLiteral("50.00"), QStringLiteral("130.00"),
                                           QStringLiteral("900.00")}));
    EXPECT_EQ(ShiftRows(db(), kAllOperators, std::nullopt).size(), 2);
}

// The screen opened and showed its figures; then another workstation settled a bill of this
// operator. The handover hands over what was shown; the new bill waits for the next shift.
TEST_P(ShiftTest, BillSettledAfterTheScreenOpenedCountsNextShift) {
    workedExample();
    const ShiftFigures shown = ComputeShift(db(), QStringLiteral("甲"));
    {
        Stores other = openAgain();
        other.main->exec(QStringLiteral("INSERT INTO zdb (结账单号, 结账方式, 应收金额, 实收金额, 操作员, JB) VALUES ('JZ5', '现金', ?, ?, '甲', ?)"),
                         {yuan(60).toDb(), yuan(60).toDb(), false});
    }
    const Result<ShiftFigures> done = HandOver(db(), QStringLiteral("甲"), Money(), &shown);
    ASSERT_FALSE(done.refused());
    EXPECT_EQ(done->takings, yuan(800));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT JB FROM zdb WHERE 结账单号 = 'JZ5'")).toBool(), false);
    db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) VALUES ('甲', 0, '2026-05-03', '08:00:00')"));
    EXPECT_EQ(ComputeShift(db(), QStringLiteral("甲")).takings, yuan(60));
}

// A failure at any statement of the handover leaves the shift open and nothing marked.
TEST_P(ShiftTest, FaultAnywhereLeavesNothingMarked) {
    workedExample();
    kwtest::addMember(db(), QStringLiteral("8001"));
    ASSERT_FALSE(RechargeMember(db(), QStringLiteral("甲"), {QStringLiteral("8001"), yuan(100), {}, 0}).refused());
    for (int after = 1; after <= 10; ++after) {
        SCOPED_TRACE(after);
        db().injectFailures(1, after);
        EXPECT_THROW((void)HandOver(db(), QStringLiteral("甲"), Money()), DbError);
        db().injectFailures(0);
        EXPECT_EQ(marked("zdb") + marked("srzc") + marked("czb"), 0);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT 交班状态 FROM jbb")).toString(), QStringLiteral("未交班"));
    }
    const Result<ShiftFigures> done = HandOver(db(), QStringLiteral("甲"), Money());
    ASSERT_FALSE(done.refused());
    EXPECT_EQ(done->rechargeCash, yuan(100));
    EXPECT_EQ(marked("zdb") + marked("srzc") + marked("czb"), 3 + 2 + 1);
}

// Two workstations hand the same shift over at the same moment while a third settles bills:
// exactly one handover wins, and every bill is counted in that shift or left for the next.
TEST_P(ShiftTest, ConcurrentHandoversHaveOneWinnerAndLoseNoBill) {
    constexpr int kRounds = 6, kLateBills = 5;
    int billNo = 0;
    Money counted;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        if (round > 0)
            db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) VALUES ('甲', 0, '2026-05-03', '08:00:00')"));
        for (int i = 0; i < 3; ++i) bill(QByteArray::number(++billNo).prepend("JZ").constData(), "现金", 10);
        std::barrier start(3);
        QString answers[2];
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                Stores s = openAgain();
                start.arrive_and_wait();
                try {
                    const Result<ShiftFigures> r = HandOver(*s.main, QStringLiteral("甲"), Money());
                    answers[i] = r.refused() ? r.message() : QString();
                    if (!r.refused()) counted += r->takings;
                } catch (const DbError& e) { answers[i] = QStringLiteral("error: ") + e.message(); }
            });
        threads.emplace_back([&] {
            Stores s = openAgain();
            start.arrive_and_wait();
            for (int k = 0; k < kLateBills; ++k)
                s.main->exec(QStringLiteral("INSERT INTO zdb (结账单号, 结账方式, 应收金额, 实收金额, 操作员, JB) VALUES (?, '现金', ?, ?, '甲', ?)"),
                             {QStringLiteral("LATE%1-%2").arg(round).arg(k), Money::fromYuan(1).toDb(), Money::fromYuan(1).toDb(), false});
        });
        for (auto& t : threads) t.join();
        EXPECT_EQ(int(answers[0].isEmpty()) + int(answers[1].isEmpty()), 1) << answers[0].toStdString() << " | " << answers[1].toStdString();
        for (const QString& a : answers) {
            if (!a.isEmpty()) { EXPECT_EQ(a, QStringLiteral("当前操作员没有未交班的记录！")); }
        }
    }
    // What the handovers counted and what waits for the next shift add up to every bill of 甲.
    const Money open = ComputeShift(db(), QStringLiteral("甲")).takings;
    const Money all = Money::fromDb(db().scalar(QStringLiteral("SELECT SUM(实收金额) FROM zdb WHERE 操作员 = '甲'")));
    EXPECT_EQ(counted + open, all);
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT SUM(当班营业额) FROM jbb WHERE 操作员姓名 = '甲'"))), counted);
}

// 甲 hands over while 乙, at another workstation, takes the money of a credit bill 甲 settled:
// the payment makes the bill 乙's (操作员) and unmarked. Whatever the order, the bill is
// counted by exactly one handover, 乙's; 甲's handover marks only what it counted as 甲's.
// 乙's payment is held open until 甲's handover has started, round after round.
TEST_P(ShiftTest, CreditBillPaidDuringTheHandoverIsCountedByItsCashier) {
    constexpr int kRounds = 4;
    const QString changed = QStringLiteral("交班期间账单有变动，请重新打开交班管理后再交班。");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        if (round > 0)
            db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) VALUES ('甲', 0, '2026-05-03', '08:00:00')"));
        const QString credit = QStringLiteral("GZ%1").arg(round);
        bill(QByteArray::number(round).prepend("XJ").constData(), "现金", 30);
        bill(credit.toUtf8().constData(), "挂账", 50);
        db().exec(QStringLiteral("UPDATE zdb SET 结账状态 = '未结账单' WHERE 结账单号 = ?"), {credit});

        std::atomic<int> stage{0};
        QString paid;
        std::thread cashier([&] {
            Stores s = openAgain();
            SessionState other;
            other.operatorName = QStringLiteral("乙");
            try {
                Transaction held(*s.main);   // the payment's transaction, not yet committed
                Checkout c = Checkout::forCreditBill(*s.main, other, credit);
                c.setPayment(QStringLiteral("50"));
                const Result<Checkout::SaveResult> r = c.settle(*s.main, nullptr);
                paid = r.refused() ? r.message() : QStringLiteral("ok");
                stage = 1;
                while (stage.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));   // 甲's handover is under way
                held.commit();
            } catch (const DbError& e) {
                paid = QStringLiteral("error: ") + e.message();
                stage = 1;
            }
        });
        while (stage.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stage = 2;
        Result<ShiftFigures> done = HandOver(db(), QStringLiteral("甲"), Money());
        cashier.join();
        EXPECT_EQ(paid, QStringLiteral("ok"));
        if (done.refused()) {
            // It counted the bill as 甲's credit and found it paid since: nothing was marked,
            // and the handover done again counts what is 甲's now.
            EXPECT_EQ(done.message(), changed);
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM jbb WHERE 操作员姓名 = '甲' AND 交班状态 = '未交班'")).toInt(), 1);
            done = HandOver(db(), QStringLiteral("甲"), Money());
        }
        ASSERT_FALSE(done.refused()) << done.message().toStdString();
        EXPECT_EQ(done->takings, yuan(30));
        EXPECT_EQ(done->credit, Money());

        // The store: 乙's payment waits, whole, for 乙's handover; 甲's shifts hold exactly the
        // bills marked as 甲's.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdb WHERE 操作员 = '乙' AND JB = ?"), {true}).toInt(), 0);
        EXPECT_EQ(ComputeShift(db(), QStringLiteral("乙")).takings, yuan(50).timesWhole(round + 1));
        EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT SUM(当班营业额) FROM jbb WHERE 操作员姓名 = '甲'"))),
                  Money::fromDb(db().scalar(QStringLiteral("SELECT SUM(实收金额) FROM zdb WHERE 操作员 = '甲' AND JB = ?"), {true})));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdb WHERE JB = ?"), {false}).toInt(), round + 1);
    }
}

// Login opens a shift only when the operator has none; the store refuses a second open row.
TEST_P(ShiftTest, OneOpenShiftPerOperator) {
    LoginService login(db(), lockDb());
    login.startShift(QStringLiteral("甲"));
    login.startShift(QStringLiteral("乙"));
    login.startShift(QStringLiteral("乙"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM jbb WHERE 交班状态 = '未交班'")).toInt(), 2);
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名) VALUES ('乙')")), DbError);
    // Closed shifts repeat freely.
    db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 交班状态) VALUES ('乙', '已交班'), ('乙', '已交班')"));
}
