#pragma once
// Why a check, download or install failed, as the text the user is shown
// (a catalogue message, filled in).
#include <QString>
#include <stdexcept>

class UpdateFailure : public std::runtime_error
{
public:
    explicit UpdateFailure(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
