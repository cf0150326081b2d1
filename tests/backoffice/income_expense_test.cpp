// Income and expense records and their item names on both engines.
#include "support/store_fixture.h"

#include <barrier>
#include <thread>
#include "backoffice/income_expense.h"
#include "backoffice/shift_handover.h"
#include "data/clock.h"

using namespace kw;

// Fixture over the store test base, run on both engines by KW_BOTH_ENGINES below.
class IncomeExpenseTest : public kwtest::StoreTest {
protected:
    // Builds an entry that passes every check, with the amount in whole yuan and a fixed person in
    // charge, so each case spoils only the fields it means to test.
    IncomeExpenseEntry entry(const QString& type, qint64 yuan, const char* item = "押金") {
        IncomeExpenseEntry e;
        e.type = type;
        e.item = QString::fromUtf8(item);
        e.amount = Money::fromYuan(yuan);
        e.inCharge = QStringLiteral("小李");
        e.inChargeNo = QStringLiteral("E1");
        return e;
    }
    // Adds as operator 甲 on db() or on the given connection; returns the refusal message or the
    // new row's IeNo value, so one string compares either outcome.
    QString add(const IncomeExpenseEntry& e, Database* on = nullptr) {
        const Result<QStringList> r = AddIncomeExpense(on ? *on : db(), QStringLiteral("甲"), e);
        return r.refused() ? r.message() : r->value(IeNo);
    }
};
KW_BOTH_ENGINES(IncomeExpenseTest);

// Each case blanks every field checked after the one it expects, which pins the order: item name,
// then person in charge, then the amount, whose message follows the type; a space-only item counts
// as empty.
TEST_P(IncomeExpenseTest, ChecksInOrder) {
    struct Case { std::function<void(IncomeExpenseEntry&)> change; const char* type; const char* message; };
    const Case cases[] = {
        {[](IncomeExpenseEntry& e) { e.item = QStringLiteral(" "); e.inCharge.clear(); e.amount = Money(); }, "收入", "项目名称不能为空！"},
        {[](IncomeExpenseEntry& e) { e.inCharge.clear(); e.amount = Money(); }, "收入", "负责人不能为空！"},
        {[](IncomeExpenseEntry& e) { e.amount = Money(); }, "收入", "请输入收入金额"},
        {[](IncomeExpenseEntry& e) { e.amount = Money(); }, "支出", "请输入支出金额"},
    };
    for (const Case& c : cases) {
        IncomeExpenseEntry e = entry(QString::fromUtf8(c.type), 10);
        c.change(e);
        EXPECT_EQ(add(e), QString::fromUtf8(c.message));
    }
    // None of the refused adds left a row behind.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM srzc")).toInt(), 0);
}

// 1 first; after 1, 2 and 7 the next is 8; the list's total follows the type, item and dates.
TEST_P(IncomeExpenseTest, NumberingListAndTotal) {
    EXPECT_EQ(add(entry(kIncome, 10)), QStringLiteral("1"));
    EXPECT_EQ(add(entry(kExpense, 5, "买菜")), QStringLiteral("2"));
    db().exec(QStringLiteral("INSERT INTO srzc (项目编号, 项目名称, 项目金额, 记录时间, 项目类型) VALUES ('7', '押金', ?, '2020-01-01 10:00:00', '收入')"),
              {Money::fromYuan(3).toDb()});
    // A non-numeric number with no amount and no date; the 8 that follows shows it does not stop
    // numbering, and it still counts as an income row of item 押金 below.
    db().exec(QStringLiteral("INSERT INTO srzc (项目编号, 项目名称, 项目类型) VALUES ('手工', '押金', '收入')"));
    EXPECT_EQ(add(entry(kIncome, 20, "房费")), QStringLiteral("8"));

    // Parsed from todayText so the date cases match the rows stamped by add.
    const QDate today = QDate::fromString(todayText(), QStringLiteral("yyyy-MM-dd"));
    struct Case { QString type, item; std::optional<QDate> from, to; int rows; qint64 total; };
    // Income has four rows (1, 7, 手工, 8), totalling 10+3+20 = 33, so the row without an amount
    // adds nothing; 押金 alone gives 10+3 = 13; today gives 10+20 = 30; the 2020 date gives only row
    // 7's 3.
    const Case cases[] = {
        {kIncome, {}, {}, {}, 4, 33},
        {kIncome, QStringLiteral("押金"), {}, {}, 3, 13},
        {kIncome, {}, today, today, 2, 30},
        {kIncome, {}, QDate(2020, 1, 1), QDate(2020, 1, 1), 1, 3},
        {kExpense, {}, {}, {}, 1, 5},
    };
    for (const Case& c : cases) {
        const IncomeExpenseList l = IncomeExpenseRows(db(), {c.type, c.item, c.from, c.to});
        EXPECT_EQ(l.rows.size(), c.rows) << c.type.toStdString() << c.item.toStdString();
        EXPECT_EQ(l.total, Money::fromYuan(c.total));
    }
}

// Two workstations adding at the same moment never share a number and never lose a record.
TEST_P(IncomeExpenseTest, NumberingOnTwoConnections) {
    // Each thread opens its own connections with openAgain, and the barrier releases both
    // together; a DbError is kept as its message so it fails the positive-number check instead of
    // ending the thread.
    constexpr int kEach = 10;
    std::barrier start(2);
    QStringList got[2];
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            Stores s = openAgain();
            start.arrive_and_wait();
            for (int k = 0; k < kEach; ++k) {
                try { got[i] << add(entry(kIncome, 1), s.main.get()); }
                catch (const DbError& e) { got[i] << e.message(); }
            }
        });
    for (auto& t : threads) t.join();
    QStringList all = got[0] + got[1];
    for (const QString& n : all) EXPECT_GT(n.toInt(), 0) << n.toStdString();
    // Twenty distinct numbers and twenty stored rows: no number was shared and no add was lost.
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 2 * kEach);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM srzc")).toInt(), 2 * kEach);
}

TEST_P(IncomeExpenseTest, HandedOverRowsCannotBeDeleted) {
    // An open shift for 甲, so HandOver has a shift to close.
    db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) VALUES ('甲', 0, '2026-05-02', '08:00:00')"));
    ASSERT_EQ(add(entry(kIncome, 10)), QStringLiteral("1"));
    // Record 1 was made before the handover and record 2 after it; only the first is refused
    // deletion.
    ASSERT_FALSE(HandOver(db(), QStringLiteral("甲"), Money()).refused());
    ASSERT_EQ(add(entry(kIncome, 20)), QStringLiteral("2"));
    EXPECT_EQ(DeleteIncomeExpense(db(), QStringLiteral("1")).message(), QStringLiteral("此项目已经交班，不能删除！"));
    EXPECT_FALSE(DeleteIncomeExpense(db(), QStringLiteral("2")).refused());
    // An empty filter lists every type; only record 1 is left.
    EXPECT_EQ(IncomeExpenseRows(db(), {}).rows.size(), 1);
}

TEST_P(IncomeExpenseTest, ItemNamesAreUniqueAcrossTypes) {
    EXPECT_EQ(AddItemName(db(), QStringLiteral(" "), kIncome).message(), QStringLiteral("项目名称不能为空！"));
    EXPECT_FALSE(AddItemName(db(), QStringLiteral("押金"), kIncome).refused());
    // The padded name is trimmed and matches 押金 although it is asked for as an expense, so names
    // are unique over both types.
    EXPECT_EQ(AddItemName(db(), QStringLiteral(" 押金 "), kExpense).message(), QStringLiteral("此项目名称已经存在！"));
    EXPECT_FALSE(AddItemName(db(), QStringLiteral("买菜"), kExpense).refused());
    // ItemNames filters by type, so the expense name 买菜 is not listed.
    EXPECT_EQ(ItemNames(db(), kIncome), QStringList{QStringLiteral("押金")});
    EXPECT_EQ(DeleteItemName(db(), QString()).message(), QStringLiteral("无项目名称！"));
    EXPECT_FALSE(DeleteItemName(db(), QStringLiteral("押金")).refused());
    EXPECT_TRUE(ItemNames(db(), kIncome).isEmpty());
}
