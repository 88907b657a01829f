/*
 * Checks how TrustedProxies picks the client address from the peer and the forwarded-for header.
 * The header counts only if the peer matches the configured list. It is then read from the right,
 * past hops that match as well, and the peer's own address is the fallback.
 */
#include "trustedproxies.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace accountd;

TEST(TrustedProxies, ForwardedForCountsOnlyFromAConfiguredProxy)
{
    struct Case
    {
        const char *proxies;
        const char *peer;
        const char *forwardedFor;
        const char *client;
    } cases[] = {
        {"false", "127.0.0.1", "198.51.100.1", "127.0.0.1"},
        {"127.0.0.1", "127.0.0.2", "198.51.100.1", "127.0.0.2"},
        {"127.0.0.1", "127.0.0.1", "198.51.100.1", "198.51.100.1"},
        {"127.0.0.1", "127.0.0.1", "", "127.0.0.1"},
        // The right-most hop not ours: what the client wrote itself is ignored.
        {"127.0.0.1", "127.0.0.1", "203.0.113.9, 198.51.100.1", "198.51.100.1"},
        {"127.0.0.1,10.0.0.0/8", "127.0.0.1", "203.0.113.9, 198.51.100.1, 10.1.2.3", "198.51.100.1"},
        {"127.0.0.1", "127.0.0.1", "not-an-address", "127.0.0.1"},
        {"true", "127.0.0.5", "198.51.100.1", "198.51.100.1"},
        {"true", "::1", "2001:db8::7", "2001:db8::7"},
        {"true", "192.0.2.1", "198.51.100.1", "192.0.2.1"},
        {"192.0.2.0/24", "::ffff:192.0.2.77", "198.51.100.1", "198.51.100.1"},
        {"fd00::/8", "fd12::1", "198.51.100.1", "198.51.100.1"},
        {"fd00::/8", "fe80::1", "198.51.100.1", "fe80::1"},
    };
    for (const auto &c : cases) {
        const auto proxies = TrustedProxies::parse(c.proxies);
        EXPECT_EQ(proxies.clientAddress(c.peer, c.forwardedFor), c.client)
            << c.proxies << " / " << c.peer << " / " << c.forwardedFor;
    }
}

TEST(TrustedProxies, RefusesWhatIsNotAnAddress)
{
    // IPv4 prefixes end at 32 and IPv6 prefixes at 128. Host names and empty list items throw too.
    for (const char *bad : {"proxy.example.com", "10.0.0.0/33", "10.0.0.1/", "::1/129", "127.0.0.1,,"})
        EXPECT_THROW(TrustedProxies::parse(bad), std::invalid_argument) << bad;
    EXPECT_TRUE(TrustedProxies::parse("").empty());
    EXPECT_TRUE(TrustedProxies::parse("off").empty());
}
