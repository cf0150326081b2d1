// The table lock on both engines: its two halves, stale locks, and the atomic test-and-set.
#include <atomic>
#include <barrier>
#include <thread>
#include "support/store_fixture.h"
#include "data/paths.h"
#include "data/table_lock.h"

using namespace kw;

class TableLock : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* t : {"A1", "A2", "B1"})
            db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态) VALUES (?, '大厅', '可用')"), {QString::fromUtf8(t)});
    }
    bool locked(const QString& t) {
        return db().query(QStringLiteral("SELECT 操作锁定 FROM ctb WHERE 餐台编号 = ?"), {t}).first().flag(QStringLiteral("操作锁定"));
    }
    int lockRows(const QString& t) {
        return lockDb().scalar(QStringLiteral("SELECT COUNT(*) FROM czs WHERE cid = ?"), {t}).toInt();
    }
};
KW_BOTH_ENGINES(TableLock);

TEST_P(TableLock, TakeHoldReleaseBothHalves) {
    EXPECT_FALSE(TryLockTable(db(), lockDb(), QStringLiteral("A1")));
    EXPECT_TRUE(locked(QStringLiteral("A1")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 1);

    EXPECT_TRUE(TryLockTable(db(), lockDb(), QStringLiteral("A1")));    // busy: nothing written
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 1);

    UnlockTable(db(), lockDb(), QStringLiteral("A1"));
    EXPECT_FALSE(locked(QStringLiteral("A1")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 0);

    // Unlocking a free table touches nothing but its own czs rows.
    EXPECT_FALSE(TryLockTable(db(), lockDb(), QStringLiteral("B1")));
    UnlockTable(db(), lockDb(), QStringLiteral("A2"));
    EXPECT_FALSE(locked(QStringLiteral("A2")));
    EXPECT_TRUE(locked(QStringLiteral("B1")));
    EXPECT_EQ(lockRows(QStringLiteral("B1")), 1);

    EXPECT_THROW(TryLockTable(db(), lockDb(), QStringLiteral("不存在")), DbError);
}

TEST_P(TableLock, StaleLocksOfThisStationAreClearedOthersKept) {
    // A crash left two locks of this station; another station holds B1.
    EXPECT_FALSE(TryLockTable(db(), lockDb(), QStringLiteral("A1")));
    EXPECT_FALSE(TryLockTable(db(), lockDb(), QStringLiteral("A2")));
    db().exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ? WHERE 餐台编号 = 'B1'"), {true});
    lockDb().exec(QStringLiteral("INSERT INTO czs (cid, 工作站) VALUES ('B1', 'other-host/1234')"));

    ClearStaleLocks(db(), lockDb());
    EXPECT_FALSE(locked(QStringLiteral("A1")));
    EXPECT_FALSE(locked(QStringLiteral("A2")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")) + lockRows(QStringLiteral("A2")), 0);
    EXPECT_TRUE(locked(QStringLiteral("B1")));
    EXPECT_EQ(lockRows(QStringLiteral("B1")), 1);

    ClearStaleLocks(db(), lockDb());   // nothing of ours left: no change
    EXPECT_TRUE(locked(QStringLiteral("B1")));
}

TEST_P(TableLock, ExactlyOneWinnerPerRoundAcrossConnections) {
    constexpr int kRounds = 150;
    constexpr int kContenders = 3;
    std::atomic<int> winners[kRounds] = {};
    std::atomic<int> errors{0};
    std::barrier sync(kContenders + 1);
    const bool pg = GetParam() == kwtest::EngineParam::PostgreSQL;
    const QString conn = pg ? kwtest::pgConnection() : QString();
    const QString dir = dataDir;

    std::vector<std::thread> threads;
    for (int c = 0; c < kContenders; ++c) {
        threads.emplace_back([&, c] {
            // Each contender is its own pair of connections, as another workstation would be.
            Stores s = pg ? OpenPostgresStores(conn) : OpenSqliteStores(dir, false);
            for (int r = 0; r < kRounds; ++r) {
                sync.arrive_and_wait();
                try {
                    if (!TryLockTable(*s.main, *s.lock, QStringLiteral("A1"))) ++winners[r];
                } catch (const DbError&) { ++errors; }
                sync.arrive_and_wait();
            }
        });
    }
    for (int r = 0; r < kRounds; ++r) {
        sync.arrive_and_wait();   // contenders race
        sync.arrive_and_wait();   // round over
        UnlockTable(db(), lockDb(), QStringLiteral("A1"));
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(errors.load(), 0);
    for (int r = 0; r < kRounds; ++r) ASSERT_EQ(winners[r].load(), 1) << "round " << r;
}
