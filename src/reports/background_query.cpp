#include "reports/background_query.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>
#include <sqlite3.h>

#include "data/database.h"

namespace kw {

struct BackgroundQuery::Job {
    std::atomic<bool> cancelled = false;
    std::mutex lock;                // guards pgPid against the connection closing
    qint64 pgPid = 0;               // the worker connection's server process while it is open
    QString error;
    Done done;
    QThread* thread = nullptr;
};

namespace {

// SQLite: every connection a worker thread opens — its own and the fresh one a failed read is
// retried on — checks the worker's flag every thousand steps and stops its statement once set.
thread_local const std::atomic<bool>* t_cancelled = nullptr;

int stopWhenCancelled(void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; }

int onSqliteOpen(sqlite3* db, const char**, const sqlite3_api_routines*) {
    if (t_cancelled) sqlite3_progress_handler(db, 1000, stopWhenCancelled, const_cast<std::atomic<bool>*>(t_cancelled));
    return SQLITE_OK;
}

void watchSqliteOpens() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&onSqliteOpen)); });
}

// PostgreSQL: the server process of the worker's connection, for cancel(). Declared after the
// connection, it withdraws the process before the connection closes.
struct Published {
    BackgroundQuery::Job& job;
    Published(BackgroundQuery::Job& j, Database& db) : job(j) {
        const qint64 pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        std::scoped_lock l(job.lock);
        job.pgPid = pid;
    }
    ~Published() {
        std::scoped_lock l(job.lock);
        job.pgPid = 0;
    }
};

} // namespace

BackgroundQuery::BackgroundQuery(QObject* parent) : QObject(parent) {}

BackgroundQuery::~BackgroundQuery() {
    cancel();
    // Cancelled threads still ending hold no pointer to this object, but they must not outlive it.
    for (QThread* t : findChildren<QThread*>(Qt::FindDirectChildrenOnly)) t->wait();
}

void BackgroundQuery::start(Database& home, Work work, Done done) {
    cancel();
    m_home = &home;
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    if (home.engine() == Engine::SQLite) watchSqliteOpens();
    job->thread = QThread::create([job, config = home.config(), work = std::move(work)] {
        t_cancelled = &job->cancelled;
        try {
            Database db(config, false);
            if (db.isPostgres()) {
                // In a transaction a failed read is not retried on a fresh connection, which
                // the cancel request would miss. It only reads: it holds no lock.
                const Published published(*job, db);
                Transaction tx(db);
                if (!job->cancelled) work(db, job->cancelled);
            } else if (!job->cancelled) {
                work(db, job->cancelled);
            }
        } catch (const DbError& e) {
            job->error = e.message();
        }
        t_cancelled = nullptr;
    });
    job->thread->setParent(this);
    connect(job->thread, &QThread::finished, this, [this, job] { finished(job); });
    m_job = job;
    job->thread->start();
    emit runningChanged(true);
}

void BackgroundQuery::cancel() {
    if (!m_job) return;
    const std::shared_ptr<Job> job = std::move(m_job);
    job->cancelled = true;
    {
        std::scoped_lock l(job->lock);
        if (job->pgPid && m_home) {
            try {
                m_home->query(QStringLiteral("SELECT pg_cancel_backend(?)"), {job->pgPid});
            } catch (const DbError&) {
                // The statement then runs to its end; its results are dropped all the same.
            }
        }
    }
    emit runningChanged(false);
}

void BackgroundQuery::finished(const std::shared_ptr<Job>& job) {
    job->thread->wait();
    delete job->thread;
    job->thread = nullptr;
    if (job != m_job) return;   // cancelled
    m_job.reset();
    emit runningChanged(false);
    if (job->done) job->done(job->error);
}

void BackgroundQuery::wait() {
    while (m_job) {
        m_job->thread->wait();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

} // namespace kw
