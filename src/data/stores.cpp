/*
 * Opens a station's main and lock stores and keeps the opened pair as the process-wide stores.
 * SQLite opens kwcy.dat and kwcz.dat in one folder; PostgreSQL opens one connection that serves as
 * both stores. prepareMain creates or migrates the main schema before the lock table is made.
 * After setCurrentStores, mainStore and lockStore hand out the stores and throw DbError while none
 * are set. Other holders register release callbacks, which releaseAllConnections runs before it
 * drops the stores.
 */
#include "data/stores.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include "data/schema.h"

namespace kw {

namespace {
Stores g_stores;
// Keyed by an id from a counter, so callbacks run in registration order and a removed id is never
// handed out again.
std::map<int, std::function<void()>> g_releases;
int g_nextRelease = 0;
} // namespace

static void prepareMain(Database& db, bool mayCreate) {
    // A store that has the schema is always migrated; a store without it is created only when
    // mayCreate allows, else it is refused.
    if (!schema::isInitialized(db)) {
        if (!mayCreate) throw DbError(QStringLiteral("数据库中没有本系统的数据表"));
        schema::createMain(db);
    } else {
        schema::migrate(db);
    }
}

Stores OpenSqliteStores(const QString& dataDir, bool createIfMissing, bool sharedFolder) {
    // The folder is made only when creating; the isDir check below then covers both cases.
    if (createIfMissing && !QDir().mkpath(dataDir))
        throw DbError(QStringLiteral("无法创建数据目录：") + QDir::toNativeSeparators(dataDir));
    if (!QFileInfo(dataDir).isDir())
        throw DbError(QStringLiteral("数据目录不存在：") + QDir::toNativeSeparators(dataDir));
    StoreConfig mc; mc.sqlitePath = dataDir + QStringLiteral("/kwcy.dat"); mc.sharedFolder = sharedFolder;
    StoreConfig lc; lc.sqlitePath = dataDir + QStringLiteral("/kwcz.dat"); lc.sharedFolder = sharedFolder;
    Stores s;
    s.main = std::make_shared<Database>(mc, createIfMissing);
    prepareMain(*s.main, createIfMissing);
    // The lock store holds nothing that must survive: it is recreated when missing.
    s.lock = std::make_shared<Database>(lc, true);
    if (!s.lock->hasTable(QStringLiteral("czs"))) schema::createLock(*s.lock);
    return s;
}

Stores OpenPostgresStores(const QString& connection) {
    StoreConfig c; c.engine = Engine::PostgreSQL; c.pgConnection = connection;
    Stores s;
    s.main = std::make_shared<Database>(c, false);
    prepareMain(*s.main, true);
    // On PostgreSQL czs lives in the main database, and lock shares the same Database object.
    if (!s.main->hasTable(QStringLiteral("czs"))) schema::createLock(*s.main);
    s.lock = s.main;
    return s;
}

Stores OpenStores(const StoreLocation& location) {
    switch (location.kind) {
    case StoreLocation::Postgres:
        // A connection text of only whitespace counts as none.
        if (location.pgConnection.trimmed().isEmpty())
            throw DbError(QStringLiteral("KW.ini 中没有设置数据库服务器连接（[dt] pglj）"));
        return OpenPostgresStores(location.pgConnection);
    case StoreLocation::NetworkDir:
        if (location.dataDir.isEmpty()) throw DbError(QStringLiteral("KW.ini 中没有设置数据目录（[dt] Path）"));
        return OpenSqliteStores(location.dataDir, false, true);
    case StoreLocation::LocalDir:
        break;
    }
    // Only the local folder may create a new store from nothing.
    return OpenSqliteStores(location.dataDir, true);
}

Stores ReopenStores(const StoreConfig& main) {
    if (main.engine == Engine::PostgreSQL) return OpenPostgresStores(main.pgConnection);
    // Never created anew: a store that vanished is an error, not an empty store.
    return OpenSqliteStores(QFileInfo(main.sqlitePath).absolutePath(), false, main.sharedFolder);
}

// The old stores are destroyed only when no copy taken from currentStores still holds them.
void setCurrentStores(Stores stores) { g_stores = std::move(stores); }

Stores currentStores() { return g_stores; }

Database& mainStore() {
    if (!g_stores.main) throw DbError(QStringLiteral("数据库尚未打开"));
    return *g_stores.main;
}

Database& lockStore() {
    if (!g_stores.lock) throw DbError(QStringLiteral("软件运行必要文件损坏！"));
    return *g_stores.lock;
}

bool hasCurrentStores() { return bool(g_stores.main); }

int addConnectionRelease(std::function<void()> release) {
    // Pre-increment, so the first id is 1.
    g_releases.emplace(++g_nextRelease, std::move(release));
    return g_nextRelease;
}

void removeConnectionRelease(int id) { g_releases.erase(id); }

void releaseAllConnections() {
    // The holders first, while the stores still answer (a PostgreSQL worker's query is
    // cancelled through them). A release may remove its own entry: walk a copy.
    const auto releases = g_releases;
    for (const auto& [id, release] : releases) release();
    // Dropping g_stores closes the stores only when no copy from currentStores is still held
    // elsewhere.
    g_stores = {};
}

} // namespace kw
