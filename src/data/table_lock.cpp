#include "data/table_lock.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/paths.h"

namespace kw {

bool TryLockTable(Database& main, Database& lock, const QString& table) {
    const int won = main.exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ? WHERE 餐台编号 = ? AND (操作锁定 IS NULL OR 操作锁定 = ?)"),
                              {true, table, false});
    if (won == 0) {
        if (main.query(QStringLiteral("SELECT 1 FROM ctb WHERE 餐台编号 = ?"), {table}).isEmpty())
            throw DbError(QStringLiteral("找不到餐台：") + table);
        return true;
    }
    try {
        lock.exec(QStringLiteral("INSERT INTO czs (cid, 工作站, 锁定时间) VALUES (?, ?, ?)"),
                  {table, workstationId(), timestampText()});
    } catch (const DbError&) {
        // Without its czs half the lock could never be cleared after a crash: give it back.
        main.exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ? WHERE 餐台编号 = ?"), {false, table});
        throw DbError(QString::fromUtf16(kLockStoreBrokenMessage));
    }
    return false;
}

void UnlockTable(Database& main, Database& lock, const QString& table) {
    main.exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ? WHERE 餐台编号 = ? AND 操作锁定 = ?"), {false, table, true});
    lock.exec(QStringLiteral("DELETE FROM czs WHERE cid = ?"), {table});
}

void ClearStaleLocks(Database& main, Database& lock) {
    const QString me = workstationId();
    const RowSet mine = lock.query(QStringLiteral("SELECT DISTINCT cid FROM czs WHERE 工作站 = ?"), {me});
    if (mine.isEmpty()) return;
    for (const Row r : mine) {
        const QString table = r.text(0);
        // Another station may have taken the table after our crash left the czs row behind.
        const RowSet others = lock.query(QStringLiteral("SELECT 1 FROM czs WHERE cid = ? AND 工作站 <> ?"), {table, me});
        if (others.isEmpty())
            main.exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ? WHERE 餐台编号 = ? AND 操作锁定 = ?"), {false, table, true});
    }
    lock.exec(QStringLiteral("DELETE FROM czs WHERE 工作站 = ?"), {me});
}

void CompactLockDatabase(Database& lock) {
    try {
        if (lock.isPostgres()) lock.exec(QStringLiteral("VACUUM czs"));
        else lock.compact();
    } catch (const DbError&) {
    }
}

bool CompactMainDatabase(Database& main) {
    try {
        main.compact();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace kw
