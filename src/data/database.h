#pragma once
// Store access: one reused connection per store and process, bound parameters only,
// every result fetched whole. Both SQLite (embedded default) and PostgreSQL (shared store).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QHash>
#include <QList>
#include <memory>
#include <stdexcept>

class QSqlQuery;

namespace kw {

// A store failure that reached the caller (after the one retry). what() is UTF-8.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sqlState = {});
    QString message() const { return m_message; }
    // The engine's five-character error code (PostgreSQL), empty when there is none.
    QString sqlState() const { return m_sqlState; }
    // PostgreSQL aborted the transaction as a deadlock victim or a serialization failure:
    // nothing of it was stored, and running it again from its start may well succeed.
    bool isConflict() const;
private:
    QString m_message;
    QString m_sqlState;
};

// A commit whose answer was lost with the connection: it may or may not have been stored.
// Screens say so and show the tables as the store holds them, never "failed".
class CommitUnknownError : public DbError {
public:
    explicit CommitUnknownError(const QString& why);
};
inline constexpr const char16_t* kCommitUnknownMessage =
    u"与数据库的连接中断，无法确认刚才的操作是否已经保存。请刷新后核对餐台和账单。";
// A text value holding a NUL character: no engine keeps it intact (PostgreSQL refuses it),
// so it is refused before any statement runs.
inline constexpr const char16_t* kNulCharacterMessage = u"输入的内容中含有不能保存的空字符，请修改后重试！";

struct StatementCache;
struct RowData {
    QStringList columns;
    QHash<QString, int> index;           // lower-cased name -> position
    QList<QVariantList> rows;
};

// A column of one result, found by its name once (RowSet::column) to be read from many rows.
class Column {
public:
    Column() = default;
private:
    friend class Row;
    friend class RowSet;
    explicit Column(int pos) : m_pos(pos) {}
    int m_pos = -1;
};

// One row of a RowSet. It shares the set's data, so it stays valid after the set is gone.
class Row {
public:
    Row() = default;
    // Columns are read by name only (a constant of data/tables.h, or the alias a query gives):
    // a position silently reads another column once the select list changes.
    QVariant value(int) const = delete;
    QVariant operator[](int) const = delete;
    QString text(int) const = delete;
    QVariant value(const QString& column) const;   // case-insensitive for ASCII names
    QVariant operator[](const QString& column) const { return value(column); }
    QString text(const QString& column) const { return value(column).toString(); }
    double number(const QString& column) const { return value(column).toDouble(); }
    qint64 integer(const QString& column) const { return value(column).toLongLong(); }
    bool flag(const QString& column) const;          // boolean column; NULL is false
    bool isNull(const QString& column) const { return value(column).isNull(); }
    // The same by a column constant of data/tables.h (no copy of the name).
    QVariant value(QStringView column) const;
    QString text(QStringView column) const { return value(column).toString(); }
    double number(QStringView column) const { return value(column).toDouble(); }
    qint64 integer(QStringView column) const { return value(column).toLongLong(); }
    bool flag(QStringView column) const { return flag(QString::fromRawData(column.data(), column.size())); }
    bool isNull(QStringView column) const { return value(column).isNull(); }
    // A column of the set this row came from.
    QVariant value(Column column) const { return at(column.m_pos); }
    QString text(Column column) const { return value(column).toString(); }
    double number(Column column) const { return value(column).toDouble(); }
    int columnCount() const { return m_data ? int(m_data->columns.size()) : 0; }
    // The column names of the query, in its order (for a row shown or compared whole).
    QStringList columns() const { return m_data ? m_data->columns : QStringList(); }
private:
    friend class RowSet;
    friend class Database;
    QVariant at(int pos) const;
    Row(std::shared_ptr<const RowData> data, int index) : m_data(std::move(data)), m_index(index) {}
    std::shared_ptr<const RowData> m_data;
    int m_index = -1;
};

// The complete result of a query: exact row count, any order of visit.
class RowSet {
public:
    RowSet() : m_data(std::make_shared<RowData>()) {}
    int size() const { return int(m_data->rows.size()); }
    bool isEmpty() const { return m_data->rows.isEmpty(); }
    Row at(int i) const { return Row(m_data, i); }
    Row first() const { return at(0); }
    const QStringList& columns() const { return m_data->columns; }
    int columnIndex(const QString& name) const { return m_data->index.value(name.toLower(), -1); }
    // The column of this name, for Row::value(Column) on many rows; a missing one is a store error.
    Column column(QStringView name) const;

    struct Iter {
        const RowSet* set; int i;
        Row operator*() const { return set->at(i); }
        Iter& operator++() { ++i; return *this; }
        bool operator!=(const Iter& o) const { return i != o.i; }
    };
    Iter begin() const { return {this, 0}; }
    Iter end() const { return {this, size()}; }

private:
    friend class Database;
    std::shared_ptr<RowData> m_data;
};

enum class Engine { SQLite, PostgreSQL };

// The same libpq connection text, pointed at another database.
QString withDatabaseName(const QString& pgConnection, const QString& dbname);

struct StoreConfig {
    Engine engine = Engine::SQLite;
    QString sqlitePath;        // SQLite: the store file
    QString pgConnection;      // PostgreSQL: libpq keywords "host=… port=… dbname=… user=…"
    // SQLite in a folder other machines share: WAL needs shared memory on one machine, so
    // such a store runs with a rollback journal.
    bool sharedFolder = false;
};

// Seconds an unreachable PostgreSQL server may take before opening fails.
inline constexpr int kPgConnectTimeoutSeconds = 5;

class Database {
public:
    // Opens the store. SQLite creates the file when createIfMissing is set; otherwise a
    // missing file is an error. Throws DbError with a readable message.
    explicit Database(const StoreConfig& config, bool createIfMissing = true);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Reads are retried once on a fresh connection after a failure outside a transaction.
    RowSet query(const QString& sql, const QVariantList& params = {});
    // Writes are never re-run blindly: a failure goes to the caller (the connection is
    // re-opened for the next call), since the lost answer may hide a write that was done.
    int exec(const QString& sql, const QVariantList& params = {});   // affected rows
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs several statements (DDL) separated by ';' at the end of a line.
    void execScript(const QString& script);

    Engine engine() const { return m_config.engine; }
    bool isPostgres() const { return m_config.engine == Engine::PostgreSQL; }
    const StoreConfig& config() const { return m_config; }
    QString connectionName() const { return m_connName; }
    bool hasTable(const QString& table);

    // Portable SQL fragments; the only place where the engines differ.
    QString numericValue(const QString& column) const;   // integer value of an all-digit text, else NULL
    QString containsLike(const QString& column) const;   // "<col> LIKE ? ESCAPE '!'", case-insensitive on both
    static QString likePattern(const QString& text);     // '%text%' with wildcards of text escaped
    QString autoKey() const;                              // column type of an auto-numbered key
    // Appended to a SELECT that locks the rows it reads until the transaction ends: " FOR UPDATE"
    // on PostgreSQL; empty on SQLite, whose write transaction already holds the whole store.
    QString forUpdate() const;

    // Connections of this process, on any thread, open on that store now (a SQLite file or a
    // PostgreSQL connection text): a step that replaces the store needs none.
    static int openConnections(const StoreConfig& store);

    // Reclaims free space (VACUUM). Not inside a transaction.
    void compact();

    // Transactions nest: only the outermost begins and commits. On SQLite the outermost
    // begins IMMEDIATE: a read-then-write then waits out the busy timeout at its start
    // instead of failing at its first write when another workstation writes meanwhile.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // For tests: after `after` statements, fail the next `count` ones at the driver level.
    void injectFailures(int count, int after = 0) { m_injectedFailures = count; m_injectAfter = after; }
    // For tests: the next commit is carried out and then reported lost, as when the
    // connection drops before the server's answer arrives.
    void injectLostCommit() { m_loseNextCommit = true; }

    // The table locks are recorded under this name in czs (default: this workstation) and
    // the tables this connection's holder has locked; see table_lock.h.
    QString lockOwner() const;
    void setLockOwner(const QString& owner) { m_lockOwner = owner; }
    QStringList& heldLocks() { return m_heldLocks; }

private:
    void open();
    void close();
    void failTransaction(const DbError& e);
    QSqlQuery& statement(const QString& sql, const QVariantList& params);
    template <class F> auto withRetry(const QString& sql, F&& f) -> decltype(f());
    StoreConfig m_config;
    QString m_connName;
    int m_txDepth = 0;
    bool m_txFailed = false;
    int m_injectedFailures = 0;
    int m_injectAfter = 0;
    bool m_loseNextCommit = false;
    QString m_lockOwner;
    QStringList m_heldLocks;
    std::unique_ptr<StatementCache> m_cache;
    QString m_txConflict;   // SQLSTATE of a conflict that aborted the open transaction
};

// RAII transaction: rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction() { if (!m_done) { try { m_db.rollback(); } catch (...) {} } }
    void commit() { m_db.commit(); m_done = true; }
    void rollback() { if (!m_done) { m_done = true; m_db.rollback(); } }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    Database& m_db;
    bool m_done = false;
};

// Runs one business operation (a function that opens and ends its own transaction) and, when
// PostgreSQL aborted that transaction as a deadlock or a serialization failure, runs it once
// more from its start before the failure goes to the operator. Nothing of the aborted attempt
// was stored. Inside an enclosing transaction the failure goes up at once: only the outermost
// transaction can be run again.
template <class F>
auto RetryOnConflict(Database& db, F&& operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const DbError& e) {
        if (!e.isConflict() || db.inTransaction()) throw;
    }
    return operation();
}

} // namespace kw
