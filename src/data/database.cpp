#include "data/database.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QDir>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <utility>
#include "data/paths.h"

namespace kw {

struct StatementCache {
    QHash<QString, QSqlQuery> prepared;
    QSqlQuery direct;
    // Statements dropped inside a failed transaction: PostgreSQL cannot free them before the
    // transaction ends, so they are let go after it.
    QList<QSqlQuery> discarded;
};

DbError::DbError(const QString& message, const QString& sqlState)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState) {}

bool DbError::isConflict() const {
    return m_sqlState == u"40P01" || m_sqlState == u"40001";   // deadlock_detected, serialization_failure
}

CommitUnknownError::CommitUnknownError(const QString& why)
    : DbError(QString::fromUtf16(kCommitUnknownMessage) + (why.isEmpty() ? QString() : QStringLiteral("\n") + why)) {}

// ---- Row / RowSet ---------------------------------------------------------------------

QVariant Row::at(int pos) const {
    if (!m_data || m_index < 0 || m_index >= m_data->rows.size())
        throw DbError(QStringLiteral("没有这一行数据"));
    const QVariantList& r = m_data->rows.at(m_index);
    if (pos < 0 || pos >= r.size())
        throw DbError(QStringLiteral("字段位置 %1 超出范围").arg(pos));
    return r.at(pos);
}

QVariant Row::value(const QString& column) const {
    // The names are kept lower-cased; most names asked for (all the Chinese ones) are found
    // as they are, without a lower-cased copy per cell.
    int pos = m_data ? m_data->index.value(column, -1) : -1;
    if (pos < 0 && m_data) pos = m_data->index.value(column.toLower(), -1);
    if (pos < 0) throw DbError(QStringLiteral("找不到字段：") + column);
    return at(pos);
}

QVariant Row::value(QStringView column) const {
    return value(QString::fromRawData(column.data(), column.size()));
}

Column RowSet::column(QStringView name) const {
    const int pos = columnIndex(name.toString());
    if (pos < 0) throw DbError(QStringLiteral("找不到字段：") + name.toString());
    return Column(pos);
}

bool Row::flag(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"1" || s == u"true" || s == u"t";
    }
    return v.toBool();
}

// ---- Database -------------------------------------------------------------------------

namespace {
QAtomicInt g_connCounter;

// Every open connection of this process, on any thread: its name and the store it is open on.
QMutex g_openLock;
QHash<QString, QString> g_open;

QString storeKey(const StoreConfig& c) {
    return c.engine == Engine::SQLite ? QFileInfo(c.sqlitePath).absoluteFilePath() : QStringLiteral("pg:") + c.pgConnection;
}

// Splits libpq keyword=value text into Qt's connection fields; the rest goes to connect options.
void applyPgConnection(QSqlDatabase& db, const QString& conninfo) {
    QStringList extra;
    const QStringList parts = conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString val = part.mid(eq + 1).trimmed();
        if (key == u"host" || key == u"hostaddr") db.setHostName(val);
        else if (key == u"port") db.setPort(val.toInt());
        else if (key == u"dbname") db.setDatabaseName(val);
        else if (key == u"user") db.setUserName(val);
        else if (key == u"password") continue;   // never taken from configuration; libpq's password file or PGPASSWORD supplies it
        else extra << key + QLatin1Char('=') + val;
    }
    // An unreachable server must never hang the window.
    bool hasTimeout = false;
    for (const QString& e : extra) hasTimeout = hasTimeout || e.startsWith(QStringLiteral("connect_timeout="));
    if (!hasTimeout) extra << QStringLiteral("connect_timeout=%1").arg(kPgConnectTimeoutSeconds);
    if (!extra.isEmpty()) db.setConnectOptions(extra.join(QLatin1Char(';')));
}

QString describe(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.driverText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    return text;
}

// The PostgreSQL driver reports the SQLSTATE as the native code; SQLite's numeric codes
// are of no use above this layer.
QString sqlStateOf(Engine engine, const QSqlError& e) {
    return engine == Engine::PostgreSQL ? e.nativeErrorCode() : QString();
}

// Every value is bound, but a NUL inside a text would still cut it short (PostgreSQL refuses
// the statement with a bare syntax error): such a value never reaches the store.
void refuseNulText(const QVariantList& params) {
    for (const QVariant& p : params)
        if (p.typeId() == QMetaType::QString && p.toString().contains(QChar(u'\0')))
            throw DbError(QString::fromUtf16(kNulCharacterMessage));
}
} // namespace

QString withDatabaseName(const QString& pgConnection, const QString& dbname) {
    QStringList parts;
    for (const QString& p : pgConnection.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!p.startsWith(QStringLiteral("dbname="))) parts << p;
    parts << QStringLiteral("dbname=") + dbname;
    return parts.join(QLatin1Char(' '));
}

Database::Database(const StoreConfig& config, bool createIfMissing)
    : m_config(config), m_cache(std::make_unique<StatementCache>()) {
    m_connName = QStringLiteral("kw-%1").arg(g_connCounter.fetchAndAddRelaxed(1));
    if (m_config.engine == Engine::SQLite && !createIfMissing && !QFileInfo::exists(m_config.sqlitePath))
        throw DbError(QStringLiteral("找不到数据库文件：") + QDir::toNativeSeparators(m_config.sqlitePath));
    open();
}

Database::~Database() { close(); }

void Database::open() {
    QSqlDatabase db;
    if (m_config.engine == Engine::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connName);
        db.setDatabaseName(m_config.sqlitePath);
        // Another workstation process may hold the write lock for a moment: wait, do not fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connName);
        applyPgConnection(db, m_config.pgConnection);
    }
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(m_connName);
        throw DbError(QStringLiteral("数据库驱动不可用：") +
                      (m_config.engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL")));
    }
    if (!db.open()) {
        const QString why = describe(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connName);
        throw DbError(QStringLiteral("无法打开数据库：") + why);
    }
    QSqlQuery q(db);
    if (m_config.engine == Engine::SQLite) {
        const QString wanted = m_config.sharedFolder ? QStringLiteral("delete") : QStringLiteral("wal");
        QString mode;
        if (q.exec(QStringLiteral("PRAGMA journal_mode=") + wanted) && q.next()) mode = q.value(QStringLiteral("journal_mode")).toString().toLower();
        q.finish();
        // A shared store still in WAL (another machine holds it open that way) would corrupt.
        if (m_config.sharedFolder && mode != wanted) {
            q = QSqlQuery();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connName);
            throw DbError(QStringLiteral("无法以共享方式打开网络数据库（日志模式：%1），请先关闭其它工作站后重试。").arg(mode));
        }
        q.exec(QStringLiteral("PRAGMA synchronous=%1").arg(m_config.sharedFolder ? QStringLiteral("FULL") : QStringLiteral("NORMAL")));
        // The page cache stays at SQLite's default (2 MB); the system's file cache is what keeps
        // a store of hundreds of MB warm, for every connection of the process. Measured on three
        // years of bills: a 64 MB cache (or a memory map of the file) cost twice the CPU time
        // on a year of sale lines, wider than any such cache (every page copied into memory
        // no CPU cache holds), and 2-3 times as much on a new connection's first wide read,
        // and gained nothing on a warm one.
    } else {
        q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        // The server's JIT compiles any statement it costs above a threshold, and the cost of a
        // range grows with the table, not the range: a year's sums on a three-year store spent
        // more compiling (and loading the compiler into each new connection) than running.
        q.exec(QStringLiteral("SET jit TO off"));
    }
    QMutexLocker l(&g_openLock);
    g_open.insert(m_connName, storeKey(m_config));
}

int Database::openConnections(const StoreConfig& store) {
    const QString key = storeKey(store);
    QMutexLocker l(&g_openLock);
    int n = 0;
    for (const QString& k : std::as_const(g_open)) n += k == key;
    return n;
}

void Database::close() {
    {
        QMutexLocker l(&g_openLock);
        g_open.remove(m_connName);
    }
    m_cache->prepared.clear();
    m_cache->direct = QSqlQuery();
    if (!QSqlDatabase::contains(m_connName)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_connName);
}

// Runs f; on a failure outside a transaction the connection is re-opened and f runs once more.
// Inside a transaction a retry would lose the earlier statements, so the failure goes up.
template <class F>
auto Database::withRetry(const QString& sql, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const DbError& e) {
        if (m_txDepth > 0) { failTransaction(e); throw; }
    }
    close();
    open();
    return f();
}

// Statements with parameters are prepared once per connection and kept: PostgreSQL then
// needs one round trip per execution, SQLite skips parsing. Statements without parameters
// (DDL among them, which PostgreSQL cannot prepare) run directly.
QSqlQuery& Database::statement(const QString& sql, const QVariantList& params) {
    QSqlDatabase db = QSqlDatabase::database(m_connName, false);
    if (!db.isOpen()) throw DbError(QStringLiteral("数据库连接已断开"));
    if (m_injectedFailures > 0) {
        if (m_injectAfter > 0) --m_injectAfter;
        else { --m_injectedFailures; throw DbError(QStringLiteral("模拟的数据库故障")); }
    }
    if (params.isEmpty()) {
        const QString head = sql.trimmed().left(6).toUpper();
        if (head == u"CREATE" || head == u"ALTER " || head == u"DROP T" || head == u"DROP I")
            m_cache->prepared.clear();
        m_cache->direct = QSqlQuery(db);
        m_cache->direct.setForwardOnly(true);
        if (!m_cache->direct.exec(sql))
            throw DbError(describe(m_cache->direct.lastError()) + QStringLiteral("\nSQL: ") + sql,
                          sqlStateOf(m_config.engine, m_cache->direct.lastError()));
        return m_cache->direct;
    }
    auto it = m_cache->prepared.find(sql);
    if (it == m_cache->prepared.end()) {
        if (m_cache->prepared.size() >= 256) m_cache->prepared.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(describe(q.lastError()) + QStringLiteral("\nSQL: ") + sql);
        it = m_cache->prepared.insert(sql, q);
    }
    QSqlQuery& q = it.value();
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& p = params.at(i);
        // A null QString is still text: store '' (NULL is bound only as an empty QVariant).
        if (p.typeId() == QMetaType::QString && p.toString().isNull()) q.bindValue(i, QStringLiteral(""));
        else q.bindValue(i, p);
    }
    if (!q.exec()) {
        const QString why = describe(q.lastError());
        const QString state = sqlStateOf(m_config.engine, q.lastError());
        if (m_txDepth > 0) m_cache->discarded << it.value();
        m_cache->prepared.erase(it);
        throw DbError(why + QStringLiteral("\nSQL: ") + sql, state);
    }
    return q;
}

RowSet Database::query(const QString& sql, const QVariantList& params) {
    refuseNulText(params);
    return withRetry(sql, [&] {
        QSqlQuery& q = statement(sql, params);
        RowSet rs;
        RowData& d = *rs.m_data;
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        for (int i = 0; i < n; ++i) {
            d.columns << rec.fieldName(i);
            d.index.insert(rec.fieldName(i).toLower(), i);
        }
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) row << q.value(i);
            d.rows << row;
        }
        q.finish();   // releases SQLite's read snapshot at once
        return rs;
    });
}

int Database::exec(const QString& sql, const QVariantList& params) {
    refuseNulText(params);
    try {
        QSqlQuery& q = statement(sql, params);
        const int n = q.numRowsAffected();
        q.finish();
        return n;
    } catch (const DbError& e) {
        if (m_txDepth > 0) { failTransaction(e); throw; }
        // The statement may have been carried out before the answer was lost: never re-run
        // it, but give the next call a working connection when this one is gone.
        bool alive = false;
        {
            QSqlDatabase db = QSqlDatabase::database(m_connName, false);
            if (db.isOpen()) {
                QSqlQuery probe(db);
                alive = probe.exec(QStringLiteral("SELECT 1"));
            }
        }
        if (!alive) {
            try { close(); open(); } catch (const DbError&) {}
        }
        throw;
    }
}

QString Database::lockOwner() const { return m_lockOwner.isEmpty() ? workstationId() : m_lockOwner; }

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    const RowSet rs = query(sql, params);
    if (rs.isEmpty() || rs.columns().isEmpty()) return {};
    return rs.first().at(0);   // the one column, whatever its name
}

void Database::execScript(const QString& script) {
    const QStringList statements = script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    for (QString s : statements) {
        s = s.trimmed();
        if (s.endsWith(QLatin1Char(';'))) s.chop(1);
        if (!s.isEmpty()) exec(s);
    }
}

bool Database::hasTable(const QString& table) {
    if (isPostgres())
        return !query(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = ?"),
                      {table.toLower()}).isEmpty();
    return !query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).isEmpty();
}

QString Database::numericValue(const QString& column) const {
    if (isPostgres())
        return QStringLiteral("(CASE WHEN %1 ~ '^[0-9]{1,18}$' THEN CAST(%1 AS BIGINT) END)").arg(column);
    return QStringLiteral("(CASE WHEN %1 <> '' AND length(%1) <= 18 AND %1 NOT GLOB '*[^0-9]*' THEN CAST(%1 AS INTEGER) END)").arg(column);
}

QString Database::containsLike(const QString& column) const {
    return column + (isPostgres() ? QStringLiteral(" ILIKE ? ESCAPE '!'") : QStringLiteral(" LIKE ? ESCAPE '!'"));
}

QString Database::likePattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_') escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString Database::autoKey() const {
    return isPostgres() ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                        : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString Database::forUpdate() const { return isPostgres() ? QStringLiteral(" FOR UPDATE") : QString(); }

void Database::compact() {
    if (m_txDepth > 0) throw DbError(QStringLiteral("事务中不能压缩数据库"));
    exec(QStringLiteral("VACUUM"));
}

void Database::begin() {
    if (m_txDepth == 0) {
        // Nothing has been written yet, so beginning may be retried on a fresh connection.
        withRetry(QString(), [&] {
            QSqlDatabase db = QSqlDatabase::database(m_connName, false);
            if (!db.isOpen()) throw DbError(QStringLiteral("无法开始事务：数据库连接已断开"));
            if (m_config.engine == Engine::SQLite) {
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                    throw DbError(QStringLiteral("无法开始事务：") + describe(q.lastError()));
            } else if (!db.transaction()) {
                throw DbError(QStringLiteral("无法开始事务：") + describe(db.lastError()));
            }
            return 0;
        });
        m_txFailed = false;
        m_txConflict.clear();
    }
    ++m_txDepth;
}

// Ends the outermost transaction with COMMIT or ROLLBACK; false when the engine refused.
static bool endTransaction(QSqlDatabase& db, Engine engine, StatementCache& cache, bool commit, QString* why,
                           QString* state = nullptr) {
    const auto done = qScopeGuard([&] { cache.discarded.clear(); });
    if (engine == Engine::SQLite) {
        QSqlQuery q(db);
        if (q.exec(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"))) return true;
        if (why) *why = describe(q.lastError());
        return false;
    }
    if (commit ? db.commit() : db.rollback()) return true;
    if (why) *why = describe(db.lastError());
    if (state) *state = sqlStateOf(engine, db.lastError());
    return false;
}

// A statement of the open transaction failed: the transaction can only be rolled back. A
// conflict is remembered, so that the commit a caller may still attempt reports it as such.
void Database::failTransaction(const DbError& e) {
    m_txFailed = true;
    if (e.isConflict()) m_txConflict = e.sqlState();
}

void Database::commit() {
    if (m_txDepth <= 0) throw DbError(QStringLiteral("没有进行中的事务"));
    if (--m_txDepth > 0) return;
    QSqlDatabase db = QSqlDatabase::database(m_connName, false);
    if (m_txFailed) {
        endTransaction(db, m_config.engine, *m_cache, false, nullptr);
        m_txFailed = false;
        throw DbError(QStringLiteral("事务中有操作失败，已全部撤销"), std::exchange(m_txConflict, {}));
    }
    QString why, state;
    const bool committed = endTransaction(db, m_config.engine, *m_cache, true, &why, &state);
    if (committed && m_loseNextCommit) {
        m_loseNextCommit = false;
        db = QSqlDatabase();   // no handle may outlive the connection it names
        try { close(); open(); } catch (const DbError&) {}
        throw CommitUnknownError(QStringLiteral("模拟的连接中断"));
    }
    if (committed) return;
    // A refusal on a live connection is certain: nothing was stored. With the connection
    // gone the outcome cannot be known.
    endTransaction(db, m_config.engine, *m_cache, false, nullptr);
    bool alive = db.isOpen();
    if (alive) {
        QSqlQuery probe(db);
        alive = probe.exec(QStringLiteral("SELECT 1"));
    }
    db = QSqlDatabase();
    if (!alive) {
        try { close(); open(); } catch (const DbError&) {}
        throw CommitUnknownError(why);
    }
    throw DbError(QStringLiteral("提交失败：") + why, state);
}

void Database::rollback() {
    if (m_txDepth <= 0) return;
    if (--m_txDepth > 0) { m_txFailed = true; return; }
    m_txFailed = false;
    m_txConflict.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connName, false);
    endTransaction(db, m_config.engine, *m_cache, false, nullptr);
}

} // namespace kw
