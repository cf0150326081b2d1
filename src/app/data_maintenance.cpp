#include "app/data_maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include "app/station_presence.h"
#include "data/database.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/settings.h"
#include "data/stores.h"

namespace kw {

QString DefaultBackupFolder() { return programPath(QStringLiteral("backup")); }
QString BackupFileIn(const QString& folder) { return QDir(folder).filePath(QStringLiteral("dat_bak.dat")); }
QString DefaultRestoreFile() { return BackupFileIn(DefaultBackupFolder()); }
QString BackupWorkFile(const QString& folder) { return QDir(folder).filePath(QStringLiteral("dat_bak.dat.part")); }

namespace {

const QString kNotABackup = QStringLiteral("所选文件不是本系统的备份文件，无法恢复！");

QString stamp(const QDateTime& at) { return at.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

bool renameOver(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A short-lived connection of its own to a SQLite file, outside Database: it must not turn
// the file into a WAL store nor create it when missing.
class RawSqlite {
public:
    RawSqlite(const QString& path, bool readOnly) {
        static QAtomicInt counter;
        m_name = QStringLiteral("kw-raw-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        m_open = db.open();
        if (!m_open) m_error = db.lastError().text();
    }
    ~RawSqlite() {
        { QSqlDatabase db = QSqlDatabase::database(m_name, false); db.close(); }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool open() const { return m_open; }
    QString error() const { return m_error; }
    // The named column of each row; nullopt when the statement fails.
    std::optional<QStringList> column(const QString& sql, const QString& name) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql)) { m_error = q.lastError().text(); return std::nullopt; }
        QStringList out;
        while (q.next()) out << q.value(name).toString();
        return out;
    }
private:
    QString m_name, m_error;
    bool m_open = false;
};

// The tables a store of this system must hold: all that clearing knows, the operators and
// the settings tables.
QStringList requiredTables() {
    QStringList t = ClearGroupTables(ClearGroup::All);
    t << QStringLiteral("czyh") << QStringLiteral("jfsz") << QStringLiteral("mlsz") << QStringLiteral("jzqzsz")
      << QStringLiteral("kw_schema");
    return t;
}

// Empty when path is a sound SQLite store of this system; else the operator's message.
// readWrite also makes it a single file (rollback journal), as a backup must be.
QString checkSqliteStoreFile(const QString& path, bool readWrite) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3", 16)) return kNotABackup;
    f.close();
    RawSqlite db(path, !readWrite);
    if (!db.open()) return kNotABackup;
    if (readWrite && !db.column(QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("journal_mode"))) return kNotABackup;
    const auto integrity = db.column(QStringLiteral("PRAGMA integrity_check"), QStringLiteral("integrity_check"));
    if (!integrity || integrity->value(0) != u"ok") return QStringLiteral("备份文件已损坏，无法恢复！");
    const auto tables = db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), QStringLiteral("name"));
    if (!tables) return kNotABackup;
    for (const QString& t : requiredTables())
        if (!tables->contains(t, Qt::CaseInsensitive)) return kNotABackup;
    const auto version = db.column(QStringLiteral("SELECT MAX(version) AS version FROM kw_schema"), QStringLiteral("version"));
    const int v = version ? version->value(0).toInt() : 0;
    if (v < 1) return kNotABackup;
    if (v > schema::kCurrentVersion)
        return QStringLiteral("备份文件的数据库版本(%1)高于本程序支持的版本(%2)，无法恢复！").arg(v).arg(schema::kCurrentVersion);
    return {};
}

QString pgTool(const QString& name) {
    const QString versioned = QStringLiteral("/usr/lib/postgresql/15/bin/") + name;
    if (QFileInfo(versioned).isExecutable()) return versioned;
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? name : found;
}

struct ToolRun { bool ok = false; QByteArray out; QString error; };
ToolRun runPgTool(const QString& tool, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(kPgConnectTimeoutSeconds));
    p.setProcessEnvironment(env);
    p.start(pgTool(tool), args);
    ToolRun r;
    if (!p.waitForStarted(10000)) { r.error = tool + QStringLiteral(" 无法启动"); return r; }
    p.closeWriteChannel();
    p.waitForFinished(-1);   // a dump of a big store takes as long as it takes; the caller is off the GUI thread
    r.out = p.readAllStandardOutput();
    r.error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

QString checkPgDump(const QString& file) {
    const ToolRun list = runPgTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
    if (!list.ok || !list.out.contains(" TABLE public kw_schema ")) return kNotABackup;
    return {};
}

MaintenanceOutcome failed(const QString& detail) { return {false, detail}; }

// Copies the SQLite store at source into a new file at target with SQLite's online backup.
// The source connection holds one read transaction for the whole copy, so every page comes
// from one snapshot (no restart when another workstation commits meanwhile), and in WAL
// mode that snapshot does not hold up the writers. Empty on success, else why not.
QString copySqliteStore(const QString& source, const QString& target, std::atomic<int>* percent) {
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    auto finish = [&](const QString& why) {
        if (src) { sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr); sqlite3_close_v2(src); }
        if (dst) sqlite3_close_v2(dst);
        return why;
    };
    auto error = [](sqlite3* db) { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"); };
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return finish(error(src));
    sqlite3_busy_timeout(src, 10000);
    if (sqlite3_exec(src, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return finish(error(src));
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return finish(error(dst));
    // The work file needs no journal nor a flush per step: a copy cut short is thrown away,
    // and the finished one is flushed once before it is checked and renamed into place.
    sqlite3_exec(dst, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) return finish(error(dst));
    int rc = SQLITE_OK;
    // The copy is flushed as it grows: left to pile up in the page cache, its dirty pages make
    // the kernel hold up every writer on the disk, the other workstations' commits included.
    QFile flush(target);
    flush.open(QIODevice::ReadOnly);
    int steps = 0;
    // Steps of 4 MiB at the usual page size: the progress moves, the copy stays one snapshot.
    while ((rc = sqlite3_backup_step(b, 1024)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc != SQLITE_OK) sqlite3_sleep(20);
        // Writeback is started, not waited for: the copy goes on while the disk catches up.
        if (flush.isOpen() && ++steps % 4 == 0) ::sync_file_range(flush.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        if (percent) {
            const int total = sqlite3_backup_pagecount(b);
            if (total > 0) *percent = int(qint64(total - sqlite3_backup_remaining(b)) * 100 / total);
        }
    }
    const int done = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || done != SQLITE_OK) return finish(QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : done)));
    // While the snapshot was held the writers' log could not be folded back into the store,
    // so it grew. The first checkpoint after it would flush all of that inside some
    // workstation's commit: the log is flushed here first, and the checkpoint run from here.
    {
        QFile wal(source + QStringLiteral("-wal"));
        if (wal.open(QIODevice::ReadOnly)) ::fdatasync(wal.handle());
    }
    sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(src, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return finish({});
}

void pruneDatedCopies(const QString& folder) {
    QDir dir(folder);
    QStringList dated = dir.entryList({QStringLiteral("dat_bak_*.dat")}, QDir::Files, QDir::Name);
    while (dated.size() > kDatedBackupsKept) dir.remove(dated.takeFirst());
}

} // namespace

MaintenanceOutcome BackupStore(const StoreConfig& main, const QString& folder, const QDateTime& at, std::atomic<int>* percent) {
    if (!QDir().mkpath(folder)) return failed(QStringLiteral("无法建立备份目录：") + QDir::toNativeSeparators(folder));
    const QString work = BackupWorkFile(folder);
    QFile::remove(work);
    auto fail = [&](const QString& why) { QFile::remove(work); return failed(why); };
    try {
        if (main.engine == Engine::PostgreSQL) {
            // Light compression: most of the size goes at a fraction of the default's time.
            const ToolRun dump = runPgTool(QStringLiteral("pg_dump"),
                                           {QStringLiteral("--format=custom"), QStringLiteral("--compress=1"), QStringLiteral("--file=") + work,
                                            QStringLiteral("--dbname=") + main.pgConnection});
            if (!dump.ok) return fail(dump.error);
            if (!checkPgDump(work).isEmpty()) return fail(QStringLiteral("备份文件校验失败"));
        } else {
            if (!QFileInfo(main.sqlitePath).isFile()) return fail(QStringLiteral("找不到数据库文件：") + QDir::toNativeSeparators(main.sqlitePath));
            if (QString why = copySqliteStore(main.sqlitePath, work, percent); !why.isEmpty()) return fail(why);
            if (QString why = checkSqliteStoreFile(work, true); !why.isEmpty()) return fail(QStringLiteral("备份文件校验失败：") + why);
        }
    } catch (const DbError& e) {
        return fail(e.message());
    }
    {
        // On disk before it takes the backup's name: a power cut must not leave a torn copy there.
        QFile f(work);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0) return fail(QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(work));
    }
    const QString dated = QDir(folder).filePath(QStringLiteral("dat_bak_%1.dat").arg(stamp(at)));
    QFile::remove(dated);
    // A backup file is never written again once in place, so the dated copy can share its
    // data (a second name) instead of taking the time and room of a second copy.
    if (::link(QFile::encodeName(work).constData(), QFile::encodeName(dated).constData()) != 0 && !QFile::copy(work, dated))
        return fail(QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(dated));
    if (!renameOver(work, BackupFileIn(folder))) return fail(QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(BackupFileIn(folder)));
    pruneDatedCopies(folder);
    return {true, {}};
}

Refusal RestoreFileRefusal(const StoreConfig& main, const QString& file) {
    if (!QFileInfo(file).isFile()) return Refusal::because(QStringLiteral("恢复文件不存在：") + QDir::toNativeSeparators(file));
    return Refusal::because(main.engine == Engine::PostgreSQL ? checkPgDump(file) : checkSqliteStoreFile(file, false));
}

Refusal OtherStationsRefusal(Database& main, Database& lock, const QString& action) {
    const QStringList others = OtherStations(main, lock, QDateTime::currentSecsSinceEpoch());
    if (others.isEmpty()) return {};
    return Refusal::because(QStringLiteral("其他站点正在使用数据库，请先退出其他站点后再%1！\n（%2）").arg(action, others.join(QStringLiteral("、"))));
}

void ClearAllTableLocks(Database& main, Database& lock) {
    main.exec(QStringLiteral("UPDATE ctb SET 操作锁定 = ?"), {false});
    lock.exec(QStringLiteral("DELETE FROM czs"));
}

MaintenanceOutcome RestoreStore(const StoreConfig& main, const QString& file, const QString& asideFolder, const QDateTime& at) {
    try {
        if (main.engine == Engine::PostgreSQL) {
            if (const Refusal why = RestoreFileRefusal(main, file); why.refused()) return failed(why.message());
            if (!QDir().mkpath(asideFolder)) return failed(QStringLiteral("无法建立目录：") + QDir::toNativeSeparators(asideFolder));
            const QString aside = QDir(asideFolder).filePath(QStringLiteral("before_restore_%1.dat").arg(stamp(at)));
            const ToolRun dump = runPgTool(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + aside,
                                                                        QStringLiteral("--dbname=") + main.pgConnection});
            if (!dump.ok) return failed(QStringLiteral("无法保存当前数据：") + dump.error);
            const ToolRun restore = runPgTool(QStringLiteral("pg_restore"),
                                              {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                                               QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                               QStringLiteral("--dbname=") + main.pgConnection, file});
            if (!restore.ok) return failed(restore.error);
            Stores s = OpenPostgresStores(main.pgConnection);
            ClearAllTableLocks(*s.main, *s.lock);
            return {true, {}};
        }

        const QString target = main.sqlitePath;
        const QString dataDir = QFileInfo(target).absolutePath();
        // The file is swapped: this process must hold no connection to it (a worker's included).
        if (Database::openConnections(main) > 0) return failed(QStringLiteral("本程序仍有连接在使用当前数据库"));
        // The copy is checked, not the source: what is checked is what goes into place.
        if (!QFileInfo(file).isFile()) return failed(RestoreFileRefusal(main, file).message());
        const QString incoming = target + QStringLiteral(".restore");
        QFile::remove(incoming);
        if (!QFile::copy(file, incoming)) return failed(QStringLiteral("无法复制恢复文件"));
        QFile(incoming).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (QString why = checkSqliteStoreFile(incoming, true); !why.isEmpty()) { QFile::remove(incoming); return failed(why); }
        if (QFileInfo::exists(target)) {
            // The current store becomes a single file (its WAL folded in), then gets a
            // second name, so it is never missing: the checked copy replaces it in one rename.
            {
                RawSqlite old(target, false);
                if (!old.open() || !old.column(QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("journal_mode"))) {
                    QFile::remove(incoming);
                    return failed(QStringLiteral("当前数据库正在使用中"));
                }
            }
            const QString aside = QDir(dataDir).filePath(QStringLiteral("kwcy_before_restore_%1.dat").arg(stamp(at)));
            QFile::remove(aside);
            if (::link(QFile::encodeName(target).constData(), QFile::encodeName(aside).constData()) != 0 &&
                !QFile::copy(target, aside)) {
                QFile::remove(incoming);
                return failed(QStringLiteral("无法保留当前数据库"));
            }
        }
        if (!renameOver(incoming, target)) { QFile::remove(incoming); return failed(QStringLiteral("无法替换数据库文件")); }
        Stores s = OpenSqliteStores(dataDir, false, main.sharedFolder);
        ClearAllTableLocks(*s.main, *s.lock);
        return {true, {}};
    } catch (const DbError& e) {
        return failed(e.message());
    }
}

// ---- clearing ----------------------------------------------------------------------------

QString ClearGroupCaption(ClearGroup g) {
    switch (g) {
    case ClearGroup::All: return QStringLiteral("清空全部数据");
    case ClearGroup::Logistics: return QStringLiteral("清空物流数据");
    case ClearGroup::Basic: return QStringLiteral("清空基本数据");
    case ClearGroup::Stock: return QStringLiteral("清空库存数据");
    case ClearGroup::Business: return QStringLiteral("清空营业数据");
    case ClearGroup::Finance: return QStringLiteral("清空财务数据");
    }
    return {};
}

QString ClearGroupNote(ClearGroup g) {
    switch (g) {
    case ClearGroup::All: return {};
    case ClearGroup::Logistics: return QStringLiteral("（包括采购单、退货单、及明细）");
    case ClearGroup::Basic: return QStringLiteral("（包括房台、菜品等）");
    case ClearGroup::Stock: return QStringLiteral("（包括库存数据、库存盘点表等）");
    case ClearGroup::Business: return QStringLiteral("（包括所有消费营业单据）");
    case ClearGroup::Finance: return QStringLiteral("（包括收入单据、支出单据、及明细）");
    }
    return {};
}

QStringList ClearGroupTables(ClearGroup g) {
    switch (g) {
    case ClearGroup::All:
        return QStringList{"cgjl", "cgxx", "cklb", "czb", "czydlxx", "dbb", "dbxx", "ghs", "hyb", "hydj", "jbb", "jfdh", "jflx",
                           "kcb", "kcbxx", "pdb", "spb", "splb", "srxm", "srzc", "tcb", "tccf", "thd", "thxx", "xhb", "xhck",
                           "ydxx", "ygb", "ygtc", "zdb", "zdxx", "zwb", "ctb", "qyb", "xfb", "btzt", "btxx"};
    case ClearGroup::Logistics: return QStringList{"cgjl", "cgxx", "thd", "thxx"};
    case ClearGroup::Basic: return QStringList{"ctb", "spb", "splb", "qyb", "xfb", "btzt", "btxx"};
    case ClearGroup::Stock: return QStringList{"kcb", "kcbxx", "pdb"};
    case ClearGroup::Business: return QStringList{"ydxx", "zdb", "zdxx"};
    case ClearGroup::Finance: return QStringList{"srzc", "srxm"};
    }
    return {};
}

QStringList ClearGroupFollowUps(ClearGroup g) {
    switch (g) {
    case ClearGroup::Basic:
        // Set-meal components and commission settings exist only for their products.
        return {QStringLiteral("DELETE FROM tccf WHERE 套餐编号 NOT IN (SELECT 商品编号 FROM spb) "
                               "OR 商品编号 NOT IN (SELECT 商品编号 FROM spb)"),
                QStringLiteral("DELETE FROM ygtc WHERE 商品编号 NOT IN (SELECT 商品编号 FROM spb)")};
    case ClearGroup::Business:
        // Commission bookings belong to their settled bills.
        return {QStringLiteral("DELETE FROM tcb WHERE 结账单号 NOT IN (SELECT 结账单号 FROM zdb)")};
    default:
        return {};
    }
}

void ClearData(Database& main, const QList<ClearGroup>& groups) {
    for (ClearGroup g : kClearGroups) {
        if (!groups.contains(g)) continue;
        Transaction tx(main);
        for (const QString& t : ClearGroupTables(g)) main.exec(QStringLiteral("DELETE FROM ") + t);
        for (const QString& sql : ClearGroupFollowUps(g)) main.exec(sql);
        tx.commit();
        if (g == ClearGroup::All) WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), QStringLiteral("0"));
    }
}

bool CompactStore(Database& main) {
    try {
        if (main.isPostgres()) {
            // The store's own tables: the shared catalogs belong to the server's owner.
            QStringList tables;
            for (const Row r : main.query(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()")))
                tables << r.text(QStringLiteral("tablename"));
            if (!tables.isEmpty()) main.exec(QStringLiteral("VACUUM (ANALYZE) ") + tables.join(QStringLiteral(", ")));
        }
        else main.compact();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace kw
