#pragma once
// Data maintenance: an online backup of the main store, its validated restore, emptying
// groups of tables, and compaction. Backup and restore are blocking: run them off the GUI
// thread.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include "data/refusal.h"

namespace kw {
class Database;
struct StoreConfig;

QString DefaultBackupFolder();                 // program directory + "/backup"
QString BackupFileIn(const QString& folder);   // folder + "/dat_bak.dat"
QString DefaultRestoreFile();
// The file a running backup writes before it is checked and renamed into place.
QString BackupWorkFile(const QString& folder);
inline constexpr int kDatedBackupsKept = 10;

inline const QString kBackupDone = QStringLiteral("数据备份成功。");
inline const QString kBackupFailed = QStringLiteral("数据备份失败！(请确定数据库在关闭状态时备份)");
inline const QString kRestoreDone = QStringLiteral("数据恢复成功，请重新登陆！");
inline const QString kRestoreFailed = QStringLiteral("数据恢复失败！(请确定数据库在关闭状态时恢复)");
inline const QString kClearDone = QStringLiteral("数据清理成功，请重新登陆！");
inline const QString kCompactDone = QStringLiteral("  数据库优化成功！");
inline const QString kCompactFailed = QStringLiteral("  优化数据库时发生未知的错误，优化操作已经终止！");

struct MaintenanceOutcome {
    bool ok = false;
    QString detail;   // why it failed, for the line under the failure message
};

// A consistent copy of the store while other workstations may write: SQLite by the online
// backup into a work file, page by page inside one read snapshot (in WAL mode writers go
// on), PostgreSQL by pg_dump in its custom format. The copy is verified (integrity_check /
// pg_restore --list) before it replaces dat_bak.dat; a dated copy is kept beside it (the
// last kDatedBackupsKept). On any failure the previous dat_bak.dat stays as it was.
// percent, when given, follows the copy (SQLite; 0..100).
MaintenanceOutcome BackupStore(const StoreConfig& main, const QString& folder, const QDateTime& at,
                               std::atomic<int>* percent = nullptr);

// No refusal when the file is a store of this system that this program can open (SQLite:
// schema version, required tables, integrity; PostgreSQL: a custom-format dump of such a
// store); else the message for the operator.
Refusal RestoreFileRefusal(const StoreConfig& main, const QString& file);
// "其他站点正在使用数据库…" when another workstation is connected, else none.
Refusal OtherStationsRefusal(Database& main, Database& lock, const QString& action);

// Replaces the store with the backup. SQLite: no connection of this process may be open on
// the data folder's stores; the current kwcy.dat is kept as kwcy_before_restore_<time>.dat
// and the checked copy takes its name in one rename. PostgreSQL: the current database is
// dumped beside the backups, then the backup is restored in a single transaction. Afterwards
// every table lock of the restored store is cleared.
MaintenanceOutcome RestoreStore(const StoreConfig& main, const QString& file, const QString& asideFolder, const QDateTime& at);
// Clears ctb's lock flags and every czs row.
void ClearAllTableLocks(Database& main, Database& lock);

// ---- clearing --------------------------------------------------------------------------
enum class ClearGroup { All, Logistics, Basic, Stock, Business, Finance };
inline constexpr ClearGroup kClearGroups[] = {ClearGroup::All, ClearGroup::Logistics, ClearGroup::Basic,
                                              ClearGroup::Stock, ClearGroup::Business, ClearGroup::Finance};
QString ClearGroupCaption(ClearGroup g);
QString ClearGroupNote(ClearGroup g);
// The tables the group empties, in order (each once).
QStringList ClearGroupTables(ClearGroup g);
// Rows kept elsewhere only for the group's rows, deleted with them (SQL statements).
QStringList ClearGroupFollowUps(ClearGroup g);
// Empties the groups in order, each in one transaction; "清空全部数据" also sets [curr] cr to "0".
// A failure rolls back the group it happened in (earlier groups stay emptied) and throws.
void ClearData(Database& main, const QList<ClearGroup>& groups);

// VACUUM of the store in use (SQLite in place, so the file is never missing; PostgreSQL
// VACUUM (ANALYZE)). False on failure.
bool CompactStore(Database& main);

} // namespace kw
