// When a transfer is split into segments moved at once (SFTP channels, FTP
// data connections): one stream moves at most its window per round trip, so
// long links need several; small files and short round trips gain nothing
// but the extra set-up.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace relaycore {

constexpr size_t kMaxSegments = 8;

// Segments for `bytes` over a link with this round trip (1: not split).
// RELAYCORE_TEST_SEGMENTS="<segments>,<minimum bytes>" fixes the split so
// tests can segment small files on loopback.
size_t segmentsFor(uint64_t bytes, std::chrono::microseconds roundTrip);

} // namespace relaycore
