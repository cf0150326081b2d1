// Data maintenance on both engines: an online backup while another workstation writes, the
// old copy surviving a failed backup, restore validation and refusal while others are
// connected, clearing groups in one transaction each, compaction.
#include "support/store_fixture.h"
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>
#include "app/data_maintenance.h"
#include "app/station_presence.h"
#include "data/database.h"
#include "data/paths.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/table_lock.h"

using namespace kw;

namespace {
// Returns true only when the file opened and every byte was written. Truncate makes an existing
// file hold exactly these bytes afterwards.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
// A file that cannot be opened gives an empty array, so a missing file and an empty one read back
// the same.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Gives the first column of the first row, or -1 when the file does not open, the query fails or
// it returns no row.
int countRows(const QString& sqliteFile, const QString& sql) {
    int n = -1;
    {
        // This is a private, named connection, so the check never touches the connections the
        // stores keep on the same file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count-check"));
        db.setDatabaseName(sqliteFile);
        // The connection is read-only, so counting rows in a backup or in a set-aside file cannot
        // change that file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) n = q.value(0).toInt();
        }
    }
    // This runs after the inner scope has destroyed the last QSqlDatabase handle for the name,
    // which Qt requires before it removes a connection.
    QSqlDatabase::removeDatabase(QStringLiteral("count-check"));
    return n;
}
// Every backup and restore here is stamped with this one moment, so the tests can name the dated
// files they expect in advance.
const QDateTime kAt(QDate(2026, 5, 1), QTime(9, 30, 0));
} // namespace

// KW_BOTH_ENGINES runs each test once per engine on the stores that StoreTest opens. The helpers
// let a test close and reopen the process-wide stores around a restore.
class Maintenance : public kwtest::StoreTest {
protected:
    bool pg() const { return GetParam() == kwtest::EngineParam::PostgreSQL; }
    QString folder() const { return home.path() + QStringLiteral("/backup"); }
    // Both the process-wide current stores and the fixture's own are dropped, so nothing in this
    // process still holds the store.
    void releaseStores() { setCurrentStores({}); stores = {}; }
    void reopenStores() {
        stores = pg() ? OpenPostgresStores(kwtest::pgConnection()) : OpenSqliteStores(dataDir, false);
        setCurrentStores(stores);
    }
    // The table name is joined into the SQL text, so only fixed table names from the tests may be
    // passed.
    int count(const QString& table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
};
KW_BOTH_ENGINES(Maintenance);

TEST_P(Maintenance, BackupWhileAnotherWorkstationWrites) {
    // The writer commits login records one by one; `committed` counts the ones done.
    std::atomic<int> committed{0};
    std::atomic<bool> stop{false};
    // The writer uses its own stores, as another workstation would, so its inserts never share a
    // connection with the backup.
    std::thread writer([&] {
        Stores s = pg() ? OpenPostgresStores(kwtest::pgConnection()) : OpenSqliteStores(dataDir, false);
        while (!stop) {
            s.main->exec(QStringLiteral("INSERT INTO czydlxx (操作员编号, 操作员姓名, 登录时间) VALUES ('9', 'w', 'x')"));
            ++committed;
        }
    });
    while (committed < 50) std::this_thread::yield();
    // This is read only after 50 rows are in, so the backup starts against a store that is already
    // being written to.
    const int before = committed;
    const MaintenanceOutcome out = BackupStore(db().config(), folder(), kAt);
    // The count is taken before stop is set, so after minus before counts only the inserts that
    // finished while BackupStore ran.
    const int after = committed;
    stop = true;
    // The thread is joined before the first ASSERT. A fatal failure that returned early would
    // otherwise destroy a joinable std::thread.
    writer.join();
    ASSERT_TRUE(out.ok) << out.detail.toStdString();
    EXPECT_GT(after, before);   // the writer was not stopped for the backup's length
    const QString file = BackupFileIn(folder());
    // The fixed-name copy must pass the same check that a restore applies.
    EXPECT_FALSE(RestoreFileRefusal(db().config(), file).refused());
    // The temporary work file must not be left behind after a successful backup.
    EXPECT_FALSE(QFile::exists(BackupWorkFile(folder())));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/dat_bak_20260501_093000.dat")));
    if (!pg()) {
        const int rows = countRows(file, QStringLiteral("SELECT COUNT(*) FROM czydlxx"));
        // The copy holds at least the rows committed before the backup began and no more than
        // those committed by its end.
        EXPECT_GE(rows, before);
        EXPECT_LE(rows, after);
    }
}

TEST_P(Maintenance, FailedBackupKeepsThePreviousCopyAndDatedCopiesAreCapped) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The fixed-name copy is seeded with plain bytes, so it is easy to tell whether a failed
    // backup overwrote it.
    ASSERT_TRUE(writeFile(BackupFileIn(folder()), "previous copy"));
    // The work file cannot be written (its name is taken by a folder): the backup fails late.
    ASSERT_TRUE(QDir().mkpath(BackupWorkFile(folder()) + QStringLiteral("/x")));
    const MaintenanceOutcome failed = BackupStore(db().config(), folder(), kAt);
    EXPECT_FALSE(failed.ok);
    // The failed backup must leave the earlier copy byte for byte as it was.
    EXPECT_EQ(readFile(BackupFileIn(folder())), QByteArray("previous copy"));
    // The blocking folder is removed, so the backups below can write their work file.
    ASSERT_TRUE(QDir(BackupWorkFile(folder())).removeRecursively());

    // Each backup is one day later than the last, so every dated name is distinct and the older
    // ones can be pruned.
    for (int i = 0; i < kDatedBackupsKept + 2; ++i) {
        const MaintenanceOutcome ok = BackupStore(db().config(), folder(), kAt.addDays(i));
        ASSERT_TRUE(ok.ok) << ok.detail.toStdString();
    }
    const QStringList dated = QDir(folder()).entryList({QStringLiteral("dat_bak_*.dat")}, QDir::Files, QDir::Name);
    // For example, with N kept copies, backups for days 0 to N+1 are written. Days 0 and 1 are
    // dropped, and sorting by name puts day 2 first because the stamp has fixed-width digits.
    ASSERT_EQ(dated.size(), kDatedBackupsKept);
    EXPECT_EQ(dated.front(), QStringLiteral("dat_bak_20260503_093000.dat"));   // the two oldest went
    // After the pruning, the fixed-name copy is the last successful backup and still passes
    // validation.
    EXPECT_FALSE(RestoreFileRefusal(db().config(), BackupFileIn(folder())).refused());
}

// This test runs on SQLite only, without the engine fixture, because it needs a folder on the
// local file system.
TEST(MaintenanceFiles, BackupIntoAReadOnlyFolderKeepsTheOldCopy) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir home;
    setProgramDir(home.path());
    Stores s = OpenSqliteStores(home.path() + QStringLiteral("/data"), true);
    const QString folder = home.path() + QStringLiteral("/ro");
    QDir().mkpath(folder);
    writeFile(BackupFileIn(folder), "old");
    // Only read and execute are left on the folder for the owner, so no file can be created in it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(BackupStore(s.main->config(), folder, kAt).ok);
    EXPECT_EQ(readFile(BackupFileIn(folder)), QByteArray("old"));
    // Write access is given back so that QTemporaryDir can delete the folder. This line runs even
    // when the EXPECTs above fail.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_P(Maintenance, RestoreRefusesWhatIsNotABackup) {
    ASSERT_TRUE(BackupStore(db().config(), folder(), kAt).ok);
    const QString good = BackupFileIn(folder());
    const QString text = home.path() + QStringLiteral("/notes.dat");
    writeFile(text, "这不是数据库\n");
    const QString truncated = home.path() + QStringLiteral("/truncated.dat");
    // The file holds the first half of a real backup's bytes.
    writeFile(truncated, readFile(good).left(readFile(good).size() / 2));
    const QString foreign = home.path() + QStringLiteral("/foreign.dat");
    {
        StoreConfig c;
        c.sqlitePath = foreign;
        Database other(c, true);
        other.exec(QStringLiteral("CREATE TABLE notes (t TEXT)"));
    }
    const QString notABackup = QStringLiteral("所选文件不是本系统的备份文件，无法恢复！");
    struct Case { QString file; QString message; };
    // A truncated file gets the "damaged" message only on SQLite. A missing file's message ends
    // with its path in native separators. The good backup gives an empty message, meaning no
    // refusal.
    const Case cases[] = {
        {text, notABackup},
        {truncated, pg() ? notABackup : QStringLiteral("备份文件已损坏，无法恢复！")},
        {foreign, notABackup},
        {home.path() + QStringLiteral("/missing.dat"), QStringLiteral("恢复文件不存在：") + QDir::toNativeSeparators(home.path() + QStringLiteral("/missing.dat"))},
        {good, QString()},
    };
    // The file path is streamed with each failure, so the failing case can be identified.
    for (const Case& c : cases) EXPECT_EQ(RestoreFileRefusal(db().config(), c.file).message(), c.message) << c.file.toStdString();
    // A refused file changes nothing.
    EXPECT_FALSE(RestoreStore(db().config(), text, folder(), kAt).ok);
    // czyh keeps the single row it had, so the refused restore wrote nothing.
    EXPECT_EQ(count(QStringLiteral("czyh")), 1);
}

TEST_P(Maintenance, RestoreRefusedWhileAnotherWorkstationIsConnected) {
    // A PostgreSQL session leaves the server's list a moment after its client closed it.
    auto refusalOnceSettled = [this] {
        QString r;
        // The caller checks what the last look found.
        static_cast<void>(QTest::qWaitFor([&] {
            r = OtherStationsRefusal(db(), lockDb(), QStringLiteral("恢复")).message();
            return r.isEmpty();
        }, 30000));
        return r;
    };
    EXPECT_TRUE(refusalOnceSettled().isEmpty());
    // A second set of connections stands in for another workstation.
    Stores other = openAgain();
    other.lock->setLockOwner(QStringLiteral("收银台2"));
    // This beat records the other station as present now, under the name set just above.
    BeatStation(*other.lock, QDateTime::currentSecsSinceEpoch());
    BeatStation(lockDb(), QDateTime::currentSecsSinceEpoch());   // this station's own beat does not count
    const QString refusal = OtherStationsRefusal(db(), lockDb(), QStringLiteral("恢复")).message();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("其他站点正在使用数据库，请先退出其他站点后再恢复！"))) << refusal.toStdString();
    if (!pg()) {
        EXPECT_TRUE(refusal.contains(QStringLiteral("收银台2")));
        // A station that stopped beating long ago (a crash) is not counted; one that left is gone.
        EXPECT_TRUE(OtherStations(db(), lockDb(), QDateTime::currentSecsSinceEpoch() + kStationGoneSeconds + 1).isEmpty());
        LeaveStation(*other.lock);
        EXPECT_FALSE(OtherStationsRefusal(db(), lockDb(), QStringLiteral("恢复")).refused());
    }
    // Dropping the other stores closes their connections. The settled check then waits for the
    // server to forget them.
    other = {};
    EXPECT_TRUE(refusalOnceSettled().isEmpty());
}

TEST_P(Maintenance, RestoreBringsBackTheCopyWithoutLocks) {
    db().exec(QStringLiteral("INSERT INTO ctb (餐台编号) VALUES ('A01')"));
    db().exec(QStringLiteral("INSERT INTO srxm (项目名称, 项目类型) VALUES ('房租', '支出')"));
    // A lock is taken before the backup, so the backup copy contains a locked table.
    ASSERT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A01")), LockTry::Taken);   // the copy holds a lock
    ASSERT_TRUE(BackupStore(db().config(), folder(), kAt).ok);
    // After the backup, the lock is released, srxm is rewritten and the lock is taken again. The
    // current store then differs from the copy in both data and locks.
    UnlockTable(db(), lockDb(), QStringLiteral("A01"));
    db().exec(QStringLiteral("DELETE FROM srxm"));
    db().exec(QStringLiteral("INSERT INTO srxm (项目名称, 项目类型) VALUES ('后来的', '收入')"));
    ASSERT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("A01")), LockTry::Taken);   // and the current store one too

    // The config is copied while the stores are still open, because releaseStores drops the
    // connection behind db().
    const StoreConfig config = db().config();
    if (!pg()) releaseStores();   // the file is swapped: nothing of this process may hold it
    const MaintenanceOutcome out = RestoreStore(config, BackupFileIn(folder()), folder(), kAt);
    ASSERT_TRUE(out.ok) << out.detail.toStdString();
    if (!pg()) reopenStores();
    // Only the copy's srxm row remains, so the whole store came from the backup.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 项目名称 FROM srxm")).toString(), QStringLiteral("房租"));
    EXPECT_EQ(count(QStringLiteral("srxm")), 1);
    // Neither lock survives the restore: czs is empty and no ctb row is flagged as locked.
    EXPECT_EQ(lockDb().scalar(QStringLiteral("SELECT COUNT(*) FROM czs")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ctb WHERE 操作锁定 = ?"), {true}).toInt(), 0);
    // The store that was replaced is kept aside.
    if (pg()) {
        EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/before_restore_20260501_093000.dat")));
    } else {
        const QString aside = dataDir + QStringLiteral("/kwcy_before_restore_20260501_093000.dat");
        // The set-aside SQLite file still holds the row added after the backup, which shows it is
        // the store that was replaced.
        EXPECT_EQ(countRows(aside, QStringLiteral("SELECT COUNT(*) FROM srxm WHERE 项目名称 = '后来的'")), 1);
        // The temporary .restore file must not be left in the data folder.
        EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("/kwcy.dat.restore")));
    }
}

// A restore replaces the store under every connection of this process: a holder that keeps
// one of its own (a report screen's worker, the login screen) lets go when asked, and the
// session's own store is what opens again, whatever KW.ini names by now.
TEST_P(Maintenance, RestoreNeedsEveryConnectionOfThisProcessClosed) {
    db().exec(QStringLiteral("INSERT INTO srxm (项目名称, 项目类型) VALUES ('房租', '支出')"));
    ASSERT_TRUE(BackupStore(db().config(), folder(), kAt).ok);
    db().exec(QStringLiteral("DELETE FROM srxm"));
    const StoreConfig config = db().config();

    Stores holder = openAgain();
    int released = 0;
    // The returned id is needed to unregister the callback. The callback captures locals by
    // reference, so it must not outlive this test.
    const int id = addConnectionRelease([&] { ++released; holder = {}; });
    stores = {};   // only the process-wide stores and the holder remain
    EXPECT_EQ(Database::openConnections(config), 2);
    if (!pg()) {
        // Only SQLite is checked for a refusal while connections of this process stay open.
        const MaintenanceOutcome busy = RestoreStore(config, BackupFileIn(folder()), folder(), kAt);
        EXPECT_FALSE(busy.ok);
        EXPECT_EQ(busy.detail, QStringLiteral("本程序仍有连接在使用当前数据库"));
    }
    // This call runs the registered callback, which drops the holder, and also clears the current
    // stores.
    releaseAllConnections();
    removeConnectionRelease(id);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(hasCurrentStores());
    EXPECT_EQ(Database::openConnections(config), 0);

    // The restore and the reopen below must follow the captured config, not this changed setting.
    WriteSetting(QStringLiteral("dt"), QStringLiteral("yxfs"), QStringLiteral("P"));   // changed meanwhile
    const MaintenanceOutcome out = RestoreStore(config, BackupFileIn(folder()), folder(), kAt);
    ASSERT_TRUE(out.ok) << out.detail.toStdString();
    stores = ReopenStores(config);
    setCurrentStores(stores);
    EXPECT_EQ(db().config().engine, config.engine);
    EXPECT_EQ(db().config().sqlitePath, config.sqlitePath);
    EXPECT_EQ(count(QStringLiteral("srxm")), 1);
}

TEST_P(Maintenance, EachGroupEmptiesExactlyItsTables) {
    const QStringList all = ClearGroupTables(ClearGroup::All);
    EXPECT_EQ(all.count(QStringLiteral("jbb")), 1);
    // All covers 37 tables, with jbb among them exactly once.
    EXPECT_EQ(all.size(), 37);
    // No group may empty these tables.
    const QStringList kept{QStringLiteral("czyh"), QStringLiteral("jfsz"), QStringLiteral("mlsz"), QStringLiteral("jzqzsz"), QStringLiteral("dwb")};
    struct Case { ClearGroup group; QStringList emptied; };
    const Case cases[] = {
        {ClearGroup::All, all},
        {ClearGroup::Logistics, {"cgjl", "cgxx", "thd", "thxx"}},
        // Set-meal components and commission settings of the cleared products go with them.
        {ClearGroup::Basic, {"ctb", "spb", "splb", "qyb", "xfb", "btzt", "btxx", "tccf", "ygtc"}},
        {ClearGroup::Stock, {"kcb", "kcbxx", "pdb"}},
        // Commission bookings of the cleared bills.
        {ClearGroup::Business, {"ydxx", "zdb", "zdxx", "tcb"}},
        {ClearGroup::Finance, {"srzc", "srxm"}},
    };
    for (const Case& c : cases) {
        // Before each case, every table gets one default row, so emptiness shows exactly what the
        // group cleared.
        for (const QString& t : all + kept) db().exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t));
        // cr is set to 500, so the test can check that only clearing All resets it to "0".
        WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), QStringLiteral("500"));
        ClearData(db(), {c.group});
        for (const QString& t : all + kept)
            EXPECT_EQ(count(t) == 0, c.emptied.contains(t)) << ClearGroupCaption(c.group).toStdString() << " " << t.toStdString();
        EXPECT_EQ(ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")),
                  c.group == ClearGroup::All ? QStringLiteral("0") : QStringLiteral("500"));
        // Clearing All after each case empties every group table before the next case. The kept
        // tables pile up rows, but they are only ever checked for being non-empty.
        ClearData(db(), {ClearGroup::All});
    }
}

TEST_P(Maintenance, AFailureInsideAGroupLeavesItWhole) {
    for (const QString& t : ClearGroupTables(ClearGroup::Logistics)) db().exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t));
    db().exec(QStringLiteral("INSERT INTO srzc DEFAULT VALUES"));
    db().injectFailures(1, 2);   // the third table's delete fails
    // Logistics is cleared first, and the failure inside it throws out of ClearData.
    EXPECT_THROW(ClearData(db(), {ClearGroup::Logistics, ClearGroup::Finance}), DbError);
    // Each Logistics table still has its row, so the deletes already made in that group were
    // undone together.
    for (const QString& t : ClearGroupTables(ClearGroup::Logistics)) EXPECT_EQ(count(t), 1) << t.toStdString();
    EXPECT_EQ(count(QStringLiteral("srzc")), 1);   // later groups were not started
}

TEST_P(Maintenance, CompactionRunsOnTheStoreInUse) {
    db().exec(QStringLiteral("INSERT INTO srxm (项目名称) VALUES ('x')"));
    EXPECT_TRUE(CompactStore(db()));
    EXPECT_EQ(count(QStringLiteral("srxm")), 1);
    // On SQLite, compaction leaves the store file at the same path.
    if (!pg()) { EXPECT_TRUE(QFile::exists(dataDir + QStringLiteral("/kwcy.dat"))); }
    db().begin();
    EXPECT_FALSE(CompactStore(db()));   // refused inside a transaction, nothing lost
    // The rollback ends the transaction that made compaction refuse.
    db().rollback();
    EXPECT_EQ(count(QStringLiteral("srxm")), 1);
}
