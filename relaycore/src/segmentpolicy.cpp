/*
 * Decides how many parallel segments a transfer gets from its size and the link's round trip.
 */
#include "segmentpolicy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace relaycore {

namespace {
constexpr uint64_t kSegmentThreshold = 16ull << 20;
constexpr uint64_t kMinSegment = 8ull << 20;
} // namespace

size_t segmentsFor(uint64_t bytes, std::chrono::microseconds roundTrip)
{
    if (const char *forced = std::getenv("RELAYCORE_TEST_SEGMENTS")) {
        unsigned long segments = 0;
        unsigned long long minimum = 0;
        if (std::sscanf(forced, "%lu,%llu", &segments, &minimum) == 2)
            return bytes >= minimum ? std::clamp<size_t>(segments, 1, kMaxSegments) : 1;
    }
    const auto ms = roundTrip.count() / 1000;
    if (bytes < kSegmentThreshold || ms < 5) return 1;
    // At 20 ms this asks for 2 + 2 = 4 segments, but a 16 MiB file then gets 16 / 8 = 2, so that
    // none averages under kMinSegment. From 60 ms on the cap of 8 applies.
    size_t segments = std::min<size_t>(kMaxSegments, 2 + size_t(ms / 10));
    return std::max<size_t>(1, std::min<uint64_t>(segments, bytes / kMinSegment));
}

} // namespace relaycore
