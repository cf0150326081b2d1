#include "data/table_lock.h"

#include <QDebug>
#include <QSet>
#include "data/clock.h"
#include "data/database.h"

namespace kw {

namespace {
bool sharedConnection(const Database& main, const Database& lock) { return &main == &lock; }

bool tableExists(Database& main, const QString& table) {
    return !main.query(QStringLiteral("SELECT 1 FROM ctb WHERE 餐台编号 = ?"), {table}).isEmpty();
}

bool ownRowExists(Database& lock, const QString& table) {
    return !lock.query(QStringLiteral("SELECT 1 FROM czs WHERE cid = ? AND 工作站 = ?"), {table, lock.lockOwner()}).isEmpty();
}

int takeFlag(Database& main, const QString& table) {
    return main.exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ? WHERE 餐台编号 = ? AND (操作锁定 IS NULL OR 操作锁定 = ?)"),
                     {true, table, false});
}

// Clears the flag of a table for which no czs row exists, inside a write transaction of the
// lock store (BEGIN IMMEDIATE on SQLite): while it runs no station can write a row, and every
// holder has its row from before its flag until after its release, so a flag with no row is
// held by nobody. Such a flag is left when a stale-lock clear met another station's failed
// attempt, whose row then stood in for a holder.
void clearOrphanFlag(Database& main, Database& lock, const QString& table) {
    if (lock.query(QStringLiteral("SELECT 1 FROM czs WHERE cid = ?"), {table}).isEmpty())
        main.exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ? WHERE 餐台编号 = ? AND 操作锁定 = ?"), {false, table, true});
}

// Releases that could not reach the store, per lock store (one per holder); the value says
// whether the ctb half is already given back (then only our czs row remains to delete: the
// flag may belong to another workstation by now).
QHash<const Database*, QHash<QString, bool>>& pending() {
    static QHash<const Database*, QHash<QString, bool>> p;
    return p;
}

void releaseNow(Database& main, Database& lock, const QString& table, bool* flagCleared) {
    const QString me = lock.lockOwner();
    if (sharedConnection(main, lock)) {
        Transaction tx(main);
        if (main.exec(QStringLiteral("DELETE FROM czs WHERE cid = ? AND 工作站 = ?"), {table, me}) > 0)
            main.exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ? WHERE 餐台编号 = ?"), {false, table});
        tx.commit();
        return;
    }
    // Flag first: a crash after it leaves only our czs row, which the next login removes.
    if (!*flagCleared) {
        main.exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ? WHERE 餐台编号 = ? AND 操作锁定 = ?"), {false, table, true});
        *flagCleared = true;
    }
    lock.exec(QStringLiteral("DELETE FROM czs WHERE cid = ? AND 工作站 = ?"), {table, me});
}
} // namespace

QString noSuchTableMessage(const QString& table) { return QStringLiteral("找不到餐台：") + table; }

LockTry TryLockTable(Database& main, Database& lock, const QString& table) {
    // Another screen of this holder has it: the lock keeps screens apart as well.
    if (lock.heldLocks().contains(table)) return LockTry::Busy;
    const QString me = lock.lockOwner();
    try {
        if (sharedConnection(main, lock)) {
            Transaction tx(main);
            if (takeFlag(main, table) == 0) {
                tx.rollback();
                return tableExists(main, table) ? LockTry::Busy : LockTry::NoSuchTable;
            }
            main.exec(QStringLiteral("INSERT INTO czs (cid, 工作站, 锁定时间) VALUES (?, ?, ?)"), {table, me, timestampText()});
            tx.commit();
        } else {
            try {
                lock.exec(QStringLiteral("INSERT INTO czs (cid, 工作站, 锁定时间) VALUES (?, ?, ?)"), {table, me, timestampText()});
            } catch (const DbError&) {
                throw DbError(QString::fromUtf16(kLockStoreBrokenMessage));
            }
            if (takeFlag(main, table) == 0) {
                // Busy. Our row goes again; the flag may be one nobody holds any more (see
                // clearOrphanFlag), which the next attempt then finds free.
                Transaction lt(lock);
                lock.exec(QStringLiteral("DELETE FROM czs WHERE cid = ? AND 工作站 = ?"), {table, me});
                clearOrphanFlag(main, lock, table);
                lt.commit();
                return tableExists(main, table) ? LockTry::Busy : LockTry::NoSuchTable;
            }
        }
    } catch (const DbError&) {
        if (!sharedConnection(main, lock)) {
            // A local file answers every statement: the flag was not taken. Leave no czs half.
            try { lock.exec(QStringLiteral("DELETE FROM czs WHERE cid = ? AND 工作站 = ?"), {table, me}); } catch (const DbError&) {}
            throw;
        }
        // The commit's answer may have been lost after both halves were stored: our own czs
        // row exists only if that transaction committed.
        bool mine = false;
        try {
            mine = ownRowExists(lock, table);
        } catch (const DbError&) {
        }
        if (!mine) throw;
    }
    lock.heldLocks() << table;
    return LockTry::Taken;
}

void UnlockTable(Database& main, Database& lock, const QString& table) {
    if (!lock.heldLocks().contains(table)) return;   // not ours: never touch it
    lock.heldLocks().removeAll(table);
    bool flagCleared = false;
    try {
        releaseNow(main, lock, table, &flagCleared);
    } catch (const DbError&) {
        pending()[&lock].insert(table, flagCleared);
        throw;
    }
}

int RetryPendingReleases(Database& main, Database& lock) {
    auto it = pending().find(&lock);
    if (it == pending().end()) return 0;
    const QStringList tables = it.value().keys();
    for (const QString& t : tables) {
        bool flagCleared = it.value().value(t);
        try {
            releaseNow(main, lock, t, &flagCleared);
            it.value().remove(t);
        } catch (const DbError& e) {
            it.value()[t] = flagCleared;
            qWarning().noquote() << e.message();
            break;   // still unreachable: try again later
        }
    }
    const int left = int(it.value().size());
    if (left == 0) pending().erase(it);
    return left;
}

void ClearStaleLocks(Database& main, Database& lock) {
    const QString me = lock.lockOwner();
    lock.heldLocks().clear();
    pending().remove(&lock);
    // One write transaction of the lock store: no station writes a row while the rows are read
    // and the flags cleared (see clearOrphanFlag).
    Transaction lt(lock);
    const RowSet mine = lock.query(QStringLiteral("SELECT DISTINCT cid FROM czs WHERE 工作站 = ?"), {me});
    if (mine.isEmpty()) return;
    lock.exec(QStringLiteral("DELETE FROM czs WHERE 工作站 = ?"), {me});
    // A row of another station is a holder (which took the table after our crash left the row
    // behind: its row is written before its flag) or a failed attempt that will clear the flag
    // itself once its row is gone. With no row left the flag is ours, and cleared.
    for (const Row r : mine) clearOrphanFlag(main, lock, r.text(QStringLiteral("cid")));
    lt.commit();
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

// ---- TableLease -----------------------------------------------------------------------

Result<LeasePtr> TableLease::acquire(Database& main, Database& lock, const QStringList& tables,
                                     QString (*busyMessage)(const QString&)) {
    LeasePtr lease(new TableLease(main, lock));
    for (const QString& t : tables) {
        if (lease->covers(t)) continue;
        if (const Refusal r = lease->extend(t, busyMessage ? busyMessage(t) : QString::fromUtf16(kTableBusyMessage)); r.refused()) {
            lease->release();   // all or none
            return r;
        }
    }
    return lease;
}

TableLease::~TableLease() {
    try {
        release();
    } catch (...) {
    }
}

Refusal TableLease::extend(const QString& table, const QString& busy) {
    if (covers(table)) return {};
    switch (TryLockTable(m_main, m_lock, table)) {
    case LockTry::Busy: return Refusal::because(busy);
    case LockTry::NoSuchTable: return Refusal::because(noSuchTableMessage(table));
    case LockTry::Taken: break;
    }
    m_tables << table;
    return {};
}

bool TableLease::releaseOne(const QString& table) {
    if (!m_tables.removeAll(table)) return false;
    UnlockTable(m_main, m_lock, table);
    return true;
}

void TableLease::release() {
    const QStringList tables = std::exchange(m_tables, {});
    QString failure;
    for (const QString& t : tables) {
        try {
            UnlockTable(m_main, m_lock, t);
        } catch (const DbError& e) {
            failure = e.message();   // kept for RetryPendingReleases; go on with the others
        }
    }
    if (!failure.isEmpty()) qWarning().noquote() << failure;
}

Refusal TableLease::require(const QString& table) const {
    if (covers(table)) return {};
    return Refusal::because(QString::fromUtf16(kTableBusyMessage));
}

Refusal TableLease::require(const QStringList& tables) const {
    for (const QString& t : tables)
        if (!covers(t)) return require(t);
    return {};
}

} // namespace kw
