// Employees, positions and the commission query on both engines.
#include "support/store_fixture.h"
#include "backoffice/staff.h"
#include "data/database.h"
#include "reports/statistics.h"
#include "report_engine/paged_query_model.h"
#include <memory>

using namespace kw;

namespace {

// Fixture run on both engines: each test starts with three employees, 001 张三 and 003 王五 as 服务员 and
// 002 李四 as 领班, so every count below includes them.
class StaffTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (auto [no, name, position] : {std::tuple{"001", "张三", "服务员"}, {"002", "李四", "领班"}, {"003", "王五", "服务员"}})
            ASSERT_FALSE(Staff(db()).addEmployee({QString::fromUtf8(no), QString::fromUtf8(name), {}, QStringLiteral("男"),
                                                   QString::fromUtf8(position), {}, {}}).refused());
    }
    // Writes one commission row straight into tcb, always on bill B1 at 12:00:00 for one 鱼; the
    // amount is given in fen and stored times 100, so 250 is stored as 25000, which reads back as
    // 2.50 yuan.
    void commission(const char* employee, const char* name, const char* date, qint64 fen) {
        db().exec(QStringLiteral("INSERT INTO tcb (员工编号, 员工姓名, 结账单号, 结账日期, 结账时间, 商品名称, 销售数量, 提成金额) "
                                 "VALUES (?, ?, 'B1', ?, '12:00:00', '鱼', 1, ?)"),
                  {QString::fromUtf8(employee), QString::fromUtf8(name), QString::fromUtf8(date), fen * 100});
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // The detail as the screen's list reads it, every window.
    QList<QStringList> detail(const CommissionQuery& q) {
        // The model is created without a parent, so the unique_ptr alone deletes it when the
        // helper returns.
        std::unique_ptr<PagedQueryModel> m(commissionDetailModel(nullptr));
        m->query(db(), commissionRange(q));
        return m->allRows();
    }
};

TEST_P(StaffTest, AnEmployeeServingATableCannotBeEditedOrDeleted) {
    Staff s(db());
    // Seating 001 at table A1 is what causes the edit and delete refusals below; the two ygtc rows
    // give 001 and 002 commission settings.
    db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 员工编号) VALUES ('A1', '001')"));
    db().exec(QStringLiteral("INSERT INTO ygtc (商品编号, 员工编号) VALUES ('1', '001'), ('1', '002')"));
    EXPECT_EQ(s.editEmployee({QStringLiteral("001"), QStringLiteral("张三丰")}).message(), QStringLiteral("正在当班服务员，禁止编辑！"));
    EXPECT_EQ(s.deleteEmployee(QStringLiteral("001")).message(), QStringLiteral("正在当班服务员，禁止删除！"));
    // " 001 " collides with 001, so numbers are compared after trimming; a name made only of a
    // blank counts as empty.
    EXPECT_EQ(s.addEmployee({QStringLiteral(" 001 "), QStringLiteral("重号")}).message(), QStringLiteral("此员工编号已经存在！"));
    EXPECT_EQ(s.addEmployee({QStringLiteral("009"), QStringLiteral(" ")}).message(), QStringLiteral("员工姓名不能为空！"));
    EXPECT_EQ(s.addEmployee({QStringLiteral(""), QStringLiteral("无号")}).message(), QStringLiteral("员工编号不能为空！"));
    // Deleting removes the employee's commission settings with them.
    EXPECT_FALSE(s.deleteEmployee(QStringLiteral("002")).refused());
    // Of the two settings, only 001's is left.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ygtc")), 1);
    // Freeing the table lets the same edit of 001 pass.
    db().exec(QStringLiteral("UPDATE ctb SET 员工编号 = ''"));
    EXPECT_FALSE(s.editEmployee({QStringLiteral("001"), QStringLiteral("张三丰"), QStringLiteral("ZSF"), QStringLiteral("男"), QStringLiteral("领班")}).refused());
    // 002 was deleted, so after the edit 张三丰 is the only 领班.
    EXPECT_EQ(s.employees(QStringLiteral("领班"), {}).first().employeeName, QStringLiteral("张三丰"));
}

TEST_P(StaffTest, SearchLooksInNumberThenNameThenShortCode) {
    Staff s(db());
    ASSERT_FALSE(s.addEmployee({QStringLiteral("A7"), QStringLiteral("赵六"), QStringLiteral("ZL"), QStringLiteral("女"), QStringLiteral("服务员")}).refused());
    auto numbers = [&](const char* text) {
        QStringList out;
        for (const rec::Employee& e : s.employees(kAllEmployees, QString::fromUtf8(text))) out << e.employeeNo;
        return out;
    };
    // "00" matches the three numbers but not A7, "李" matches a name, and lower-case "zl" matches
    // the stored code ZL, so short-code search ignores case.
    EXPECT_EQ(numbers("00"), (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")}));
    EXPECT_EQ(numbers("李"), QStringList{QStringLiteral("002")});
    EXPECT_EQ(numbers("zl"), QStringList{QStringLiteral("A7")});
    // 服务员 now holds 张三, 王五 and 赵六.
    EXPECT_EQ(s.employees(QStringLiteral("服务员"), {}).size(), 3);
    EXPECT_EQ(s.employees(kAllEmployees, {}).size(), 4);
}

TEST_P(StaffTest, PositionsRefuseBuiltInNamesAndRenamesMoveEmployees) {
    Staff s(db());
    ASSERT_FALSE(s.addPosition(QStringLiteral("厨师")).refused());
    // Putting every employee in 厨师 makes it a position in use, which deletePosition refuses.
    db().exec(QStringLiteral("UPDATE ygb SET 职务 = '厨师'"));
    struct Case { Refusal r; const char* message; };
    // The refusals are taken in this order; 大堂经理 is refused as a new name because it is a built-in
    // position, as 领班 is.
    const Case cases[] = {
        {s.addPosition(QStringLiteral("领班")), "系统职务已经存在！"},
        {s.addPosition(QStringLiteral(" 厨师 ")), "此职务名称已经存在！"},
        {s.addPosition(QStringLiteral("")), "职务名称不能为空！"},
        {s.renamePosition(QStringLiteral("服务员"), QStringLiteral("跑堂")), "系统职务名称，禁止修改！  "},
        {s.renamePosition(QStringLiteral("厨师"), QStringLiteral("大堂经理")), "系统职务已经存在！"},
        {s.deletePosition(QStringLiteral("领班")), "系统职务名称，禁止删除！  "},
        {s.deletePosition(QStringLiteral("厨师")), "  此职务名称正在使用，暂时不能删除！   "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.r.message(), QString::fromUtf8(c.message));
    ASSERT_FALSE(s.renamePosition(QStringLiteral("厨师"), QStringLiteral("主厨")).refused());
    // The rename moved all three employees from 厨师 to 主厨.
    EXPECT_EQ(s.employees(QStringLiteral("主厨"), {}).size(), 3);
    // The built-in positions come first, then the added one under its new name.
    EXPECT_EQ(s.positions(), (QStringList{QStringLiteral("服务员"), QStringLiteral("领班"), QStringLiteral("大堂经理"), QStringLiteral("主厨")}));
}

// Summary against a hand-computed fixture: the range includes both ends, one row per
// employee in order of first appearance, the name of the first record.
TEST_P(StaffTest, CommissionSummaryAndDetail) {
    // Only rows dated 2026-03-01 through 2026-03-31 count, and both ends are included.
    commission("002", "李四", "2026-02-28", 100);    // before the range
    commission("003", "王五", "2026-03-01", 250);
    commission("001", "张三", "2026-03-01", 100);
    commission("003", "王五(旧)", "2026-03-15", 50);
    commission("001", "张三", "2026-03-31", 75);
    commission("002", "李四", "2026-04-01", 999);    // after
    Staff s(db());
    const CommissionQuery march{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"), {}};
    const QList<CommissionTotal> sum = s.commissionSummary(march);
    // 003 comes first because its row was written before 001's; its name comes from the first
    // record, not 王五(旧), and 250 + 50 fen give 3 yuan.
    ASSERT_EQ(sum.size(), 2);
    EXPECT_EQ(sum[0].employeeNo, QStringLiteral("003"));
    EXPECT_EQ(sum[0].employeeName, QStringLiteral("王五"));
    EXPECT_EQ(sum[0].total, Money::fromYuan(3));
    EXPECT_EQ(sum[1].employeeNo, QStringLiteral("001"));
    // 001 gets 100 + 75 = 175 fen, which is raw 17500.
    EXPECT_EQ(sum[1].total, Money::fromRaw(17500));
    const QList<QStringList> rows = detail(march);
    ASSERT_EQ(rows.size(), 4);
    // The detail joins date and time in one column and shows the amount with two decimals.
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("003"), QStringLiteral("王五"), QStringLiteral("B1"), QStringLiteral("2026-03-01 12:00:00"),
                                    QStringLiteral("鱼"), QStringLiteral("1"), QStringLiteral("2.50")}));
    // The last row is 001's row of 03-31, worth 75 fen.
    EXPECT_EQ(rows[3][6], QStringLiteral("0.75"));

    const CommissionQuery one{QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), QStringLiteral("002")};
    // For 002 over the whole year, 100 + 999 = 1099 fen gives raw 109900, taken from two detail
    // rows.
    EXPECT_EQ(s.commissionSummary(one).first().total, Money::fromRaw(109900));
    EXPECT_EQ(detail(one).size(), 2);
    // A range with no rows gives no summary line at all.
    EXPECT_TRUE(s.commissionSummary({QStringLiteral("2027-01-01"), QStringLiteral("2027-12-31"), {}}).isEmpty());
}

// Runs every TEST_P above once per engine.
KW_BOTH_ENGINES(StaffTest);

} // namespace
