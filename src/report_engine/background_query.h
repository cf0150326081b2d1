#pragma once
// Store reads of a report screen run on a thread of the screen's own with a connection of its
// own (opened at the first query), so a year of lines being summed leaves the screen and its
// lists responsive. One query at a time: starting another or cancel() stops the statement
// running (SQLite checks a flag as it steps, PostgreSQL gets a cancel request) and its results
// are dropped, so the screen keeps what it showed.
// When a screen goes, its worker (thread and open connection) waits in a small process-wide
// pool (at most kIdleWorkers) and the next screen on the same store takes it: that screen's
// first query finds its statements prepared and its session warm. releaseAllConnections()
// closes the waiting ones too.
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace kw {
class Database;

// Thrown by work that finds `cancelled` set, to stop where it is: not an error of the store,
// so nothing is reported (the screen keeps what it showed).
struct QueryCancelled {};

class BackgroundQuery : public QObject {
    Q_OBJECT
public:
    // `cancelled` turns true once the query is given up: work may stop between statements.
    using Work = std::function<void(Database& db, const std::atomic<bool>& cancelled)>;
    // On this object's thread once the work has ended, unless it was cancelled: an empty error
    // when it succeeded, else the store's message.
    using Done = std::function<void(const QString& error)>;

    static constexpr int kIdleWorkers = 2;

    explicit BackgroundQuery(QObject* parent = nullptr);
    // Cancels; the worker goes to the pool of idle workers, or (no application object, a
    // closed connection) its connection closes and its thread ends.
    ~BackgroundQuery() override;

    // Runs work on the worker's connection to the store `home` is connected to; `home` (a
    // connection of this thread that outlives this object) sends PostgreSQL's cancel request.
    void start(Database& home, Work work, Done done);
    void cancel();
    bool running() const { return m_job != nullptr; }
    // Waits until the query has ended and its `done` has run (tests, benchmarks).
    void wait();
    // Cancels the query and closes the worker's connection (also done for every worker when
    // the process lets go of all its connections, before a restore).
    void closeConnection();

signals:
    void runningChanged(bool running);

public:
    struct Job;
    struct Worker;
private:
    void finished(const std::shared_ptr<Job>& job);
    std::shared_ptr<Job> m_job;
    std::shared_ptr<Worker> m_worker;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;   // lives on m_thread: the work is queued to it
    Database* m_home = nullptr;
    int m_release = 0;
    bool m_connected = false;   // a query was started since the connection was last closed
};

} // namespace kw
