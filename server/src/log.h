#pragma once
// One line per event on standard error: time, level, text. Callers never pass
// bodies, tokens, hashes or passwords.
#include <string>

namespace accountd {

enum class LogLevel { debug, info, warning, error };

void setLogLevel(LogLevel minimum);
void logLine(LogLevel level, const std::string &text);
inline void logInfo(const std::string &text) { logLine(LogLevel::info, text); }
inline void logWarning(const std::string &text) { logLine(LogLevel::warning, text); }
inline void logError(const std::string &text) { logLine(LogLevel::error, text); }

// "jo***@example.com": enough for an operator to tell accounts apart.
std::string maskEmail(const std::string &email);

} // namespace accountd
