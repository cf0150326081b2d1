#pragma once
// The two stores of a station: the main store (all business tables) and the lock store
// (table czs). On SQLite they are kwcy.dat and kwcz.dat in the data directory; on
// PostgreSQL both live in one database and share one connection.
#include <functional>
#include <memory>
#include <QString>
#include "data/database.h"
#include "data/settings.h"

namespace kw {

struct Stores {
    std::shared_ptr<Database> main;
    std::shared_ptr<Database> lock;
};

// Opens both stores at a location. A new local store (the program directory's data folder,
// or an empty PostgreSQL database) is created with its schema and initial contents; a
// network folder without kwcy.dat is refused. Brings an older schema up to date.
// Throws DbError with a message fit for the operator.
Stores OpenStores(const StoreLocation& location);
// sharedFolder: the folder is shared with other machines (rollback journal instead of WAL).
Stores OpenSqliteStores(const QString& dataDir, bool createIfMissing, bool sharedFolder = false);
Stores OpenPostgresStores(const QString& connection);

// Opens again the stores whose main store has this configuration: the store a session works
// on, whatever KW.ini says by now (a changed setting takes effect at the next start).
Stores ReopenStores(const StoreConfig& main);

// Process-wide stores of the running application (set after a successful open).
void setCurrentStores(Stores stores);
Stores currentStores();   // shared handles that keep the stores alive
Database& mainStore();
Database& lockStore();
bool hasCurrentStores();

// Holders of connections besides the process-wide stores (a screen's worker thread, a screen
// keeping a service over the stores) register how to let go of them; they open again at their
// next use. GUI thread only.
int addConnectionRelease(std::function<void()> release);
void removeConnectionRelease(int id);
// Runs every registered release, then drops the process-wide stores: afterwards no connection
// of this process is open, as a step that replaces the store (a restore) needs.
void releaseAllConnections();

} // namespace kw
