// Reservations on both engines: the form's checks, numbering, the table states they imply
// (two reservations on one table, a move between tables, a seated one edited), the search
// and what seating hands to the open-bill screen.
#include "support/store_fixture.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <thread>

#include "data/table_lock.h"
#include "service/reservations.h"
#include "service/returns.h"
#include "support/lease_support.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

class ReservationsTest : public kwtest::StoreTest {
public:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(u("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0), ('包间', ?)"), {Money::fromYuan(500).toDb()});
        db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 座位数) VALUES ('A1', '大厅', '可用', '房台免费', 4), "
                    "('A2', '大厅', '占用', '房台免费', 4), ('V1', '包间', '可用', '房台免费', 10), ('V2', '包间', '停用', '房台免费', 10)"));
    }
    ReservationInput input(const char* table, const char* guest = "王先生") {
        return {QString::fromUtf8(table).startsWith(u'V') ? u("包间") : u("大厅"), u(table), u(guest), u("2026-05-02"), u("18:00"),
                Money::fromYuan(100), u("13800001111"), {}};
    }
    QString state(const char* table) {
        return db().scalar(u("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = ?"), {u(table)}).toString();
    }
};
KW_BOTH_ENGINES(ReservationsTest);

TEST_P(ReservationsTest, ChecksNumbersAndTableStates) {
    struct Check { ReservationInput in; const char* message; };
    const Check checks[] = {
        {{u("大厅"), u("A1"), u(" "), {}, {}, {}, {}, {}}, "请输入客人姓名！"},
        {{QString(), u("A1"), u("王先生"), {}, {}, {}, {}, {}}, "请选择餐台区域！"},
        {{u("大厅"), QString(), u("王先生"), {}, {}, {}, {}, {}}, "请选择预订餐台！"},
    };
    for (const Check& c : checks) EXPECT_EQ(AddReservation(db(), c.in).message(), u(c.message));
    EXPECT_EQ(db().scalar(u("SELECT COUNT(*) FROM ydxx")).toInt(), 0);

    // Two on A1: the table is reserved until the last one goes.
    const Result<qint64> first = AddReservation(db(), input("A1"));
    ASSERT_FALSE(first.refused());
    EXPECT_EQ(*first, 1);
    const Result<qint64> second = AddReservation(db(), input("A1", "李女士"));
    EXPECT_EQ(*second, 2);
    EXPECT_EQ(state("A1"), u("预订"));
    ASSERT_FALSE(DeleteReservation(db(), 1).refused());
    EXPECT_EQ(state("A1"), u("预订"));
    EXPECT_EQ(*AddReservation(db(), input("V1")), 3);   // numbers are not reused
    ASSERT_FALSE(DeleteReservation(db(), 2).refused());
    EXPECT_EQ(state("A1"), u("可用"));

    // Moved from V1 to A1: V1 free again, A1 reserved.
    ASSERT_FALSE(UpdateReservation(db(), 3, input("A1")).refused());
    EXPECT_EQ(state("V1"), u("可用"));
    EXPECT_EQ(state("A1"), u("预订"));

    // An occupied table stays occupied; once freed, the reservation reserves it.
    ASSERT_FALSE(AddReservation(db(), input("A2")).refused());
    EXPECT_EQ(state("A2"), u("占用"));
    db().exec(u("UPDATE ctb SET 餐台状态 = '可用' WHERE 餐台编号 = 'A2'"));
    EXPECT_EQ(ApplyFreedTableState(db(), u("A2")), u("预订"));
    EXPECT_EQ(state("A2"), u("预订"));

    // A seated reservation is history: editing it moves no table state.
    db().exec(u("UPDATE ydxx SET 状态 = '已开单' WHERE 预订ID = 3"));
    ASSERT_FALSE(UpdateReservation(db(), 3, input("V1")).refused());
    EXPECT_EQ(state("A1"), u("预订"));
    EXPECT_EQ(state("V1"), u("可用"));
    EXPECT_EQ(UpdateReservation(db(), 99, input("V1")).message(), u("此预订信息已经不存在，请刷新后重试。"));

    // 12.5 is kept to the fen.
    ReservationInput deposit = input("V1", "赵");
    deposit.deposit = Money::fromYuan(12) + Money::fromDb(5000);
    const qint64 id = *AddReservation(db(), deposit);
    EXPECT_EQ(Reservations(db(), u("未开单"), u("赵")).first().deposit.toString(), u("12.50"));
    EXPECT_EQ(id, 5);
}

TEST_P(ReservationsTest, SearchAndSeating) {
    ASSERT_FALSE(AddReservation(db(), input("A1", "王先生")).refused());
    ASSERT_FALSE(AddReservation(db(), input("V1", "包先生")).refused());
    ASSERT_FALSE(AddReservation(db(), input("V2", "李女士")).refused());
    auto guests = [&](const char* search) {
        QStringList out;
        for (const rec::Reservation& r : Reservations(db(), u("未开单"), u(search))) out << r.customerName;
        return out;
    };
    EXPECT_EQ(guests(""), (QStringList{u("王先生"), u("包先生"), u("李女士")}));
    EXPECT_EQ(guests("包"), (QStringList{u("包先生"), u("李女士")}));   // the area 包间 matches first
    EXPECT_EQ(guests("A"), QStringList{u("王先生")});                 // then the table
    EXPECT_EQ(guests("王"), QStringList{u("王先生")});                // then the name
    EXPECT_EQ(guests("100%"), QStringList());
    EXPECT_TRUE(Reservations(db(), u("已开单"), {}).isEmpty());
    EXPECT_EQ(OpenReservationsOf(db(), u("V1")).size(), 1);

    // Seating takes the reserved table's own area minimum and carries deposit and number.
    const Result<OpenBillContext> v1 = SeatingContext(db(), OpenReservationsOf(db(), u("V1")).first());
    ASSERT_FALSE(v1.refused());
    EXPECT_EQ(v1->areaMinimum, Money::fromYuan(500));
    EXPECT_EQ(v1->deposit, Money::fromYuan(100));
    EXPECT_EQ(v1->reservationId, 2);
    EXPECT_EQ(SeatingContext(db(), OpenReservationsOf(db(), u("V2")).first()).message(), u("此餐台已经停用。"));
    db().exec(u("UPDATE ctb SET 餐台状态 = '占用' WHERE 餐台编号 = 'A1'"));
    EXPECT_EQ(SeatingContext(db(), OpenReservationsOf(db(), u("A1")).first()).message(), u("此餐台正在消费，请稍候。"));
    db().exec(u("DELETE FROM ctb WHERE 餐台编号 = 'A1'"));
    EXPECT_EQ(SeatingContext(db(), OpenReservationsOf(db(), u("A1")).first()).message(), u("此餐台已经不存在"));
    EXPECT_EQ(ReservableTables(db(), u("包间")), QStringList{u("V1")});
}

// Deleting a reservation takes the table before the reservation, as seating does (the table,
// then its reservation): while another workstation holds the table, the delete holds nothing.
// On PostgreSQL the reservation row is then free for anyone; taken the other way round, the
// two steps could each hold what the other waits for.
TEST_P(ReservationsTest, DeletingTakesTheTableBeforeTheReservation) {
    if (GetParam() != kwtest::EngineParam::PostgreSQL) GTEST_SKIP() << "SQLite runs one writer at a time";
    const qint64 id = *AddReservation(db(), input("A1"));
    Stores holder = openAgain();
    Transaction held(*holder.main);
    holder.main->query(u("SELECT 1 FROM ctb WHERE 餐台编号 = 'A1' FOR UPDATE"));   // seating's first step
    std::atomic<bool> done{false};
    Refusal deleted;
    std::thread other([&] {
        Stores s = openAgain();
        deleted = DeleteReservation(*s.main, id);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load());   // waits for the table
    EXPECT_NO_THROW(db().query(u("SELECT 1 FROM ydxx WHERE 预订ID = ? FOR UPDATE NOWAIT"), {id}));
    held.commit();
    other.join();
    EXPECT_FALSE(deleted.refused());
    EXPECT_EQ(state("A1"), u("可用"));
}

// Seating a reservation against deleting it, from two workstations, round after round: both
// go through (a seated reservation may still be deleted) and the table ends occupied with no
// open reservation left for it.
TEST_P(ReservationsTest, SeatingAgainstDeletingBothGoThrough) {
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        db().exec(u("UPDATE ctb SET 餐台状态 = '可用', 宾客人数 = 0, 预订押金 = 0 WHERE 餐台编号 = 'A1'"));
        const qint64 id = *AddReservation(db(), input("A1"));
        const rec::Reservation r = OpenReservationsOf(db(), u("A1")).first();
        std::barrier start(2);
        QString answers[2];
        std::thread threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                Stores s = openAgain();
                s.lock->setLockOwner(QStringLiteral("station-%1").arg(i));
                start.arrive_and_wait();
                try {
                    if (i == 0) {
                        const LeasePtr lease = kwtest::leaseOf(s, {u("A1")});
                        const Result<OpenBillContext> ctx = SeatingContext(*s.main, r);
                        const Refusal opened = ctx.refused() || !lease ? Refusal::because(u("no context"))
                                                                        : OpenBill(*s.main, *lease, *ctx, {u("2"), u("E1"), u("小李"), {}});
                        answers[i] = opened.refused() ? opened.message() : u("ok");
                    } else {
                        const Refusal gone = DeleteReservation(*s.main, id);
                        answers[i] = gone.refused() ? gone.message() : u("ok");
                    }
                } catch (const DbError& e) {
                    answers[i] = u("error: ") + e.message();
                }
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(answers[0], u("ok"));
        EXPECT_EQ(answers[1], u("ok"));
        EXPECT_EQ(state("A1"), u("占用"));
        EXPECT_EQ(db().scalar(u("SELECT COUNT(*) FROM ydxx")).toInt(), 0);
        EXPECT_EQ(db().scalar(u("SELECT COUNT(*) FROM ctb WHERE 操作锁定 = TRUE")).toInt(), 0);
    }
}
