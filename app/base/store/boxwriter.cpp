/*
 * Turns each change into a job that a single worker thread runs against the database, with a
 * future reporting its result. Callers only append to the queue; the worker takes jobs from the
 * front. The mutex guards the queue and the stop flag, not the connection, which the constructor
 * uses before the thread starts and the destructor closes after it ends.
 */
#include "boxwriter.h"

#include <QPromise>
#include <sqlite3.h>

namespace {
void check(sqlite3 *db, int rc, const char *what)
{
    // SQLITE_DONE and SQLITE_ROW are normal results of a step, so one check serves steps as well
    // as prepare and exec.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw BoxStoreError(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql) { check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }

// Runs one statement with text parameters bound in order.
void run(sqlite3 *db, const char *sql, std::initializer_list<QByteArray> params)
{
    sqlite3_stmt *stmt = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), "prepare");
    // SQLite numbers bound parameters from 1, not 0.
    int i = 1;
    for (const QByteArray &p : params)
        sqlite3_bind_text(stmt, i++, p.constData(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    // Finalized before the result is checked, because check may throw and the statement would then
    // leak.
    sqlite3_finalize(stmt);
    check(db, rc, sql);
}
} // namespace

BoxWriter::BoxWriter(const QString &databasePath)
{
    const QByteArray path = databasePath.toUtf8();
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw BoxStoreError("Cannot open " + path.toStdString() + ": " + message);
    }
    try {
        sqlite3_busy_timeout(m_db, 5000);
        exec(m_db, "PRAGMA journal_mode=WAL");
        exec(m_db, "PRAGMA synchronous=NORMAL");
        exec(m_db, "CREATE TABLE IF NOT EXISTS entries (box TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
                   " PRIMARY KEY (box, key)) WITHOUT ROWID");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle must be closed
        // here.
        sqlite3_close(m_db);
        throw;
    }
    // Started last, once the connection and table are ready for the worker.
    m_thread = std::thread([this] { run(); });
}

BoxWriter::~BoxWriter()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    // Must follow the join, as jobs still draining use this connection.
    sqlite3_close(m_db);
}

QFuture<void> BoxWriter::enqueue(Job job)
{
    // Held by shared_ptr because std::function needs a copyable callable and QPromise can only be
    // moved.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back([this, promise, job = std::move(job)] {
            try {
                job(m_db);
            } catch (...) {
                // Hands the error to the future; if it escaped the thread function, the process
                // would terminate.
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    }
    m_wake.notify_one();
    return future;
}

void BoxWriter::run()
{
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // The stop flag alone does not end the loop: with three jobs left at shutdown, all
            // three run before this returns.
            if (m_queue.empty()) return; // stopping and drained
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs with the mutex released, so callers can keep queuing during a slow write.
        next();
    }
}

QFuture<void> BoxWriter::put(const QString &box, const QString &key, const QByteArray &json)
{
    // The UTF-8 copies travel with the job, which may run after the caller's strings are gone.
    return enqueue([box = box.toUtf8(), key = key.toUtf8(), json](sqlite3 *db) {
        ::run(db,
              "INSERT INTO entries (box, key, value) VALUES (?, ?, ?)"
              " ON CONFLICT (box, key) DO UPDATE SET value = excluded.value",
              {box, key, json});
    });
}

QFuture<void> BoxWriter::remove(const QString &box, const QString &key)
{
    return enqueue([box = box.toUtf8(), key = key.toUtf8()](sqlite3 *db) {
        ::run(db, "DELETE FROM entries WHERE box = ? AND key = ?", {box, key});
    });
}

QFuture<void> BoxWriter::clear(const QString &box)
{
    return enqueue([box = box.toUtf8()](sqlite3 *db) { ::run(db, "DELETE FROM entries WHERE box = ?", {box}); });
}

QFuture<void> BoxWriter::flush()
{
    // An empty job finishes only after those ahead of it. Their errors stay in their own futures
    // and do not make this one fail.
    return enqueue([](sqlite3 *) {});
}
