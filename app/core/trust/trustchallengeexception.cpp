/*
 * Keeps the message as UTF-8 bytes too, because what() returns a pointer into them.
 */
#include "trustchallengeexception.h"

TrustChallengeException::TrustChallengeException(TrustChallenge challenge, QString message)
    : m_challenge(std::move(challenge)), m_message(std::move(message)), m_what(m_message.toUtf8())
{}
