#include "support/store_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include "data/paths.h"

namespace kwtest {

std::string engineName(const testing::TestParamInfo<EngineParam>& info) {
    return info.param == EngineParam::SQLite ? "SQLite" : "PostgreSQL";
}

QString pgConnection() {
    static QString conn = [] {
        const QString base = qEnvironmentVariable("KW_TEST_PG");
        if (base.isEmpty()) return QString();
        // Each test executable works in its own database so ctest may run them side by side.
        QString dbname = QStringLiteral("kwt_") + QFileInfo(QCoreApplication::applicationFilePath()).baseName();
        dbname.replace(QLatin1Char('-'), QLatin1Char('_'));
        kw::StoreConfig admin; admin.engine = kw::Engine::PostgreSQL; admin.pgConnection = base;
        {
            kw::Database db(admin, false);
            if (db.query(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {dbname}).isEmpty())
                db.exec(QStringLiteral("CREATE DATABASE ") + dbname);
        }
        return kw::withDatabaseName(base, dbname);
    }();
    return conn;
}

void resetPostgres(const QString& connection) {
    kw::StoreConfig c; c.engine = kw::Engine::PostgreSQL; c.pgConnection = connection;
    kw::Database db(c, false);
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
            if (qEnvironmentVariable("KW_REQUIRE_PG") == u"1") FAIL() << "KW_TEST_PG is not set";
            GTEST_SKIP() << "no PostgreSQL server (KW_TEST_PG unset)";
        }
        resetPostgres(conn);
        stores = kw::OpenPostgresStores(conn);
    } else {
        stores = kw::OpenSqliteStores(dataDir, true);
    }
    kw::setCurrentStores(stores);
}

void StoreTest::TearDown() {
    kw::setCurrentStores({});
    stores = {};
}

kw::Stores StoreTest::openAgain() {
    if (GetParam() == EngineParam::PostgreSQL) return kw::OpenPostgresStores(pgConnection());
    return kw::OpenSqliteStores(dataDir, false);
}

} // namespace kwtest
