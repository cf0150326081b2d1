#pragma once
// Stores for tests: a fresh SQLite store in a temporary folder, and the same against the
// PostgreSQL server named by KW_TEST_PG (libpq keywords; password from PGPASSFILE).
// Suites are written once and instantiated for both engines with KW_BOTH_ENGINES.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "data/stores.h"

namespace kwtest {

enum class EngineParam { SQLite, PostgreSQL };
std::string engineName(const testing::TestParamInfo<EngineParam>& info);

// The PostgreSQL connection for this test process (a database of its own, named after the
// executable and the process id, so cases run side by side never share one), or empty when
// KW_TEST_PG is unset. With KW_REQUIRE_PG=1 an unset server is a failure, not a skip.
QString pgConnection();
// Drops this process's database, if one was made; for the end of the process.
void dropPgDatabase();

class StoreTest : public testing::TestWithParam<EngineParam> {
protected:
    void SetUp() override;
    void TearDown() override;
    // A second, independent pair of connections to the same stores (another workstation).
    kw::Stores openAgain();
    kw::Database& db() { return *stores.main; }
    kw::Database& lockDb() { return *stores.lock; }
    kw::Stores stores;
    QTemporaryDir home;        // program directory of the test (KW.ini, data/)
    QString dataDir;
};

// Drops every table of the test database so a suite starts from nothing.
void resetPostgres(const QString& connection);

} // namespace kwtest

#define KW_BOTH_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, \
        testing::Values(kwtest::EngineParam::SQLite, kwtest::EngineParam::PostgreSQL), kwtest::engineName)
