/*
 * One background thread wakes about every five seconds and calls the expiry function of each
 * registered pool. The thread starts with the first pool added and, once stopped, is not started
 * again. The socket peek is independent of it.
 */
#include "sessionpool.h"

#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <thread>

namespace relaycore {

namespace {
struct Reaper
{
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::function<void()>> expirers;
    std::thread thread;
    bool stopping = false;

    void loop()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            wake.wait_for(lock, std::chrono::seconds(5));
            if (stopping) break;
            // The copy lets the expirers run without this mutex, so closing a slow session does
            // not block add() or stopThread().
            auto list = expirers;
            lock.unlock();
            for (auto &expire : list) expire();
            lock.lock();
        }
    }

    ~Reaper() { stopThread(); }

    void stopThread()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // The join waits for a pass under way, so no expirer runs after this returns.
        if (thread.joinable()) thread.join();
    }
};

Reaper &reaper()
{
    static Reaper r;
    return r;
}
} // namespace

IdleSocket peekIdleSocket(int fd)
{
    if (fd < 0) return IdleSocket::Closed;
    char c;
    for (;;) {
        // MSG_PEEK leaves the byte in place for the session's own reader.
        ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) return IdleSocket::Readable;
        if (n == 0) return IdleSocket::Closed;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? IdleSocket::Quiet : IdleSocket::Closed;
    }
}

void PoolReaper::add(std::function<void()> expire)
{
    auto &r = reaper();
    std::lock_guard lock(r.mutex);
    r.expirers.push_back(std::move(expire));
    if (!r.thread.joinable() && !r.stopping) r.thread = std::thread([&r] { r.loop(); });
}

void PoolReaper::stop() { reaper().stopThread(); }

} // namespace relaycore
