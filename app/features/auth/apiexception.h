#pragma once
// Failures of the account service. what() is the text shown to users: the
// error text alone (the service's own "error" text, or one of ours).
#include <QString>
#include <stdexcept>

class ApiException : public std::runtime_error
{
public:
    ApiException(const QString &error, int statusCode)
        : std::runtime_error(error.toStdString()), m_error(error), m_statusCode(statusCode)
    {}
    const QString &error() const { return m_error; }
    // The HTTP status, or a local code (0 for transport failures, 429 for the
    // client-side throttle, 503 for a refresh that could not complete).
    int statusCode() const { return m_statusCode; }

private:
    QString m_error;
    int m_statusCode;
};

// The exchange itself failed: no route, name resolution, TLS, time-out.
class NetworkException : public ApiException
{
public:
    explicit NetworkException(const QString &error) : ApiException(error, 0) {}
};
