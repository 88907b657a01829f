// Authenticated sessions kept for reuse, per pool key (protocol, host, port,
// user, credential digest). A session is handed to one caller at a time
// (take/give), so two threads never drive the same libssh session or curl
// handle. Idle sessions are closed after kPoolIdleSeconds, when the trusted
// set changed since they were opened, and whenever a call on them failed in
// a way that leaves the connection in doubt.
//
// Before an idle session is handed out, Session::alive() checks it without
// waiting (a closed socket, unexpected data, a failed channel); a dead one is
// closed and the next idle one or a new login is used. A call that still
// fails with CONNECTION_FAILED on a reused session is run once more on a new
// session only when the caller declared it Repeat::Harmless (listings,
// reads, sizes, the current folder, creating a folder); anything else
// (rename, delete, upload, remote commands) may already have happened on the
// server and is reported as failed.
#pragma once

#include "connectionparams.h"
#include "engineerror.h"
#include "enginelog.h"
#include "settings.h"
#include "truststore.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace relaycore {

// Whether a call may run a second time after its reused session broke.
enum class Repeat { Never, Harmless };

// What an idle connection's socket shows, looked at without waiting.
enum class IdleSocket { Quiet, Readable, Closed };
IdleSocket peekIdleSocket(int fd);

// Closes expired sessions of every pool from one background thread.
class PoolReaper
{
public:
    static void add(std::function<void()> expire);
    static void stop();
};

template <class Session> class SessionPool
{
public:
    static constexpr size_t kMaxIdlePerKey = 8;

    SessionPool()
    {
        PoolReaper::add([this] { expire(); });
    }
    ~SessionPool()
    {
        // The reaper must not touch a pool being destroyed.
        PoolReaper::stop();
        // At process exit the protocol libraries may already be torn down:
        // let the OS close these sockets instead of running their destructors.
        std::lock_guard lock(m_mutex);
        for (auto &[key, list] : m_idle)
            for (auto &e : list) (void)e.session.release();
    }

    std::unique_ptr<Session> take(const std::string &key)
    {
        for (;;) {
            bool more = false;
            std::unique_ptr<Session> found = takeIdle(key, more);
            if (!found || found->alive()) return found;
            // Dead while idle: closed here, outside the lock.
            if (logEnabled())
                logLine(LogLevel::Info,
                        "A pooled connection to " + found->endpoint() + " was closed while idle; it is not reused");
            found.reset();
            if (!more) return nullptr;
        }
    }

    void give(const std::string &key, std::unique_ptr<Session> session, uint64_t generation)
    {
        std::unique_ptr<Session> doomed;
        {
            std::lock_guard lock(m_mutex);
            auto &list = m_idle[key];
            if (list.size() >= kMaxIdlePerKey) {
                doomed = std::move(list.front().session);
                list.erase(list.begin());
            }
            list.push_back(Idle{std::move(session), std::chrono::steady_clock::now(), generation});
        }
    }

    void expire()
    {
        std::vector<std::unique_ptr<Session>> doomed;
        {
            std::lock_guard lock(m_mutex);
            auto generation = TrustStore::instance().generation();
            for (auto it = m_idle.begin(); it != m_idle.end();) {
                auto &list = it->second;
                for (auto e = list.begin(); e != list.end();) {
                    if (expired(*e) || e->generation != generation) {
                        doomed.push_back(std::move(e->session));
                        e = list.erase(e);
                    } else {
                        ++e;
                    }
                }
                it = list.empty() ? m_idle.erase(it) : std::next(it);
            }
        }
    }

    void clear()
    {
        std::map<std::string, std::vector<Idle>> doomed;
        {
            std::lock_guard lock(m_mutex);
            doomed.swap(m_idle);
        }
    }

    size_t idleCount() const
    {
        std::lock_guard lock(m_mutex);
        size_t n = 0;
        for (auto &[key, list] : m_idle) n += list.size();
        return n;
    }

    // Runs fn(session) on a pooled session for params, opening one with
    // open(params) when none is idle. A session that failed only because the
    // server said no goes back to the pool; any other failure closes it. A
    // reused session that fails with CONNECTION_FAILED is replaced and fn
    // run again once, only when repeat is Repeat::Harmless.
    template <class Open, class Fn> auto run(const ConnectionParams &params, Open open, Fn fn,
                                             Repeat repeat = Repeat::Never) -> decltype(fn(std::declval<Session &>()))
    {
        const std::string key = params.poolKey();
        for (int attempt = 0;; ++attempt) {
            const uint64_t generation = TrustStore::instance().generation();
            std::unique_ptr<Session> session = take(key);
            const bool reused = session != nullptr;
            if (!session) session = open(params);
            try {
                if constexpr (std::is_void_v<decltype(fn(*session))>) {
                    fn(*session);
                    give(key, std::move(session), generation);
                    return;
                } else {
                    auto result = fn(*session);
                    give(key, std::move(session), generation);
                    return result;
                }
            } catch (const EngineError &e) {
                if (e.sessionUsable()) {
                    give(key, std::move(session), generation);
                } else {
                    const std::string endpoint = session->endpoint();
                    session.reset();
                    if (repeat == Repeat::Harmless && reused && attempt == 0 && e.code() == code::ConnectionFailed) {
                        logFailure("A pooled connection to " + endpoint + " broke; trying once more on a new one", e);
                        continue;
                    }
                }
                throw;
            }
        }
    }

private:
    struct Idle
    {
        std::unique_ptr<Session> session;
        std::chrono::steady_clock::time_point lastUsed;
        uint64_t generation;
    };

    // The most recently used idle session for key that is current (trusted
    // set unchanged, not expired); `more` tells whether others remain.
    std::unique_ptr<Session> takeIdle(const std::string &key, bool &more)
    {
        std::vector<std::unique_ptr<Session>> doomed;
        std::unique_ptr<Session> found;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_idle.find(key);
            if (it == m_idle.end()) return nullptr;
            auto generation = TrustStore::instance().generation();
            auto &list = it->second;
            while (!list.empty()) {
                Idle e = std::move(list.back());
                list.pop_back();
                if (e.generation == generation && !expired(e)) {
                    found = std::move(e.session);
                    break;
                }
                doomed.push_back(std::move(e.session));
            }
            more = !list.empty();
            if (list.empty()) m_idle.erase(it);
        }
        // Closing happens outside the lock: it may talk to the server.
        doomed.clear();
        return found;
    }
    static bool expired(const Idle &e)
    {
        return std::chrono::steady_clock::now() - e.lastUsed > std::chrono::seconds(kPoolIdleSeconds);
    }

    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<Idle>> m_idle;
};

} // namespace relaycore
