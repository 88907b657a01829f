#pragma once
// A connection test met a server identity that needs the user's decision.
// Carries the challenge and the engine's message (the exception's text).
#include "trustchallenge.h"

#include <QByteArray>
#include <QException>

class TrustChallengeException : public QException
{
public:
    TrustChallengeException(TrustChallenge challenge, QString message);

    const TrustChallenge &challenge() const { return m_challenge; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

    void raise() const override { throw *this; }
    TrustChallengeException *clone() const override { return new TrustChallengeException(*this); }

private:
    TrustChallenge m_challenge;
    QString m_message;
    QByteArray m_what;
};
