#pragma once
// Tables, indexes and initial contents of the stores, with a version and migration steps.
namespace kw { class Database; }

namespace kw::schema {
inline constexpr int kCurrentVersion = 11;

// True when the main store already holds the schema (the version table exists).
bool isInitialized(Database& db);
// Creates every table and index and the initial contents of a new main store, in one transaction.
void createMain(Database& db);
// Creates the lock table czs (on PostgreSQL inside the main database).
void createLock(Database& db);
// Stored schema version (0 when unknown).
int version(Database& db);
// Brings an existing main store up to kCurrentVersion, each step in its own transaction.
// Throws DbError when the store was written by a newer program.
void migrate(Database& db);
} // namespace kw::schema
