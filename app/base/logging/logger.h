#pragma once
// The shared logger: services write diagnostics at a level; only development
// builds print them, in a framed multi-line console format. Nothing shown to
// the user depends on it. Never log secrets.
#include <QString>
#include <functional>
#include <map>

enum class LogLevel { trace, debug, info, warning, error };

class Logger
{
public:
    using Sink = std::function<void(LogLevel level, const QString &message, const QString &error)>;

    explicit Logger(LogLevel level = LogLevel::info);

    LogLevel level() const { return m_level; }
    void setLevel(LogLevel level) { m_level = level; }

    void log(LogLevel level, const QString &message, const QString &error = {});
    void t(const QString &message, const QString &error = {}) { log(LogLevel::trace, message, error); }
    void d(const QString &message, const QString &error = {}) { log(LogLevel::debug, message, error); }
    void i(const QString &message, const QString &error = {}) { log(LogLevel::info, message, error); }
    void w(const QString &message, const QString &error = {}) { log(LogLevel::warning, message, error); }
    void e(const QString &message, const QString &error = {}) { log(LogLevel::error, message, error); }

    // Extra receivers of every emitted line (tests read the log through one).
    int addSink(Sink sink);
    void removeSink(int id);

    // The framed console form of one record, lines at most lineLength wide.
    static QString frame(LogLevel level, const QString &message, const QString &error, int lineLength = 120);
    static QString levelName(LogLevel level);

private:
    LogLevel m_level;
    std::map<int, Sink> m_sinks;
    int m_nextSink = 1;
};
