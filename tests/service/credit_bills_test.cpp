// The credit-bill list on both engines: the settlement-date range, a member number against a
// guest name, and bills paid meanwhile dropping out.
#include "support/store_fixture.h"

#include "service/credit_bills.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

class CreditBillList : public kwtest::StoreTest {
public:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        struct B { const char *no, *member, *guest, *date, *kind, *state; int due; };
        const B bills[] = {
            {"JZ1", "M001", "王先生", "2026-05-02", "挂账", "未结账单", 100},
            {"JZ2", "", "张三", "2026-05-03", "挂账", "未结账单", 45},
            {"JZ3", "M001", "王先生", "2026-05-02", "现金", "已结账单", 80},   // a credit bill paid since
            {"JZ4", "M001", "王先生", "2026-04-01", "挂账", "未结账单", 60},   // before the range
            {"JZ5", "M002", "张三", "2026-05-04", "挂账", "未结账单", 30},
        };
        for (const B& b : bills)
            db().exec(u("INSERT INTO zdb (结账单号, 会员编号, 宾客姓名, 结算日期, 结账方式, 结账状态, 应收金额) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {u(b.no), u(b.member), u(b.guest), u(b.date), u(b.kind), u(b.state), Money::fromYuan(b.due).toDb()});
    }
    QStringList numbers(const char* search) {
        QStringList out;
        for (const rec::Bill& b : CreditBills(db(), QDate(2026, 5, 1), QDate(2026, 5, 31), u(search))) out << b.billNo;
        return out;
    }
};
KW_BOTH_ENGINES(CreditBillList);

TEST_P(CreditBillList, RangeMemberOrGuest) {
    EXPECT_EQ(numbers(""), (QStringList{u("JZ1"), u("JZ2"), u("JZ5")}));
    EXPECT_EQ(numbers("M001"), QStringList{u("JZ1")});          // JZ3 is paid, JZ4 outside the range
    EXPECT_EQ(numbers("张三"), (QStringList{u("JZ2"), u("JZ5")}));
    EXPECT_EQ(numbers("M009"), QStringList());
    EXPECT_EQ(DueTotal(CreditBills(db(), QDate(2026, 5, 1), QDate(2026, 5, 31), {})), Money::fromYuan(175));
    // One day only: both ends of the range count.
    EXPECT_EQ(CreditBills(db(), QDate(2026, 5, 3), QDate(2026, 5, 3), {}).size(), 1);
}
