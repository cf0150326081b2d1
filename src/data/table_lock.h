#pragma once
// The per-table lock: ctb.操作锁定 plus one czs row naming the table and the workstation.
#include <QString>

namespace kw {
class Database;

inline constexpr const char16_t* kTableBusyMessage = u"餐台正在被操作！请稍后重试。";
inline constexpr const char16_t* kLockStoreBrokenMessage = u"软件运行必要文件损坏！";

// True = busy (someone holds it; nothing changed). False = this caller now holds the lock.
// The test-and-set is one conditional UPDATE, so two workstations never both get False.
// Throws DbError when the table does not exist or the lock store fails.
bool TryLockTable(Database& main, Database& lock, const QString& table);
void UnlockTable(Database& main, Database& lock, const QString& table);
// At login: clears every lock this workstation holds (a crash may have left several),
// and never one held by another workstation.
void ClearStaleLocks(Database& main, Database& lock);
// Failures are silent for the lock store; the main store reports success.
void CompactLockDatabase(Database& lock);
bool CompactMainDatabase(Database& main);
} // namespace kw
