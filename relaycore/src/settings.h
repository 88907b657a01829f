// Engine-wide settings changed through the C interface.
#pragma once

#include <cstdint>

namespace relaycore {

// The longest wait for any sign of the server (connecting, a handshake step,
// a reply, a byte of data), counted from the last one.
uint32_t connectionTimeoutSeconds();
void setConnectionTimeoutSeconds(uint32_t seconds);

// How long an unused pooled session is kept.
inline constexpr int kPoolIdleSeconds = 60;

} // namespace relaycore
