// Requests no screen offers but another front end could send: the logic refuses each with a
// clear message and leaves the store exactly as it was, on both engines.
#include "support/store_fixture.h"

#include <functional>
#include "data/database.h"
#include "data/table_lock.h"
#include "service/bill_moves.h"
#include "service/open_bill.h"
#include "service/reservations.h"
#include "support/lease_support.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

class LogicRefusals : public kwtest::StoreTest {
public:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(u("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0)"));
        db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 开台时间, 服务员) VALUES "
                    "('A1', '大厅', '占用', '2026-05-02 18:00:00', '小李'), ('A2', '大厅', '占用', '2026-05-02 18:05:00', '小李'), "
                    "('B1', '大厅', '可用', '', '')"));
        ASSERT_FALSE(AddReservation(db(), reservation("B1")).refused());
    }
    static ReservationInput reservation(const char* table, const QString& guest = u("王先生")) {
        return {u("大厅"), u(table), guest, u("2026-05-02"), u("18:00"), Money::fromYuan(100), u("13800001111"), {}};
    }
    // Every row of the tables these requests could touch, in a fixed order.
    QString snapshot() {
        QStringList out;
        for (const char* t : {"ctb", "ydxx", "btzt", "btxx"}) {
            for (const Row r : db().query(u("SELECT * FROM %1 ORDER BY 1, 2").arg(u(t)))) {
                QStringList cells;
                for (const QString& column : r.columns()) cells << r.text(column);
                out << u(t) + u(": ") + cells.join(QLatin1Char('|'));
            }
        }
        return out.join(QLatin1Char('\n'));
    }
};
KW_BOTH_ENGINES(LogicRefusals);

TEST_P(LogicRefusals, EachIsRefusedWithTheStoreUnchanged) {
    const QString nul = u("王") + QChar(u'\0') + u("先生");
    const LeasePtr lease = kwtest::leaseOf(stores, {u("A1"), u("B1")});
    ASSERT_TRUE(lease);
    struct Case {
        const char* name;
        std::function<QString()> request;
        QString message;
    };
    const auto refusal = [](const Refusal& r) { return r.refused() ? r.message() : u("done"); };
    const Case cases[] = {
        {"merging a table into its own bill", [&] { return refusal(MergeBills(db(), *lease, u("A1"), {u("A1")})); },
         u("主台不能合并到自己的账单中！")},
        {"merging it together with another table", [&] { return refusal(MergeBills(db(), *lease, u("A1"), {u("A2"), u("A1")})); },
         u("主台不能合并到自己的账单中！")},
        {"a reservation for a table that does not exist",
         [&] { return refusal(AddReservation(db(), reservation("Z9")).refusal()); }, u("此餐台已经不存在")},
        {"a reservation moved to a table that does not exist",
         [&] { return refusal(UpdateReservation(db(), 1, reservation("Z9"))); }, u("此餐台已经不存在")},
        {"a NUL character in a guest's name", [&] { return refusal(AddReservation(db(), reservation("B1", nul)).refusal()); },
         QString::fromUtf16(kNulCharacterMessage)},
        {"a NUL character in a bill's remark",
         [&] { return refusal(OpenBill(db(), *lease, OpenBillContext{u("B1")}, {u("2"), u("E1"), u("小李"), nul})); },
         QString::fromUtf16(kNulCharacterMessage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        QString answer;
        try {
            answer = c.request();
        } catch (const DbError& e) {
            answer = e.message();
        }
        EXPECT_EQ(answer, c.message);
        EXPECT_EQ(snapshot(), before);
    }
}
