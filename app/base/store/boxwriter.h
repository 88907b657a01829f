#pragma once
// Applies box changes to the SQLite file on one background thread, strictly
// in the order they were queued. Each change is its own transaction, so a
// crash leaves either the old or the new value, never a torn one.
#include <QFuture>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

struct sqlite3;

class BoxStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class BoxWriter
{
public:
    explicit BoxWriter(const QString &databasePath); // throws BoxStoreError
    ~BoxWriter();                                    // finishes every queued change first

    QFuture<void> put(const QString &box, const QString &key, const QByteArray &json);
    QFuture<void> remove(const QString &box, const QString &key);
    QFuture<void> clear(const QString &box);
    // Completes when everything queued before it is on disk.
    QFuture<void> flush();

private:
    using Job = std::function<void(sqlite3 *)>;
    QFuture<void> enqueue(Job job);
    void run();

    sqlite3 *m_db = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
