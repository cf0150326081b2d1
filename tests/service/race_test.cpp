// Two workstations, each with its own connections, run two bill commands on one table at the
// same moment, round after round, on both engines. Each command does what its screen does:
// takes the table's lease, then changes the bill. Conflicting commands have exactly one
// winner; whatever the order, the store adds up afterwards.
#include "support/store_fixture.h"

#include <barrier>
#include <functional>
#include <thread>
#include "data/settings.h"
#include "data/table_lock.h"
#include "service/bill_moves.h"
#include "service/checkout.h"
#include "service/open_bill.h"
#include "service/order_entry.h"
#include "service/returns.h"

using namespace kw;

namespace {

constexpr int kRounds = 12;
const QString kOk = QStringLiteral("ok");
const QString kBusy = QString::fromUtf16(kTableBusyMessage);

// One workstation inside its own thread: Qt SQL connections belong to the thread that opens them.
struct Station {
    Stores stores;
    SessionState session;
    Database& db() { return *stores.main; }

    // The command as the dispatcher and its screen run it: lease first, then the change.
    QString underLease(const QStringList& tables, const std::function<Refusal(const LeasePtr&)>& change) {
        auto lease = TableLease::acquire(*stores.main, *stores.lock, tables);
        if (lease.refused()) return lease.message();
        const Refusal r = change(*lease);
        return r.refused() ? r.message() : kOk;
    }
    QString returnLine(const LineKey& key, double qty) {
        return underLease({key.table}, [&](const LeasePtr& l) {
            return ConfirmReturn(db(), *l, session, key, qty, QStringLiteral("退"));
        });
    }
    QString gift(const LineKey& key) {
        return underLease({key.table}, [&](const LeasePtr& l) { return GiftLine(db(), *l, key); });
    }
    QString order(const QString& table, const QString& product, double qty) {
        return underLease({table}, [&](const LeasePtr& l) {
            OrderEntry e(db(), session, table, QStringLiteral("小李"), l);
            for (const ProductChoice& p : e.products())
                if (p.number == product) {
                    const Result<ConsumptionLine> r = e.add(p, qty);
                    e.finish();
                    return r.refusal();
                }
            return Refusal::because(QStringLiteral("no product"));
        });
    }
    QString open(const QString& table, const QString& waiter) {
        return underLease({table}, [&](const LeasePtr& l) {
            return OpenBill(db(), *l, OpenBillContext{table}, {QStringLiteral("2"), QStringLiteral("E1"), waiter, {}});
        });
    }
    QString cancel(const QString& table) {
        return underLease({table}, [&](const LeasePtr& l) { return CancelBill(db(), *l, table); });
    }
    QString changeTable(const QString& from, const QString& to) {
        return underLease({from}, [&](const LeasePtr& l) { return ChangeTable(db(), *l, from, to); });
    }
    QString merge(const QString& mainTable, const QStringList& tables) {
        return underLease({mainTable}, [&](const LeasePtr& l) { return MergeBills(db(), *l, mainTable, tables); });
    }
    QString transfer(const LineKey& key, const QString& to) {
        return underLease({key.table}, [&](const LeasePtr& l) { return TransferDish(db(), *l, key, to); });
    }
    QString checkout(const QString& table) {
        const QStringList tables = Checkout::forTable(db(), session, table).tables;
        return underLease(tables, [&](const LeasePtr& l) {
            // Loaded under the lease, as the screen does.
            Checkout c = Checkout::forTable(db(), session, table);
            c.setPayment(QStringLiteral("100000"));
            for (;;) {
                Result<Checkout::SaveResult> r = c.settle(db(), l.get());
                if (r.refused()) return r.refusal();
                if (*r == Checkout::SaveResult::Saved) return Refusal();
            }
        });
    }
};

} // namespace

class Race : public kwtest::StoreTest {
public:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品类别, 成本单价, 销售单价, 是否计算, 打折比例) VALUES "
                                 "('1', '宫保鸡丁', '热菜', ?, ?, '否', 1), ('2', '青岛啤酒', '酒水', ?, ?, '是', 1)"),
                  {Money::fromYuan(12).toDb(), Money::fromYuan(38).toDb(), Money::fromYuan(4).toDb(), Money::fromYuan(10).toDb()});
        db().exec(QStringLiteral("INSERT INTO kcb (商品编号, 商品单价, 库存数量) VALUES ('2', ?, 1000)"), {Money::fromYuan(4).toDb()});
        db().exec(QStringLiteral("INSERT INTO kcbxx (商品编号, 商品单价, 库存数量, 仓库名称) VALUES ('2', ?, 1000, '总仓库')"),
                  {Money::fromYuan(4).toDb()});
    }

    // Lines taken off a table by the test itself: the stock they moved stays accounted for.
    void discardLines(const QString& table) {
        m_discarded += db().scalar(QStringLiteral("SELECT COALESCE(SUM(消费数量), 0) FROM xfb WHERE 餐台编号 = ? AND 商品编号 = '2'"),
                                   {table}).toDouble();
        db().exec(QStringLiteral("DELETE FROM xfb WHERE 餐台编号 = ?"), {table});
    }
    // A table freshly set to the given state, with its lines gone.
    void resetTable(const char* table, const char* state) {
        const QString t = QString::fromUtf8(table);
        discardLines(t);
        db().exec(QStringLiteral("DELETE FROM ctb WHERE 餐台编号 = ?"), {t});
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 开台时间, 开台日期, 开台时刻, 服务员) "
                                 "VALUES (?, '大厅', ?, '2026-05-02 18:00:00', '2026-05-02', '18:00:00', '小李')"),
                  {t, QString::fromUtf8(state)});
    }

    // Runs a and b at once on two workstations; returns their answers.
    std::pair<QString, QString> race(const std::function<QString(Station&)>& a, const std::function<QString(Station&)>& b) {
        std::barrier start(2);
        QString answers[2];
        const std::function<QString(Station&)>* work[2] = {&a, &b};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                Station s;
                s.stores = openAgain();
                s.stores.lock->setLockOwner(QStringLiteral("station-%1").arg(i));
                s.session.operatorName = QStringLiteral("收银%1").arg(i);
                s.session.warehouseName = QStringLiteral("总仓库");
                start.arrive_and_wait();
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

    double scalar(const char* sql) { return db().scalar(QString::fromUtf8(sql)).toDouble(); }
    // Stock moved by every line ever stored (open and settled): return lines carry minus.
    double netSold() {
        return scalar("SELECT COALESCE(SUM(消费数量), 0) FROM xfb WHERE 商品编号 = '2'") +
               scalar("SELECT COALESCE(SUM(消费数量), 0) FROM zdxx WHERE 商品编号 = '2'") + m_discarded;
    }
    double m_discarded = 0;
    void expectStoreAddsUp() {
        EXPECT_DOUBLE_EQ(scalar("SELECT 库存数量 FROM kcb WHERE 商品编号 = '2'"), 1000 - netSold());
        EXPECT_DOUBLE_EQ(scalar("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = '2'"), 1000 - netSold());
        // No line on a table that is not occupied; no line returned more than it holds.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM xfb WHERE 餐台编号 NOT IN (SELECT 餐台编号 FROM ctb WHERE 餐台状态 = '占用')"), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM xfb WHERE 商品状态 <> '退单' AND 退单数量 > 消费数量"), 0);
        // Every return recorded on a line has exactly its negative line, open or settled.
        EXPECT_DOUBLE_EQ(scalar("SELECT COALESCE(SUM(退单数量), 0) FROM xfb") + scalar("SELECT COALESCE(SUM(退单数量), 0) FROM zdxx"),
                         -(scalar("SELECT COALESCE(SUM(消费数量), 0) FROM xfb WHERE 商品状态 = '退单'") +
                           scalar("SELECT COALESCE(SUM(消费数量), 0) FROM zdxx WHERE 商品状态 = '退单'")));
        // A gift carries no amount; a bill is the sum of its lines; no lock is left.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM xfb WHERE 商品状态 = '赠单' AND 消费金额 <> 0") +
                  scalar("SELECT COUNT(*) FROM zdxx WHERE 商品状态 = '赠单' AND 消费金额 <> 0"), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM zdb WHERE 消费金额 <> (SELECT COALESCE(SUM(消费金额), 0) FROM zdxx "
                         "WHERE zdxx.结账单号 = zdb.结账单号)"), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ctb WHERE 操作锁定 = TRUE"), 0);
        EXPECT_EQ(lockDb().scalar(QStringLiteral("SELECT COUNT(*) FROM czs")).toInt(), 0);
    }
    // One occupied table T1 with a line of two beers (line 1).
    LineKey beerOnT1() {
        resetTable("T1", "占用");
        Station s{stores, {}};
        s.session.warehouseName = QStringLiteral("总仓库");
        EXPECT_EQ(s.order(QStringLiteral("T1"), QStringLiteral("2"), 2), kOk);
        const QString id = db().scalar(QStringLiteral("SELECT MAX(点菜ID) FROM xfb WHERE 餐台编号 = 'T1'")).toString();
        return {QStringLiteral("T1"), QStringLiteral("2"), id};
    }
};
KW_BOTH_ENGINES(Race);

TEST_P(Race, ConflictingCommandsHaveExactlyOneWinner) {
    struct Case {
        const char* name;
        std::function<void(Race&)> prepare;
        std::function<QString(Station&)> a, b;
    };
    LineKey beer;
    const Case cases[] = {
        {"return vs return", [&](Race& r) { beer = r.beerOnT1(); },
         [&](Station& s) { return s.returnLine(beer, 2); }, [&](Station& s) { return s.returnLine(beer, 2); }},
        {"open vs open", [](Race& r) { r.resetTable("T2", "可用"); },
         [](Station& s) { return s.open(QStringLiteral("T2"), QStringLiteral("小李")); },
         [](Station& s) { return s.open(QStringLiteral("T2"), QStringLiteral("小王")); }},
        {"cancel vs order", [](Race& r) { r.resetTable("T3", "占用"); },
         [](Station& s) { return s.cancel(QStringLiteral("T3")); },
         [](Station& s) { return s.order(QStringLiteral("T3"), QStringLiteral("2"), 1); }},
        {"table change vs opening the destination", [&](Race& r) { beer = r.beerOnT1(); r.resetTable("T2", "可用"); },
         [](Station& s) { return s.changeTable(QStringLiteral("T1"), QStringLiteral("T2")); },
         [](Station& s) { return s.open(QStringLiteral("T2"), QStringLiteral("小王")); }},
        {"checkout vs checkout", [&](Race& r) { beer = r.beerOnT1(); },
         [](Station& s) { return s.checkout(QStringLiteral("T1")); }, [](Station& s) { return s.checkout(QStringLiteral("T1")); }},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            c.prepare(*this);
            const auto [a, b] = race(c.a, c.b);
            EXPECT_EQ(int(a == kOk) + int(b == kOk), 1) << a.toStdString() << " | " << b.toStdString();
            EXPECT_FALSE(a.startsWith(QStringLiteral("error")) || b.startsWith(QStringLiteral("error")))
                << a.toStdString() << " | " << b.toStdString();
            expectStoreAddsUp();
        }
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdb")).toInt(), kRounds);   // one bill per checkout round
}

TEST_P(Race, CorrectionsAgainstCheckoutKeepTheBillWhole) {
    struct Case {
        const char* name;
        std::function<QString(Station&, const LineKey&)> correction;
    };
    const Case cases[] = {
        {"return vs checkout", [](Station& s, const LineKey& k) { return s.returnLine(k, 1); }},
        {"gift vs checkout", [](Station& s, const LineKey& k) { return s.gift(k); }},
        {"order vs checkout", [](Station& s, const LineKey& k) { return s.order(k.table, QStringLiteral("2"), 3); }},
        {"merge into T4 vs checkout", [](Station& s, const LineKey& k) { return s.merge(QStringLiteral("T4"), {k.table}); }},
        {"dish transfer to T4 vs checkout", [](Station& s, const LineKey& k) { return s.transfer(k, QStringLiteral("T4")); }},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            resetTable("T4", "占用");
            db().exec(QStringLiteral("DELETE FROM btzt"));
            db().exec(QStringLiteral("DELETE FROM btxx"));
            db().exec(QStringLiteral("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = ''"), {false, false});
            const LineKey beer = beerOnT1();
            const auto [fix, settle] = race([&](Station& s) { return c.correction(s, beer); },
                                            [](Station& s) { return s.checkout(QStringLiteral("T1")); });
            EXPECT_FALSE(fix.startsWith(QStringLiteral("error")) || settle.startsWith(QStringLiteral("error")))
                << fix.toStdString() << " | " << settle.toStdString();
            // Either may come first, or one finds the table busy; a correction after the bill
            // is settled finds its line or table gone and changes nothing.
            EXPECT_TRUE(fix == kOk || settle == kOk) << fix.toStdString() << " | " << settle.toStdString();
            expectStoreAddsUp();
            discardLines(QStringLiteral("T1"));
        }
    }
}
