/*
 * Derives a waiting time from the failure count and the time of the last failure. No timer runs:
 * each query works it out anew from the clock. recordFailure restarts the wait with a higher
 * count, reset ends it.
 */
#include "loginthrottle.h"

#include <algorithm>

namespace {
constexpr qint64 maxDelaySeconds = 300;
}

LoginThrottle::LoginThrottle(Clock clock) { setClock(std::move(clock)); }

void LoginThrottle::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); });
}

std::optional<qint64> LoginThrottle::remainingMs() const
{
    if (m_failures <= 0 || !m_lastFailure) return std::nullopt;
    // 2^9 already exceeds the cap; never shift further.
    const qint64 delay = m_failures >= 9 ? maxDelaySeconds : std::min<qint64>(qint64(1) << m_failures, maxDelaySeconds);
    const qint64 elapsedMs = m_lastFailure->msecsTo(m_clock());
    if (elapsedMs / 1000 >= delay) return std::nullopt;
    // Three failures give 8 seconds; 5500 ms after the last one, 8000 - 5500 = 2500 ms remain,
    // which remainingSeconds gives as 2.
    return delay * 1000 - elapsedMs;
}

bool LoginThrottle::isRateLimited() const
{
    const auto remaining = remainingMs();
    return remaining && *remaining >= 1000;
}

int LoginThrottle::remainingSeconds() const
{
    const auto remaining = remainingMs();
    return remaining ? int(*remaining / 1000) : 0;
}

void LoginThrottle::recordFailure()
{
    ++m_failures;
    m_lastFailure = m_clock();
}

void LoginThrottle::reset()
{
    m_failures = 0;
    m_lastFailure.reset();
}
