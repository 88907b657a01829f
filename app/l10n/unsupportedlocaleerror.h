#pragma once
// Raised when a catalogue is asked for a language it does not have.
#include <QString>
#include <stdexcept>

class UnsupportedLocaleError : public std::runtime_error
{
public:
    explicit UnsupportedLocaleError(const QString &locale)
        : std::runtime_error(("No message catalogue for locale \"" + locale + "\"").toStdString()), m_locale(locale)
    {}

    // The locale as it was asked for.
    const QString &locale() const { return m_locale; }

private:
    QString m_locale;
};
