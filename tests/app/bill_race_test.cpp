// Two workstations race the commands that change merged bills and free tables, round after
// round, on both engines. Each takes its lease through the command dispatcher, as the board
// does, then runs its screen's logic. After every round the store must hold together: the
// merge records in step with the tables (a free table belongs to no merged bill), every
// table's state in step with its reservations, no lock left behind.
#include "support/store_fixture.h"

#include <QRandomGenerator>
#include <barrier>
#include <chrono>
#include <latch>
#include <functional>
#include <thread>
#include "app/commands.h"
#include "data/settings.h"
#include "data/table_lock.h"
#include "service/bill_moves.h"
#include "service/checkout.h"
#include "service/open_bill.h"
#include "service/order_entry.h"
#include "service/reservations.h"
#include "service/returns.h"

using namespace kw;

namespace {

constexpr int kRounds = 16;
const QString kOk = QStringLiteral("ok");
QString u(const char* s) { return QString::fromUtf8(s); }

// One workstation inside its own thread: Qt SQL connections belong to the thread that opens them.
struct Station {
    Stores stores;
    SessionState session;
    Database& db() { return *stores.main; }
    CommandDispatcher dispatcher() { return CommandDispatcher(*stores.main, *stores.lock, session); }

    static QString answer(const Refusal& r) { return r.refused() ? r.message() : kOk; }
    QString cancel(const QString& table) {
        const CommandOutcome o = dispatcher().table(TableCommand::MenuCancelBill, table);
        if (!o.opens()) return o.message;
        return answer(CancelBill(db(), *o.lease, table));
    }
    QString checkout(const QString& table) {
        const CommandOutcome o = dispatcher().table(TableCommand::Checkout, table);
        if (!o.opens()) return o.message;
        Checkout c = Checkout::forTable(db(), session, table);   // loaded under the lease, as the screen does
        c.setPayment(QStringLiteral("100000"));
        for (;;) {
            Result<Checkout::SaveResult> r = c.settle(db(), o.lease.get());
            if (r.refused()) return r.message();
            if (*r == Checkout::SaveResult::Saved) return kOk;
        }
    }
    // The checkout screen opened and closed again: its lease must hold every table of the bill
    // it loads, or the command refuses.
    QString checkoutLease(const QString& table) {
        const CommandOutcome o = dispatcher().table(TableCommand::Checkout, table);
        if (!o.opens()) return o.message;
        const QStringList tables = Checkout::forTable(db(), session, table).tables;
        if (const Refusal r = o.lease->require(tables); r.refused())
            return QStringLiteral("lease of ") + o.lease->tables().join(u',') + QStringLiteral(" for ") + tables.join(u',');
        return kOk;
    }
    QString merge(const QString& mainTable, const QStringList& tables) {
        const CommandOutcome o = dispatcher().table(TableCommand::MergeBills, mainTable);
        if (!o.opens()) return o.message;
        return answer(MergeBills(db(), *o.lease, mainTable, tables));
    }
    QString split(const QString& table) { return answer(SplitBills(db(), *stores.lock, {table})); }
    QString changeTable(const QString& from, const QString& to) {
        const CommandOutcome o = dispatcher().table(TableCommand::ChangeTable, from);
        if (!o.opens()) return o.message;
        return answer(ChangeTable(db(), *o.lease, from, to));
    }
    QString reserve(const QString& table) {
        const Result<qint64> r = AddReservation(db(), {u("大厅"), table, u("王先生"), u("2026-05-02"), u("19:30:00"), {}, {}, {}});
        return r.refused() ? r.message() : kOk;
    }
    QString moveReservation(const QString& from, const QString& to) {
        const QList<rec::Reservation> open = OpenReservationsOf(db(), from);
        if (open.isEmpty()) return u("none");
        return answer(UpdateReservation(db(), open.first().reservationId,
                                        {u("大厅"), to, u("王先生"), u("2026-05-02"), u("19:30:00"), {}, {}, {}}));
    }
    QString unreserve(const QString& table) {
        const QList<rec::Reservation> open = OpenReservationsOf(db(), table);
        if (open.isEmpty()) return u("none");
        return answer(DeleteReservation(db(), open.first().reservationId));
    }
};

} // namespace

class BillRace : public kwtest::StoreTest {
public:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(u("INSERT INTO spb (商品编号, 商品名称, 商品类别, 成本单价, 销售单价, 是否计算, 打折比例) VALUES "
                    "('1', '宫保鸡丁', '热菜', ?, ?, '否', 1)"),
                  {Money::fromYuan(12).toDb(), Money::fromYuan(38).toDb()});
        db().exec(u("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0)"));
        for (const char* t : {"T1", "T2", "T3", "T4", "T5"})
            db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态) VALUES (?, '大厅', '可用')"), {u(t)});
        m_session.operatorName = u("收银");
        m_session.warehouseName = u("总仓库");
        for (const QString& r : rightColumns()) m_session.rights.insert(r, QStringLiteral("T"));
    }

    // Every table free, unmerged and without reservations; then the given tables opened
    // (through the logic) and given a dish where asked.
    void reset(const QStringList& open, const QStringList& withLines = {}) {
        for (const char* sql : {"DELETE FROM xfb", "DELETE FROM btzt", "DELETE FROM btxx", "DELETE FROM ydxx"}) db().exec(u(sql));
        db().exec(u("UPDATE ctb SET 餐台状态 = '可用', 合并状态 = ?, 主台 = ?, 主台编号 = '', 消费金额 = 0"), {false, false});
        for (const QString& t : open) openTable(t, withLines.contains(t));
    }
    void openTable(const QString& t, bool withLine) {
        auto lease = TableLease::acquire(db(), lockDb(), {t});
        ASSERT_FALSE(lease.refused());
        ASSERT_FALSE(OpenBill(db(), **lease, OpenBillContext{t}, {u("2"), u("E1"), u("小李"), {}}).refused());
        if (!withLine) return;
        OrderEntry e(db(), session(), t, u("小李"), *lease);
        ASSERT_FALSE(e.add(e.products().first(), 1).refused());
        e.finish();
    }
    // Screens and entries keep a reference to the session: one that outlives them.
    const SessionState& session() const { return m_session; }
    void mergeInto(const QString& mainTable, const QStringList& tables) {
        Station s{stores, session()};
        ASSERT_EQ(s.merge(mainTable, tables), kOk);
    }

    // Runs a and b at once on two workstations (b after up to `jitterUs` microseconds, so it
    // meets a at every point of a's transaction over the rounds); returns their answers.
    std::pair<QString, QString> race(const std::function<QString(Station&)>& a, const std::function<QString(Station&)>& b,
                                     int jitterUs = 0) {
        std::barrier start(2);
        QString answers[2];
        const std::function<QString(Station&)>* work[2] = {&a, &b};
        const int delay = jitterUs ? int(QRandomGenerator::global()->bounded(jitterUs)) : 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                Station s{openAgain(), session()};
                s.stores.lock->setLockOwner(QStringLiteral("station-%1").arg(i));
                start.arrive_and_wait();
                if (i == 1 && delay) std::this_thread::sleep_for(std::chrono::microseconds(delay));
                try {
                    answers[i] = (*work[i])(s);
                } catch (const DbError& e) {
                    answers[i] = QStringLiteral("error: ") + e.message();
                }
            });
        }
        for (auto& t : threads) t.join();
        return {answers[0], answers[1]};
    }

    // Runs f0 and f1 at once on two workstations of their own.
    void together(const std::function<void(Station&)>& f0, const std::function<void(Station&)>& f1) {
        const std::function<void(Station&)>* work[2] = {&f0, &f1};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                Station s{openAgain(), session()};
                s.stores.lock->setLockOwner(QStringLiteral("station-%1").arg(i));
                try {
                    (*work[i])(s);
                } catch (const DbError& e) {
                    ADD_FAILURE() << "station " << i << ": " << e.message().toStdString();
                }
            });
        for (auto& t : threads) t.join();
    }

    int count(const char* sql, const QVariantList& args = {}) { return db().scalar(u(sql), args).toInt(); }
    // The store-level check after every round.
    void expectConsistent() {
        // A table that is not occupied belongs to no merged bill.
        EXPECT_EQ(count("SELECT COUNT(*) FROM ctb WHERE 餐台状态 <> '占用' AND (合并状态 = ? OR 主台 = ? OR 主台编号 <> '')", {true, true}), 0);
        // Each member record names an occupied member merged into an occupied main table that
        // has its btzt row, and each merged table has its record.
        EXPECT_EQ(count("SELECT COUNT(*) FROM btxx WHERE NOT EXISTS (SELECT 1 FROM ctb c WHERE c.餐台编号 = btxx.子台 "
                        "AND c.餐台状态 = '占用' AND c.合并状态 = ? AND c.主台 <> ? AND c.主台编号 = btxx.主台) "
                        "OR NOT EXISTS (SELECT 1 FROM ctb m WHERE m.餐台编号 = btxx.主台 AND m.餐台状态 = '占用' AND m.主台 = ?) "
                        "OR NOT EXISTS (SELECT 1 FROM btzt WHERE btzt.主台 = btxx.主台)", {true, true, true}),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM btzt WHERE NOT EXISTS (SELECT 1 FROM btxx WHERE btxx.主台 = btzt.主台)"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ctb WHERE 合并状态 = ? AND 主台 = ? AND NOT EXISTS "
                        "(SELECT 1 FROM btxx WHERE btxx.子台 = ctb.餐台编号 AND btxx.主台 = ctb.主台编号)", {true, false}),
                  0);
        // A reserved table has an open reservation; a free one has none.
        EXPECT_EQ(count("SELECT COUNT(*) FROM ctb WHERE 餐台状态 = '预订' AND NOT EXISTS "
                        "(SELECT 1 FROM ydxx WHERE 预订餐台 = ctb.餐台编号 AND 状态 = '未开单')"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ctb WHERE 餐台状态 = '可用' AND EXISTS "
                        "(SELECT 1 FROM ydxx WHERE 预订餐台 = ctb.餐台编号 AND 状态 = '未开单')"),
                  0);
        // Lines only on occupied tables; no lock left.
        EXPECT_EQ(count("SELECT COUNT(*) FROM xfb WHERE 餐台编号 NOT IN (SELECT 餐台编号 FROM ctb WHERE 餐台状态 = '占用')"), 0);
        EXPECT_EQ(db().scalar(u("SELECT COUNT(*) FROM ctb WHERE 操作锁定 = ?"), {true}).toInt(), 0);
        EXPECT_EQ(lockDb().scalar(u("SELECT COUNT(*) FROM czs")).toInt(), 0);
    }
    static bool error(const QString& a) { return a.startsWith(u("error")); }
    SessionState m_session;
};
KW_BOTH_ENGINES(BillRace);

// A member table without lines cancelled while its merged bill is settled or grows: the
// table leaves the bill, and the next guests there are never settled on it.
TEST_P(BillRace, CancellingAMergedTableTakesItOutOfTheBill) {
    struct Case {
        const char* name;
        std::function<QString(Station&)> other;
    };
    const Case cases[] = {
        {"cancel T2 vs checkout of T1", [](Station& s) { return s.checkout(u("T1")); }},
        {"cancel T2 vs merging T3 into T1", [](Station& s) { return s.merge(u("T1"), {u("T3")}); }},
        {"cancel T2 vs splitting T2 off", [](Station& s) { return s.split(u("T2")); }},
    };
    for (const Case& c : cases) {
        int cancelled = 0;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            reset({u("T1"), u("T2"), u("T3")}, {u("T1")});
            mergeInto(u("T1"), {u("T2")});
            // Both may find the other's lock taken; neither may fail.
            const auto [cancel, other] = race([](Station& s) { return s.cancel(u("T2")); }, c.other, 3000);
            EXPECT_FALSE(error(cancel) || error(other)) << cancel.toStdString() << " | " << other.toStdString();
            expectConsistent();
            if (cancel != kOk) continue;
            ++cancelled;
            // The next guests at T2 have a bill of their own.
            openTable(u("T2"), true);
            EXPECT_EQ(BillTables(db(), u("T2")), QStringList{u("T2")});
            EXPECT_FALSE(BillTables(db(), u("T1")).contains(u("T2")));
            expectConsistent();
        }
        EXPECT_GT(cancelled, 0) << c.name;
    }
}

// A table freed (checkout, cancellation, table change) while a reservation for it is added
// or deleted: it ends "预订" exactly when a reservation still waits for it.
TEST_P(BillRace, FreeingATableMeetsItsReservations) {
    struct Case {
        const char* name;
        bool reserved;                              // a reservation waits before the round
        std::function<QString(Station&)> free, reservation;
    };
    const auto checkout = [](Station& s) { return s.checkout(u("T1")); };
    const auto cancel = [](Station& s) { return s.cancel(u("T2")); };
    const auto change = [](Station& s) { return s.changeTable(u("T1"), u("T5")); };
    const Case cases[] = {
        {"checkout T1 vs reserving T1", false, checkout, [](Station& s) { return s.reserve(u("T1")); }},
        {"checkout T1 vs deleting T1's reservation", true, checkout, [](Station& s) { return s.unreserve(u("T1")); }},
        {"cancel T2 vs reserving T2", false, cancel, [](Station& s) { return s.reserve(u("T2")); }},
        {"cancel T2 vs deleting T2's reservation", true, cancel, [](Station& s) { return s.unreserve(u("T2")); }},
        {"checkout T1 vs moving T1's reservation to T5", true, checkout,
         [](Station& s) { return s.moveReservation(u("T1"), u("T5")); }},
        {"T1 changed to T5 vs reserving T1", false, change, [](Station& s) { return s.reserve(u("T1")); }},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds * 3 / 2; ++round) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            reset({u("T1"), u("T2")}, {u("T1")});
            if (c.reserved) {
                Station s{stores, session()};
                ASSERT_EQ(s.reserve(u("T1")), kOk);
                ASSERT_EQ(s.reserve(u("T2")), kOk);
            }
            const auto [freed, reservation] = race(c.free, c.reservation, 8000);
            EXPECT_EQ(freed, kOk);
            EXPECT_EQ(reservation, kOk);
            expectConsistent();
        }
    }
}

// A merge or split committed after a command read the bill's tables and before it held their
// locks: one workstation changes the merge inside a transaction it keeps open a moment, the
// other reads the old tables meanwhile and waits for the store to take its locks. Read again
// under the lease, the command holds the tables the bill now has, or refuses.
TEST_P(BillRace, ALeaseReadsTheBillAgainOnceHeld) {
    const QString busy = QString::fromUtf16(kTableBusyMessage);
    {
        SCOPED_TRACE("checkout of T2 while T2 is merged into T4");
        reset({u("T1"), u("T2"), u("T4")});
        std::latch changed(1);
        QString checkout;
        together(
            [&](Station& s) {
                Transaction outer(s.db());
                EXPECT_EQ(s.merge(u("T4"), {u("T2")}), kOk);
                changed.count_down();
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                outer.commit();
            },
            [&](Station& s) {
                changed.wait();
                checkout = s.checkoutLease(u("T2"));
            });
        EXPECT_EQ(checkout, kOk);
        expectConsistent();
    }
    {
        SCOPED_TRACE("split of T2 while it moves from T1's bill to T4's, whose table is then busy");
        reset({u("T1"), u("T2"), u("T4")});
        mergeInto(u("T1"), {u("T2")});
        std::latch moved(1), split(1);
        QString answer;
        together(
            [&](Station& s) {
                CommandOutcome orderAtT4;
                {
                    Transaction outer(s.db());
                    EXPECT_EQ(s.split(u("T2")), kOk);
                    EXPECT_EQ(s.merge(u("T4"), {u("T2")}), kOk);
                    orderAtT4 = s.dispatcher().table(TableCommand::AddConsumption, u("T4"));   // holds T4
                    EXPECT_TRUE(orderAtT4.lease);
                    moved.count_down();
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    outer.commit();
                }
                split.wait();
            },
            [&](Station& s) {
                moved.wait();
                answer = s.split(u("T2"));
                split.count_down();
            });
        EXPECT_EQ(answer, busy);
        EXPECT_EQ(BillTables(db(), u("T2")), (QStringList{u("T4"), u("T2")}));
        expectConsistent();
    }
}

// Merges and splits of T2 churn while another workstation opens checkout on T2 and on the
// main tables: the checkout's lease always holds every table of the bill it loads (or the
// command refuses), and the split leases what the merge records say when it runs.
TEST_P(BillRace, MergedCheckoutLeasesTheBillItLoads) {
    reset({u("T1"), u("T2"), u("T4")});
    const int kTurns = 100;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto [checkouts, churn] = race(
            [&](Station& s) {
                int opened = 0;
                for (int i = 0; i < kTurns; ++i) {
                    const QString a = s.checkoutLease(i % 3 == 0 ? u("T2") : i % 3 == 1 ? u("T1") : u("T4"));
                    if (a == kOk) ++opened;
                    else if (a != QString::fromUtf16(kTableBusyMessage) && !a.startsWith(u("合并账单包含的")))
                        return a;
                }
                return opened ? kOk : u("never opened");
            },
            [&](Station& s) {
                for (int i = 0; i < kTurns; ++i) {
                    const bool merged = BillTables(s.db(), u("T2")).size() > 1;
                    const QString a = merged ? s.split(u("T2")) : s.merge(i % 2 ? u("T1") : u("T4"), {u("T2")});
                    if (error(a)) return a;
                }
                return kOk;
            });
        EXPECT_EQ(checkouts, kOk);
        EXPECT_EQ(churn, kOk);
        expectConsistent();
    }
}
