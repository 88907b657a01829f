/*
 * Builds engine errors and their display text.
 */
#include "apierror.h"

// m_what is declared last, so text() reads members already set, and what() points into bytes this
// object owns.
ApiError::ApiError(QString code, QString message, std::optional<QString> details)
    : m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details)), m_what(text().toUtf8())
{}

QString ApiError::text() const
{
    if (m_message.trimmed().isEmpty()) return m_code;
    return m_message + QStringLiteral(" (") + m_code + QLatin1Char(')');
}

ApiError ApiError::notInitialized()
{
    return ApiError(QStringLiteral("NOT_INITIALIZED"), QStringLiteral("The transfer engine is not initialised"));
}
