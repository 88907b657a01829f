#include "settings.h"

#include <atomic>

namespace relaycore {

namespace {
std::atomic<uint32_t> g_timeout{30};
}

uint32_t connectionTimeoutSeconds() { return g_timeout.load(); }

void setConnectionTimeoutSeconds(uint32_t seconds)
{
    // 0 would mean "wait forever" to both libraries: keep a floor of one second.
    g_timeout.store(seconds ? seconds : 1);
}

} // namespace relaycore
