#pragma once
#include "timeutil.h"

#include <atomic>

class FakeClock final : public accountd::Clock
{
public:
    explicit FakeClock(accountd::Micros start = 1'700'000'000LL * accountd::kMicrosPerSecond) : _now(start) {}
    accountd::Micros now() const override { return _now; }
    void advance(accountd::Micros by) { _now += by; }
    void advanceSeconds(long long s) { _now += s * accountd::kMicrosPerSecond; }

private:
    std::atomic<accountd::Micros> _now;
};
