/*
 * Filters records by level, then passes each one that remains to the registered sinks in ascending
 * id order. Development builds first write it to stderr as a framed block, flushed at once. The
 * frame is built from hard-wrapped text, so long messages and errors stay inside the left border.
 */
#include "logger.h"

#include <QDateTime>
#include <QStringList>
#include <cstdio>

Logger::Logger(LogLevel level) : m_level(level) {}

void Logger::log(LogLevel level, const QString &message, const QString &error)
{
    // Relies on the enum running from least to most severe: at the default info level, debug
    // compares lower and is dropped for the sinks as well as the console.
    if (level < m_level) return;
#ifdef VARNEX_DEVELOPMENT_BUILD
    const QByteArray text = frame(level, message, error).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
#endif
    // Copy first: a sink may remove itself.
    const auto sinks = m_sinks;
    // Because this walks the copy, a sink removed by an earlier sink still receives the current
    // record.
    for (const auto &[id, sink] : sinks) sink(level, message, error);
}

int Logger::addSink(Sink sink)
{
    // Ids count up and are not reused after removal, so an old id cannot remove a newer sink.
    const int id = m_nextSink++;
    m_sinks.emplace(id, std::move(sink));
    return id;
}

void Logger::removeSink(int id) { m_sinks.erase(id); }

QString Logger::levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::trace: return QStringLiteral("TRACE");
    case LogLevel::debug: return QStringLiteral("DEBUG");
    case LogLevel::info: return QStringLiteral("INFO");
    case LogLevel::warning: return QStringLiteral("WARNING");
    case LogLevel::error: return QStringLiteral("ERROR");
    }
    return {};
}

namespace {
// Splits text into lines no wider than width, breaking long lines hard.
QStringList wrap(const QString &text, int width)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty()) {
            out << QString();
            continue;
        }
        // With width 118, a line of 250 characters becomes pieces of 118, 118 and 14. The width
        // must be above zero, or i would not advance.
        for (int i = 0; i < line.size(); i += width) out << line.mid(i, width);
    }
    return out;
}
} // namespace

QString Logger::frame(LogLevel level, const QString &message, const QString &error, int lineLength)
{
    const int inner = lineLength - 2; // "│ " prefix
    // The corner character takes one column, so the default of 120 gives 119 rule characters and a
    // full width of 120.
    const QString rule = QString(lineLength - 1, QChar(0x2500));
    const QString dotted = QString(lineLength - 1, QChar(0x2504));
    QString out;
    out += QChar(0x250C) + rule + QLatin1Char('\n');
    out += QStringLiteral("\u2502 ") + levelName(level) + QLatin1Char(' ') +
           QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\n');
    out += QChar(0x251C) + dotted + QLatin1Char('\n');
    for (const QString &line : wrap(message, inner)) out += QStringLiteral("\u2502 ") + line + QLatin1Char('\n');
    if (!error.isEmpty()) {
        out += QChar(0x251C) + dotted + QLatin1Char('\n');
        for (const QString &line : wrap(error, inner)) out += QStringLiteral("\u2502 ") + line + QLatin1Char('\n');
    }
    out += QChar(0x2514) + rule + QLatin1Char('\n');
    return out;
}
