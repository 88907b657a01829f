// Engine-wide settings changed through the C interface.
#pragma once

#include <cstdint>

namespace relaycore {

// Seconds allowed for connecting and for a read that makes no progress.
uint32_t connectionTimeoutSeconds();
void setConnectionTimeoutSeconds(uint32_t seconds);

// How long an unused pooled session is kept.
inline constexpr int kPoolIdleSeconds = 60;

} // namespace relaycore
