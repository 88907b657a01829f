#pragma once
// Client-side slow-down of repeated failed sign-in attempts: after n counted
// failures the next attempt waits min(2^n, 300) seconds from the last one.
// Memory only: a restart forgets it.
#include <QDateTime>
#include <functional>
#include <optional>

class LoginThrottle
{
public:
    using Clock = std::function<QDateTime()>;

    explicit LoginThrottle(Clock clock = {});
    void setClock(Clock clock);

    bool isRateLimited() const;
    // The remaining wait in whole seconds (truncated), 0 when none.
    int remainingSeconds() const;

    void recordFailure();
    void reset();
    int failures() const { return m_failures; }

private:
    // Remaining wait in milliseconds, or none.
    std::optional<qint64> remainingMs() const;

    Clock m_clock;
    int m_failures = 0;
    std::optional<QDateTime> m_lastFailure;
};
