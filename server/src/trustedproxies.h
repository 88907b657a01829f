#pragma once
// The reverse proxies whose X-Forwarded-For this service believes. A request
// that arrives from anywhere else is attributed to its own peer address, so a
// client cannot choose the address its sign-in guesses are counted under.
#include <string>
#include <vector>

namespace accountd {

class TrustedProxies
{
public:
    TrustedProxies() = default;

    // "false"/"off"/"no"/"0" or empty: none. "true"/"on"/"yes"/"1": loopback
    // (a proxy on this host). Otherwise a comma-separated list of addresses or
    // networks ("127.0.0.1", "10.0.0.0/8", "::1", "fd00::/8"). Throws
    // std::invalid_argument naming the bad entry.
    static TrustedProxies parse(const std::string &text);

    bool empty() const { return _networks.empty(); }
    bool contains(const std::string &address) const;

    // The client's address: the peer itself unless the peer is a trusted
    // proxy; then the right-most X-Forwarded-For entry that is not one of
    // ours (proxies append the address they saw). Malformed chains give the peer.
    std::string clientAddress(const std::string &peer, const std::string &forwardedFor) const;

    const std::string &text() const { return _text; }

private:
    struct Network
    {
        int family = 0;
        unsigned char bytes[16] = {};
        int prefix = 0;
    };
    std::vector<Network> _networks;
    std::string _text;
};

// "::ffff:1.2.3.4" becomes "1.2.3.4"; other text is returned as it is.
std::string normalizeAddress(const std::string &address);

} // namespace accountd
