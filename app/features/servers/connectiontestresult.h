#pragma once
// The outcome of a connection test as the screens see it (the engine's own
// record is engine::ConnectionTestResult), and the error the editor's test
// raises for a failure that has a message.
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

struct ConnectionTestResult
{
    bool success = false;
    std::optional<QString> message;
    bool operator==(const ConnectionTestResult &) const = default;
};

// Its text is the message.
class ConnectionTestFailure : public std::runtime_error
{
public:
    explicit ConnectionTestFailure(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
