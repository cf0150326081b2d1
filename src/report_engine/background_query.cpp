#include "report_engine/background_query.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <mutex>
#include <optional>
#include <vector>
#include <sqlite3.h>

#include "data/database.h"
#include "data/stores.h"

namespace kw {

struct BackgroundQuery::Job {
    std::atomic<bool> cancelled = false;
    QString error;
    Done done;
    QSemaphore ended;               // released once the work is over and `finished` is posted
};

// What only the worker thread touches, but for `lock`, `pgPid` and `store`.
struct BackgroundQuery::Worker {
    std::unique_ptr<Database> db;   // opened and closed on the worker thread
    std::mutex lock;                // guards pgPid against cancel()
    qint64 pgPid = 0;               // the server process of the query running, for cancel()
    StoreConfig store;              // the owner's thread: the store of the last query started
};

namespace {

// SQLite: connections opened on a worker thread — its own, and a fresh one a failed read is
// retried on — check the flag of the worker's current query every thousand steps and stop
// their statement once it is set.
thread_local bool t_worker = false;
thread_local const std::atomic<bool>* t_cancelled = nullptr;

int stopWhenCancelled(void*) { return t_cancelled && t_cancelled->load() ? 1 : 0; }

int onSqliteOpen(sqlite3* db, const char**, const sqlite3_api_routines*) {
    if (t_worker) sqlite3_progress_handler(db, 1000, stopWhenCancelled, nullptr);
    return SQLITE_OK;
}

void watchSqliteOpens() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&onSqliteOpen)); });
}

bool sameStore(const StoreConfig& a, const StoreConfig& b) {
    return a.engine == b.engine && a.sqlitePath == b.sqlitePath && a.pgConnection == b.pgConnection && a.sharedFolder == b.sharedFolder;
}

// A worker of a screen that has gone, with its thread and its open connection. Screens are
// made and destroyed on the GUI thread; the lock only keeps the pool sound should a worker go
// elsewhere.
struct IdleWorker {
    QThread* thread = nullptr;
    QObject* context = nullptr;
    std::shared_ptr<BackgroundQuery::Worker> worker;
};

std::mutex g_idleLock;
std::vector<IdleWorker>& idleWorkers() {
    static std::vector<IdleWorker> idle;
    return idle;
}

// Closes the connection on its own thread (after any cancelled query there has ended) and
// ends the thread.
void endWorker(IdleWorker w) {
    QMetaObject::invokeMethod(w.context, [worker = w.worker] { worker->db.reset(); }, Qt::BlockingQueuedConnection);
    w.thread->quit();
    w.thread->wait();
    delete w.context;
    delete w.thread;
}

void closeIdleWorkers() {
    std::vector<IdleWorker> all;
    {
        std::scoped_lock l(g_idleLock);
        all.swap(idleWorkers());
    }
    for (IdleWorker& w : all) endWorker(std::move(w));
}

// The pool closes with the application (its connections before the store layer's statics go)
// and whenever the process lets go of all its connections.
void watchIdleWorkers() {
    static std::once_flag once;
    std::call_once(once, [] {
        qAddPostRoutine(closeIdleWorkers);
        addConnectionRelease(closeIdleWorkers);
    });
}

// A waiting worker on `store`, if there is one; waiting workers of other stores (a session
// on another store) are closed.
std::optional<IdleWorker> takeIdleWorker(const StoreConfig& store) {
    std::optional<IdleWorker> found;
    std::vector<IdleWorker> others;
    {
        std::scoped_lock l(g_idleLock);
        auto& idle = idleWorkers();
        for (auto it = idle.begin(); it != idle.end();) {
            if (!found && sameStore(it->worker->store, store)) {
                found = std::move(*it);
            } else if (!sameStore(it->worker->store, store)) {
                others.push_back(std::move(*it));
            } else {
                ++it;
                continue;
            }
            it = idle.erase(it);
        }
    }
    for (IdleWorker& w : others) endWorker(std::move(w));
    return found;
}

void putIdleWorker(IdleWorker w) {
    watchIdleWorkers();
    std::vector<IdleWorker> closing;
    {
        std::scoped_lock l(g_idleLock);
        auto& idle = idleWorkers();
        idle.push_back(std::move(w));
        while (idle.size() > size_t(BackgroundQuery::kIdleWorkers)) {   // the oldest goes
            closing.push_back(std::move(idle.front()));
            idle.erase(idle.begin());
        }
    }
    for (IdleWorker& c : closing) endWorker(std::move(c));
}

} // namespace

BackgroundQuery::BackgroundQuery(QObject* parent) : QObject(parent), m_worker(std::make_shared<Worker>()) {
    m_release = addConnectionRelease([this] { closeConnection(); });
}

BackgroundQuery::~BackgroundQuery() {
    removeConnectionRelease(m_release);
    if (!m_thread) return;
    cancel();
    // A worker whose connection was closed (a restore on the way) is not kept; the pool is
    // closed with the application object, so without one nothing may wait in it.
    if (m_connected && QCoreApplication::instance()) {
        putIdleWorker({m_thread, m_context, std::move(m_worker)});
        return;
    }
    endWorker({m_thread, m_context, std::move(m_worker)});
}

void BackgroundQuery::closeConnection() {
    if (!m_thread) return;
    cancel();
    // The connection closes on its own thread, after the query cancelled there has ended; the
    // next query opens it again.
    QMetaObject::invokeMethod(m_context, [w = m_worker] { w->db.reset(); }, Qt::BlockingQueuedConnection);
    m_connected = false;
}

void BackgroundQuery::start(Database& home, Work work, Done done) {
    cancel();
    m_home = &home;
    if (home.engine() == Engine::SQLite) watchSqliteOpens();
    if (!m_thread) {
        if (std::optional<IdleWorker> idle = takeIdleWorker(home.config())) {
            m_thread = idle->thread;
            m_context = idle->context;
            m_worker = std::move(idle->worker);
        } else {
            m_thread = new QThread;
            m_context = new QObject;
            m_context->moveToThread(m_thread);
            m_thread->start();
        }
    }
    m_worker->store = home.config();
    m_connected = true;
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    m_job = job;
    QPointer<BackgroundQuery> self(this);
    QMetaObject::invokeMethod(m_context, [self, job, w = m_worker, config = home.config(), work = std::move(work)] {
        t_worker = true;
        t_cancelled = &job->cancelled;
        try {
            if (job->cancelled) throw QueryCancelled();
            if (w->db && !sameStore(w->db->config(), config)) w->db.reset();
            if (!w->db) {
                w->db = std::make_unique<Database>(config, false);
                // Report statements are few and long: each is planned for its own range, never
                // by a generic plan that guesses what a date range holds.
                if (w->db->isPostgres()) w->db->exec(QStringLiteral("SET plan_cache_mode TO force_custom_plan"));
            }
            Database& db = *w->db;
            if (db.isPostgres()) {
                const qint64 pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
                {
                    std::scoped_lock l(w->lock);
                    w->pgPid = pid;
                }
                // In a transaction a failed read is not retried on a fresh connection, which the
                // cancel request would miss. It only reads: it holds no lock.
                try {
                    Transaction tx(db);
                    if (!job->cancelled) work(db, job->cancelled);
                } catch (...) {
                    std::scoped_lock l(w->lock);
                    w->pgPid = 0;
                    throw;
                }
                std::scoped_lock l(w->lock);
                w->pgPid = 0;
            } else {
                work(db, job->cancelled);
            }
        } catch (const QueryCancelled&) {
            // Given up: finished() drops it, with no message.
        } catch (const DbError& e) {
            job->error = e.message();
        }
        t_cancelled = nullptr;
        if (self) QMetaObject::invokeMethod(self, [self, job] { if (self) self->finished(job); }, Qt::QueuedConnection);
        job->ended.release();
    }, Qt::QueuedConnection);
    emit runningChanged(true);
}

void BackgroundQuery::cancel() {
    if (!m_job) return;
    const std::shared_ptr<Job> job = std::move(m_job);
    job->cancelled = true;
    {
        std::scoped_lock l(m_worker->lock);
        if (m_worker->pgPid && m_home) {
            try {
                m_home->query(QStringLiteral("SELECT pg_cancel_backend(?)"), {m_worker->pgPid});
            } catch (const DbError&) {
                // The statement then runs to its end; its results are dropped all the same.
            }
        }
    }
    emit runningChanged(false);
}

void BackgroundQuery::finished(const std::shared_ptr<Job>& job) {
    if (job != m_job) return;   // cancelled
    m_job.reset();
    emit runningChanged(false);
    if (job->done) job->done(job->error);
}

void BackgroundQuery::wait() {
    while (m_job) {
        const std::shared_ptr<Job> job = m_job;
        job->ended.acquire();
        job->ended.release();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

} // namespace kw
