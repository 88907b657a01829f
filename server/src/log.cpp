/*
 * Writes log lines to standard error from several threads. The level is an atomic read before
 * anything is formatted, so suppressed lines cost little and take no lock; the mutex then keeps
 * the lines whole and flushed one at a time.
 */
#include "log.h"

#include "timeutil.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace accountd {

namespace {
std::atomic<int> g_minimum{static_cast<int>(LogLevel::info)};
std::mutex g_mutex;

const char *levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
    }
    return "info";
}
} // namespace

void setLogLevel(LogLevel minimum) { g_minimum = static_cast<int>(minimum); }

void logLine(LogLevel level, const std::string &text)
{
    if (static_cast<int>(level) < g_minimum) return;
    const std::string stamp = formatIso8601(SystemClock().now());
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "%s %s %s\n", stamp.c_str(), levelName(level), text.c_str());
    std::fflush(stderr);
}

std::string maskEmail(const std::string &email)
{
    const auto at = email.find('@');
    if (at == std::string::npos) return "***";
    // Keeps at most two characters of the local part: a@b becomes a***@b, as min(2, 1) is 1.
    return email.substr(0, std::min<std::size_t>(2, at)) + "***" + email.substr(at);
}

} // namespace accountd
