#pragma once
// The baseline of a "≤ k × raw" target: the statement text, its values written in, run in an
// open session of the engine's own library — sqlite3 on the store file, libpq on the server —
// with every row fetched and every value read as text, as the engine's client would print it.
// The session stays open for the whole run, so neither a process start nor a connection nor a
// cold cache is counted (a new sqlite3/psql process per run costs more than the statement and
// gave ratios below 1).
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QString>
#include <QVariantList>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include "data/database.h"

namespace kwbench {

class RawSession {
public:
    explicit RawSession(const kw::StoreConfig& c) {
        if (c.engine == kw::Engine::SQLite) {
            if (sqlite3_open_v2(c.sqlitePath.toUtf8().constData(), &m_lite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                throw kw::DbError(QStringLiteral("sqlite3_open_v2 failed"));
        } else {
            m_pg = PQconnectdb(c.pgConnection.toUtf8().constData());
            if (PQstatus(m_pg) != CONNECTION_OK) throw kw::DbError(QString::fromUtf8(PQerrorMessage(m_pg)));
        }
    }
    ~RawSession() {
        if (m_lite) sqlite3_close(m_lite);
        if (m_pg) PQfinish(m_pg);
    }
    RawSession(const RawSession&) = delete;
    RawSession& operator=(const RawSession&) = delete;

    // Milliseconds for the statements (';'-separated, each run to its last row); -1 on an error.
    double run(const QString& sql) {
        QElapsedTimer t;
        t.start();
        const QByteArray text = sql.toUtf8();
        if (m_lite) {
            const char* next = text.constData();
            while (next && *next) {
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(m_lite, next, -1, &st, &next) != SQLITE_OK) return -1;
                if (!st) break;   // only blanks were left
                const int n = sqlite3_column_count(st);
                int rc;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                sqlite3_finalize(st);
                if (rc != SQLITE_DONE) return -1;
            }
        } else {
            // Statements one by one, so each result is read as psql would read it.
            for (const QByteArray& one : text.split(';')) {
                if (one.trimmed().isEmpty()) continue;
                PGresult* r = PQexec(m_pg, one.constData());
                const ExecStatusType s = PQresultStatus(r);
                if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
                    PQclear(r);
                    return -1;
                }
                const int rows = PQntuples(r), cols = PQnfields(r);
                for (int i = 0; i < rows; ++i)
                    for (int j = 0; j < cols; ++j) benchmark::DoNotOptimize(PQgetvalue(r, i, j));
                PQclear(r);
            }
        }
        return double(t.nsecsElapsed()) / 1e6;
    }

private:
    sqlite3* m_lite = nullptr;
    PGconn* m_pg = nullptr;
};

// One session per store for the whole run.
inline RawSession& rawSession(kw::Database& db) {
    static std::map<QString, std::unique_ptr<RawSession>> sessions;
    const QString key = db.engine() == kw::Engine::SQLite ? db.config().sqlitePath : db.config().pgConnection;
    auto& s = sessions[key];
    if (!s) s = std::make_unique<RawSession>(db.config());
    return *s;
}

// A statement with its arguments written in as literals.
inline QString withLiterals(QString sql, const QVariantList& args) {
    for (const QVariant& a : args) {
        const QString text = a.typeId() == QMetaType::QString ? QLatin1Char('\'') + a.toString() + QLatin1Char('\'') : a.toString();
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, text);
    }
    return sql;
}

// The raw figure as the benchmark's time: the statements in the open session, once per iteration.
inline void rawIterations(benchmark::State& state, kw::Database& db, const QString& sql) {
    RawSession& raw = rawSession(db);
    raw.run(sql);   // once before measuring, as the measured side has run before
    for (auto _ : state) {
        const double ms = raw.run(sql);
        if (ms < 0) {
            state.SkipWithError("raw statement failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

} // namespace kwbench
