#include "report_engine/background_query.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <mutex>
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

// What only the worker thread touches, but for `lock` and `pgPid`.
struct BackgroundQuery::Worker {
    std::unique_ptr<Database> db;   // opened and closed on the worker thread
    std::mutex lock;                // guards pgPid against cancel()
    qint64 pgPid = 0;               // the server process of the query running, for cancel()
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

} // namespace

BackgroundQuery::BackgroundQuery(QObject* parent) : QObject(parent), m_worker(std::make_shared<Worker>()) {
    m_release = addConnectionRelease([this] { closeConnection(); });
}

BackgroundQuery::~BackgroundQuery() {
    removeConnectionRelease(m_release);
    if (!m_thread) return;
    closeConnection();
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

void BackgroundQuery::closeConnection() {
    if (!m_thread) return;
    cancel();
    // The connection closes on its own thread, after the query cancelled there has ended; the
    // next query opens it again.
    QMetaObject::invokeMethod(m_context, [w = m_worker] { w->db.reset(); }, Qt::BlockingQueuedConnection);
}

void BackgroundQuery::start(Database& home, Work work, Done done) {
    cancel();
    m_home = &home;
    if (home.engine() == Engine::SQLite) watchSqliteOpens();
    if (!m_thread) {
        m_thread = new QThread;
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        m_thread->start();
    }
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    m_job = job;
    QPointer<BackgroundQuery> self(this);
    QMetaObject::invokeMethod(m_context, [self, job, w = m_worker, config = home.config(), work = std::move(work)] {
        t_worker = true;
        t_cancelled = &job->cancelled;
        try {
            if (job->cancelled) throw DbError(QString());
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
