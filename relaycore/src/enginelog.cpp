#include "enginelog.h"

#include "engineerror.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace relaycore {

namespace {
struct Sink
{
    // Shared while a line is delivered, exclusive while the callback changes:
    // once setLogCallback returns, no delivery of the old one is under way.
    std::shared_mutex mutex;
    rc_log_fn fn = nullptr;
    void *user = nullptr;
    std::atomic<bool> enabled{false};
};

Sink &sink()
{
    static Sink s;
    return s;
}

// Set while this thread runs the host's callback: a line logged from inside
// it (the host calling back into the engine) is dropped instead of
// re-entering the lock.
thread_local bool t_inCallback = false;
thread_local std::vector<const std::string *> t_secrets;

std::string masked(std::string_view message)
{
    std::string out(message);
    for (const std::string *secret : t_secrets) {
        if (secret->empty()) continue;
        for (size_t at = out.find(*secret); at != std::string::npos; at = out.find(*secret, at + 3))
            out.replace(at, secret->size(), "***");
    }
    // One line per call, whatever the source wrote.
    for (char &c : out)
        if (c == '\n' || c == '\r') c = ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void fromLibssh(int, const char *, const char *buffer, void *)
{
    if (!buffer || !logEnabled()) return;
    // The engine points libssh's known_hosts files at /dev/null on purpose
    // (trust is its own); libssh says so on every connection.
    if (std::strstr(buffer, "/dev/null")) return;
    // Detail: libssh's lowest level mixes real faults (a refused socket, a key
    // that would not decrypt) with every log-in's routine ("Access denied for
    // 'none'"), and the engine's own line already says what failed.
    // libssh starts its text with the function's name. Nothing may unwind
    // through libssh's C frames.
    try {
        logLine(LogLevel::Debug, std::string("libssh: ") + buffer);
    } catch (...) {}
}
} // namespace

void setLogCallback(rc_log_fn fn, void *user)
{
    if (t_inCallback) return;
    Sink &s = sink();
    std::unique_lock lock(s.mutex);
    s.fn = fn;
    s.user = fn ? user : nullptr;
    s.enabled.store(fn != nullptr, std::memory_order_release);
}

bool logEnabled() { return sink().enabled.load(std::memory_order_acquire) && !t_inCallback; }

void logLine(LogLevel level, std::string_view message) noexcept
{
    if (!logEnabled()) return;
    try {
        const std::string text = masked(message);
        Sink &s = sink();
        std::shared_lock lock(s.mutex);
        if (!s.fn) return;
        t_inCallback = true;
        try {
            s.fn(rc_log_level(level), text.c_str(), s.user);
        } catch (...) {
            // A C callback cannot throw; a C++ host's exception stops here.
        }
        t_inCallback = false;
    } catch (...) {
        // Out of memory for the line: it is dropped.
    }
}

void logFailure(std::string_view context, const EngineError &error) noexcept
{
    if (!logEnabled()) return;
    try {
        logLine(error.isTrustFailure() ? LogLevel::Info : LogLevel::Warning,
                std::string(context) + ": " + error.message() + " (" + error.code() + ")");
    } catch (...) {}
}

void logPassedOver(std::string_view what) noexcept
{
    try {
        if (!logEnabled()) return;
        std::string reason = "unknown failure";
        try {
            throw;
        } catch (const std::exception &e) {
            reason = e.what();
        } catch (...) {}
        logLine(LogLevel::Warning, std::string(what) + " failed: " + reason);
    } catch (...) {}
}

SecretMask::SecretMask(std::vector<const std::string *> secrets) : m_count(secrets.size())
{
    t_secrets.insert(t_secrets.end(), secrets.begin(), secrets.end());
}

SecretMask::~SecretMask() { t_secrets.resize(t_secrets.size() - m_count); }

void routeLibsshLogOnThisThread()
{
    thread_local bool routed = false;
    if (routed) return;
    routed = true;
    // Callback first: with a level set and no callback, libssh prints on
    // the host's stderr. Warnings only; the protocol chatter is not needed.
    ssh_set_log_callback(fromLibssh);
    ssh_set_log_level(SSH_LOG_WARNING);
}

} // namespace relaycore
