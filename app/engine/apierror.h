#pragma once
// An error reported by the transfer engine: a stable code (see
// relaycore/include/relaycore.h), a message for the user and optional JSON
// details (trust challenges). A QException so it crosses worker threads.
#include <QException>
#include <QString>
#include <optional>

class ApiError : public QException
{
public:
    ApiError(QString code, QString message, std::optional<QString> details = std::nullopt);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &details() const { return m_details; }

    // message + " (" + code + ")", or the code alone when the message is blank.
    QString text() const;
    const char *what() const noexcept override { return m_what.constData(); }

    void raise() const override { throw *this; }
    ApiError *clone() const override { return new ApiError(*this); }

    // The engine is not loaded: every operation fails at once with this.
    static ApiError notInitialized();

private:
    QString m_code;
    QString m_message;
    std::optional<QString> m_details;
    QByteArray m_what;
};
