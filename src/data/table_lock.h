#pragma once
// The per-table lock: ctb.操作锁定 plus one czs row naming the table and its holder.
// Only the holder's own lock is ever released; a holder is one connection pair (one
// workstation), see Database::lockOwner() and Database::heldLocks().
#include <QString>
#include <QStringList>
#include <memory>
#include "data/refusal.h"

namespace kw {
class Database;

inline constexpr const char16_t* kTableBusyMessage = u"餐台正在被操作！请稍后重试。";
inline constexpr const char16_t* kLockStoreBrokenMessage = u"软件运行必要文件损坏！";

// What trying a table's lock found: Taken = this caller now holds the lock; Busy = someone,
// or another screen of this workstation, holds it; NoSuchTable = there is no such table.
// Busy and NoSuchTable change nothing.
enum class LockTry { Taken, Busy, NoSuchTable };
// The refusal of a lease on a table that does not exist: "找不到餐台：" + the table.
QString noSuchTableMessage(const QString& table);

// The test-and-set is one conditional UPDATE, so two workstations never both get Taken. Both halves are written together: in one transaction
// where both live in one database, else the czs row first, so a crash at any point leaves
// a row that ClearStaleLocks finds. A write whose answer was lost is not repeated: the
// outcome is read back from czs.
// Throws DbError when the lock store fails.
LockTry TryLockTable(Database& main, Database& lock, const QString& table);
// Releases the lock only when this holder has it; another workstation's lock is never
// touched. A release that fails (the store is unreachable) is kept and done again by
// RetryPendingReleases once the connection is back.
void UnlockTable(Database& main, Database& lock, const QString& table);
// Releases that failed earlier; call when the store may be reachable again. Returns the
// number still pending.
int RetryPendingReleases(Database& main, Database& lock);
// At login: clears every lock this workstation holds (a crash may have left several),
// and never one held by another workstation.
void ClearStaleLocks(Database& main, Database& lock);
// Failures are silent for the lock store; the main store reports success.
void CompactLockDatabase(Database& lock);
bool CompactMainDatabase(Database& main);

// The lock of one table or of every table of a merged bill, taken all-or-none and given
// back when the lease ends — on every path, exceptions included. Every command that changes
// a bill runs under a lease of the bill's tables.
class TableLease {
public:
    // A refusal names the busy table: "餐台正在被操作！请稍后重试。" for one table, or
    // busyMessage(table) when given (merged bills name the member table); a table that does
    // not exist is refused with noSuchTableMessage.
    static Result<std::shared_ptr<TableLease>> acquire(Database& main, Database& lock, const QStringList& tables,
                                                       QString (*busyMessage)(const QString&) = nullptr);
    ~TableLease();
    TableLease(const TableLease&) = delete;
    TableLease& operator=(const TableLease&) = delete;

    bool covers(const QString& table) const { return m_tables.contains(table); }
    const QStringList& tables() const { return m_tables; }
    // Takes one more table into the lease (a table joining a merged bill); refused with
    // `busy` when another holds it, or noSuchTableMessage.
    Refusal extend(const QString& table, const QString& busy = QString::fromUtf16(kTableBusyMessage));
    // Gives one table back early (a table leaving the bill); false when the lease lacks it.
    bool releaseOne(const QString& table);
    // Gives every lock back now; further calls do nothing.
    void release();
    // Refusal text when the lease does not cover the table (a programming error made visible).
    Refusal require(const QString& table) const;
    Refusal require(const QStringList& tables) const;

private:
    TableLease(Database& main, Database& lock) : m_main(main), m_lock(lock) {}
    Database& m_main;
    Database& m_lock;
    QStringList m_tables;
};
using LeasePtr = std::shared_ptr<TableLease>;

} // namespace kw
