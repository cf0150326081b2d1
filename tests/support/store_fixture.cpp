/*
 * Gives each test case a fresh store, either SQLite in the case's temporary folder or PostgreSQL
 * in a database private to this process. pgConnection creates that database on its first call and
 * caches the connection string for the rest of the process. Each PostgreSQL case then wipes the
 * public schema before opening its stores, and dropPgDatabase removes the database when the
 * process ends.
 */
#include "support/store_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include "data/paths.h"

namespace kwtest {

std::string engineName(const testing::TestParamInfo<EngineParam>& info) {
    return info.param == EngineParam::SQLite ? "SQLite" : "PostgreSQL";
}

namespace {
QString g_pgDatabase;   // this process's database once created

QString pgDatabaseName() {
    // For example, executable "service-tests" with pid 4242 gives "kwt_service_tests_4242". The
    // name is lowercased and has hyphens replaced because PostgreSQL folds unquoted identifiers to
    // lower case and rejects hyphens in them.
    QString name = QStringLiteral("kwt_%1_%2")
                       .arg(QFileInfo(QCoreApplication::applicationFilePath()).baseName())
                       .arg(QCoreApplication::applicationPid());
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name.toLower();
}

kw::StoreConfig adminConfig(const QString& base) {
    kw::StoreConfig admin; admin.engine = kw::Engine::PostgreSQL; admin.pgConnection = base;
    return admin;
}
} // namespace

QString pgConnection() {
    // The static lambda runs once per process, so an empty result for an unset server is cached as
    // well.
    static QString conn = [] {
        const QString base = qEnvironmentVariable("KW_TEST_PG");
        if (base.isEmpty()) return QString();
        const QString dbname = pgDatabaseName();
        {
            // The scope closes the admin connection to the server's base database before the test
            // database is used.
            kw::Database db(adminConfig(base), false);
            // A leftover of an earlier process with the same id (one that crashed) starts afresh.
            db.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + dbname + QStringLiteral(" WITH (FORCE)"));
            db.exec(QStringLiteral("CREATE DATABASE ") + dbname);
        }
        // Recorded only after CREATE succeeded, so dropPgDatabase never drops a database this
        // process did not make.
        g_pgDatabase = dbname;
        return kw::withDatabaseName(base, dbname);
    }();
    return conn;
}

void dropPgDatabase() {
    if (g_pgDatabase.isEmpty()) return;
    try {
        kw::Database db(adminConfig(qEnvironmentVariable("KW_TEST_PG")), false);
        // FORCE: a connection a failed case left open must not keep the database alive.
        db.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + g_pgDatabase + QStringLiteral(" WITH (FORCE)"));
        g_pgDatabase.clear();
    } catch (const kw::DbError& e) {
        std::fprintf(stderr, "could not drop the test database %s: %s\n", qPrintable(g_pgDatabase), e.what());
    }
}

void resetPostgres(const QString& connection) {
    kw::StoreConfig c; c.engine = kw::Engine::PostgreSQL; c.pgConnection = connection;
    kw::Database db(c, false);
    // CASCADE removes every table in the schema, so each case starts from an empty store.
    db.exec(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
    db.exec(QStringLiteral("CREATE SCHEMA public"));
}

void StoreTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    kw::setProgramDir(home.path());
    dataDir = home.path() + QStringLiteral("/data");
    if (GetParam() == EngineParam::PostgreSQL) {
        const QString conn = pgConnection();
        if (conn.isEmpty()) {
            // With KW_REQUIRE_PG=1, a missing server fails the case instead of skipping it.
            if (qEnvironmentVariable("KW_REQUIRE_PG") == u"1") FAIL() << "KW_TEST_PG is not set";
            GTEST_SKIP() << "no PostgreSQL server (KW_TEST_PG unset)";
        }
        resetPostgres(conn);
        stores = kw::OpenPostgresStores(conn);
    } else {
        stores = kw::OpenSqliteStores(dataDir, true);
    }
    // Code under test that reads the current stores now gets this case's stores.
    kw::setCurrentStores(stores);
}

void StoreTest::TearDown() {
    // Report workers waiting for the next screen hold connections to this case's store too.
    kw::releaseAllConnections();
    stores = {};
}

kw::Stores StoreTest::openAgain() {
    // Reuses the cached connection and does not reset the schema, so it sees what the case has
    // written.
    if (GetParam() == EngineParam::PostgreSQL) return kw::OpenPostgresStores(pgConnection());
    return kw::OpenSqliteStores(dataDir, false);
}

} // namespace kwtest
