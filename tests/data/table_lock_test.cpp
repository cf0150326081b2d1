// The table lock on both engines: its two halves, stale locks, and the atomic test-and-set.
#include <atomic>
#include <barrier>
#include <chrono>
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
    EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A1")), LockTry::Taken);
    EXPECT_TRUE(locked(QStringLiteral("A1")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 1);

    EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A1")), LockTry::Busy);    // busy: nothing written
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 1);

    UnlockTable(db(), lockDb(), QStringLiteral("A1"));
    EXPECT_FALSE(locked(QStringLiteral("A1")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 0);

    // Unlocking a free table touches nothing but its own czs rows.
    EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("B1")), LockTry::Taken);
    UnlockTable(db(), lockDb(), QStringLiteral("A2"));
    EXPECT_FALSE(locked(QStringLiteral("A2")));
    EXPECT_TRUE(locked(QStringLiteral("B1")));
    EXPECT_EQ(lockRows(QStringLiteral("B1")), 1);

    EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("不存在")), LockTry::NoSuchTable);
    // A lease on a table that does not exist is refused, and takes none of the others.
    const auto missing = TableLease::acquire(db(), lockDb(), {QStringLiteral("A2"), QStringLiteral("不存在")});
    EXPECT_EQ(missing.message(), QStringLiteral("找不到餐台：不存在"));
    EXPECT_FALSE(locked(QStringLiteral("A2")));
}

TEST_P(TableLock, StaleLocksOfThisStationAreClearedOthersKept) {
    // A crash left two locks of this station; another station holds B1.
    EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A1")), LockTry::Taken);
    EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A2")), LockTry::Taken);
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
    std::barrier sync(kContenders);
    const bool pg = GetParam() == kwtest::EngineParam::PostgreSQL;
    const QString conn = pg ? kwtest::pgConnection() : QString();
    const QString dir = dataDir;

    std::vector<std::thread> threads;
    for (int c = 0; c < kContenders; ++c) {
        threads.emplace_back([&, c] {
            // Each contender is its own pair of connections, as another workstation would be.
            Stores s = pg ? OpenPostgresStores(conn) : OpenSqliteStores(dir, false);
            s.lock->setLockOwner(QStringLiteral("station-%1").arg(c));
            for (int r = 0; r < kRounds; ++r) {
                bool won = false;
                try {
                    won = (TryLockTable(*s.main, *s.lock, QStringLiteral("A1")) == LockTry::Taken);
                    if (won) ++winners[r];
                } catch (const DbError&) { ++errors; }
                sync.arrive_and_wait();   // everyone has tried
                // The loser's release must not free the winner's lock.
                try { UnlockTable(*s.main, *s.lock, QStringLiteral("A1")); } catch (const DbError&) { ++errors; }
                sync.arrive_and_wait();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(errors.load(), 0);
    for (int r = 0; r < kRounds; ++r) ASSERT_EQ(winners[r].load(), 1) << "round " << r;
    EXPECT_FALSE(locked(QStringLiteral("A1")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 0);
}

TEST_P(TableLock, OnlyTheHoldersOwnLockIsReleased) {
    Stores other = openAgain();
    other.lock->setLockOwner(QStringLiteral("other-host/1"));
    // This station locks and releases; a second release, as a screen closing late would do,
    // must not free the lock the other station took in between.
    ASSERT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A1")), LockTry::Taken);
    UnlockTable(db(), lockDb(), QStringLiteral("A1"));
    ASSERT_EQ(TryLockTable(*other.main, *other.lock, QStringLiteral("A1")), LockTry::Taken);
    UnlockTable(db(), lockDb(), QStringLiteral("A1"));
    EXPECT_TRUE(locked(QStringLiteral("A1")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 1);
    EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A1")), LockTry::Busy);

    // Two screens of one station are kept apart as well.
    ASSERT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A2")), LockTry::Taken);
    EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A2")), LockTry::Busy);
    UnlockTable(db(), lockDb(), QStringLiteral("A2"));
    UnlockTable(*other.main, *other.lock, QStringLiteral("A1"));
    EXPECT_FALSE(locked(QStringLiteral("A1")));
    EXPECT_FALSE(locked(QStringLiteral("A2")));
}

TEST_P(TableLock, LeaseIsAllOrNoneAndEndsOnEveryPath) {
    Stores other = openAgain();
    other.lock->setLockOwner(QStringLiteral("other-host/1"));
    ASSERT_EQ(TryLockTable(*other.main, *other.lock, QStringLiteral("B1")), LockTry::Taken);
    auto refused = TableLease::acquire(db(), lockDb(), {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")});
    EXPECT_EQ(refused.message(), QStringLiteral("餐台正在被操作！请稍后重试。"));
    EXPECT_FALSE(locked(QStringLiteral("A1")));   // all or none
    EXPECT_FALSE(locked(QStringLiteral("A2")));
    UnlockTable(*other.main, *other.lock, QStringLiteral("B1"));

    // A throw while the lease is held still gives every lock back.
    try {
        auto lease = TableLease::acquire(db(), lockDb(), {QStringLiteral("A1"), QStringLiteral("A2")});
        ASSERT_FALSE(lease.refused());
        EXPECT_TRUE(locked(QStringLiteral("A1")));
        EXPECT_TRUE((*lease)->require(QStringLiteral("B1")).refused());
        throw DbError(QStringLiteral("模拟的故障"));
    } catch (const DbError&) {
    }
    EXPECT_FALSE(locked(QStringLiteral("A1")));
    EXPECT_FALSE(locked(QStringLiteral("A2")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")) + lockRows(QStringLiteral("A2")), 0);
}

TEST_P(TableLock, ALostAnswerIsReadBackNotRetriedBlindly) {
    // The lock's write is done but its answer is lost: taking it must report success (the
    // write is ours), not "busy" for ever.
    const bool shared = &db() == &lockDb();
    if (shared) db().injectLostCommit();
    else db().injectFailures(1, 0);   // the flag's write fails; the czs row is read back and given up
    if (shared) {
        EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A1")), LockTry::Taken);
        EXPECT_TRUE(locked(QStringLiteral("A1")));
        UnlockTable(db(), lockDb(), QStringLiteral("A1"));
    } else {
        EXPECT_THROW(TryLockTable(db(), lockDb(), QStringLiteral("A1")), DbError);
        db().injectFailures(0);
        EXPECT_EQ(lockRows(QStringLiteral("A1")), 0);
        // A failed attempt leaves no half: the table can be taken at once.
        EXPECT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A1")), LockTry::Taken);
        UnlockTable(db(), lockDb(), QStringLiteral("A1"));
    }
    EXPECT_FALSE(locked(QStringLiteral("A1")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 0);
}

TEST_P(TableLock, AReleaseThatFailedIsDoneOnceTheStoreAnswers) {
    ASSERT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A1")), LockTry::Taken);
    db().injectFailures(1, 0);
    EXPECT_THROW(UnlockTable(db(), lockDb(), QStringLiteral("A1")), DbError);
    db().injectFailures(0);
    EXPECT_TRUE(locked(QStringLiteral("A1")));
    EXPECT_EQ(RetryPendingReleases(db(), lockDb()), 0);
    EXPECT_FALSE(locked(QStringLiteral("A1")));
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 0);
}

// A station crashed holding A1 and logs in again while another station's attempt on A1 has
// written its czs row but not yet met the flag. On separate stores (SQLite) that row is only a
// failed attempt: once it is gone, no table may stay locked with no row that stands for it.
TEST_P(TableLock, AStaleClearMeetingAnotherStationsAttemptLeavesNoTableLocked) {
    if (&db() == &lockDb()) GTEST_SKIP() << "one store: a lock's two halves are written in one transaction";
    ASSERT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A1")), LockTry::Taken);
    lockDb().heldLocks().clear();   // the crash: nobody knows of the lock any more
    Stores other = openAgain();
    other.lock->setLockOwner(QStringLiteral("other-host/1"));
    lockDb().exec(QStringLiteral("INSERT INTO czs (cid, 工作站, 锁定时间) VALUES ('A1', 'other-host/1', '')"));

    ClearStaleLocks(db(), lockDb());
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 1);   // only the other station's row is left
    // The attempt goes on: the flag is still set, so it is busy and takes its row back.
    EXPECT_EQ(TryLockTable(*other.main, *other.lock, QStringLiteral("A1")), LockTry::Busy);
    EXPECT_EQ(lockRows(QStringLiteral("A1")), 0);
    EXPECT_FALSE(locked(QStringLiteral("A1")));
    EXPECT_EQ(TryLockTable(*other.main, *other.lock, QStringLiteral("A1")), LockTry::Taken);   // and the next one takes it
    UnlockTable(*other.main, *other.lock, QStringLiteral("A1"));
    EXPECT_FALSE(locked(QStringLiteral("A1")));
}

// The same on both engines with real timing: round after round a crashed station clears its
// stale lock while two others try to take the table. After every round the table is free and
// no lock row is left.
TEST_P(TableLock, StaleClearsRacingOtherStationsNeverLeaveATableLocked) {
    constexpr int kRounds = 40, kOthers = 2;
    const bool pg = GetParam() == kwtest::EngineParam::PostgreSQL;
    const QString conn = pg ? kwtest::pgConnection() : QString();
    const QString dir = dataDir;
    std::barrier sync(kOthers + 2);   // the stations and this thread, which checks the store
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int c = 0; c <= kOthers; ++c) {
        threads.emplace_back([&, c] {
            Stores s = pg ? OpenPostgresStores(conn) : OpenSqliteStores(dir, false);
            s.lock->setLockOwner(QStringLiteral("station-%1").arg(c));
            for (int r = 0; r < kRounds; ++r) {
                try {
                    if (c == 0) {
                        if (TryLockTable(*s.main, *s.lock, QStringLiteral("A1")) == LockTry::Busy) ++errors;   // left locked last round
                        s.lock->heldLocks().clear();   // crashed holding it
                    }
                } catch (const DbError&) { ++errors; }
                sync.arrive_and_wait();
                try {
                    if (c == 0) {
                        ClearStaleLocks(*s.main, *s.lock);
                    } else {
                        for (int k = 0; k < 50; ++k) {
                            if (TryLockTable(*s.main, *s.lock, QStringLiteral("A1")) == LockTry::Taken) {
                                UnlockTable(*s.main, *s.lock, QStringLiteral("A1"));
                                break;
                            }
                            std::this_thread::sleep_for(std::chrono::microseconds(200 * (k % 5)));
                        }
                    }
                } catch (const DbError&) { ++errors; }
                sync.arrive_and_wait();   // the round is over
                sync.arrive_and_wait();   // the store has been checked
            }
        });
    }
    for (int r = 0; r < kRounds; ++r) {
        sync.arrive_and_wait();
        sync.arrive_and_wait();
        EXPECT_FALSE(locked(QStringLiteral("A1"))) << "round " << r;
        EXPECT_EQ(lockDb().scalar(QStringLiteral("SELECT COUNT(*) FROM czs")).toInt(), 0) << "round " << r;
        if (locked(QStringLiteral("A1"))) db().exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ?"), {false});   // next round from a clean start
        sync.arrive_and_wait();
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(errors.load(), 0);
}
