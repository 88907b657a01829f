#pragma once
// Raised by the vault for a locked vault, a damaged blob or a bad recovery
// key. what() is the text form shown to users: "EncryptionException: " + message.
#include <QString>
#include <stdexcept>

class EncryptionException : public std::runtime_error
{
public:
    explicit EncryptionException(const QString &message)
        : std::runtime_error(("EncryptionException: " + message).toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
