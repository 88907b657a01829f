// The engine's diagnostics: lines handed to the host's log callback, if it
// registered one (rc_set_log_callback), else dropped. libssh's warnings are
// routed here too. No line may carry a secret: messages are built from
// endpoints, paths and error texts, and while a log-in runs its password and
// pass phrase are masked out of every line logged on that thread as well.
#pragma once

#include "relaycore.h"

#include <string>
#include <string_view>
#include <vector>

namespace relaycore {

class EngineError;

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// NULL fn: no callback. When this returns, the previous callback is not
// running and will not be called again. Ignored when called from inside the
// callback (it would wait for itself).
void setLogCallback(rc_log_fn fn, void *user);

// False when no callback is registered: callers may skip building the text.
bool logEnabled();
void logLine(LogLevel level, std::string_view message) noexcept;
// "<context>: <message> (<code>)": trust questions are Info, the rest Warning.
void logFailure(std::string_view context, const EngineError &error) noexcept;

// Inside a catch block, for a failure the engine goes on without (a clean-up
// that could not be done): logs "<what> failed: <the exception's text>".
void logPassedOver(std::string_view what) noexcept;

// While alive, these texts are replaced by "***" in every line logged on this
// thread. The strings must outlive the mask.
class SecretMask
{
public:
    explicit SecretMask(std::vector<const std::string *> secrets);
    ~SecretMask();
    SecretMask(const SecretMask &) = delete;
    SecretMask &operator=(const SecretMask &) = delete;

private:
    size_t m_count;
};

// libssh keeps its log callback and level per thread: sets both on the
// calling thread (once per thread).
void routeLibsshLogOnThisThread();

} // namespace relaycore
