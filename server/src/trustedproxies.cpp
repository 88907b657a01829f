/*
 * Decides which address a request is attributed to, checking the connecting peer against
 * configured networks before believing a forwarded header. Configuration text becomes a list of
 * family, address bytes and prefix length; lookups parse an address into the same form and compare
 * its leading bits. The shared parser reduces IPv4-mapped IPv6 addresses to IPv4, so both
 * spellings match the same network. Bad configuration throws, whereas a bad address in a lookup
 * merely counts as not contained.
 */
#include "trustedproxies.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace accountd {

namespace {

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

struct Parsed
{
    int family = 0;
    unsigned char bytes[16] = {};
};

std::optional<Parsed> parseIp(const std::string &text)
{
    Parsed p;
    if (inet_pton(AF_INET, text.c_str(), p.bytes) == 1) {
        p.family = AF_INET;
        return p;
    }
    if (inet_pton(AF_INET6, text.c_str(), p.bytes) == 1) {
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(p.bytes, mapped, sizeof mapped) == 0) {
            // Moves the embedded IPv4 address to the front and clears the rest, giving the same
            // layout as an address parsed as IPv4.
            std::memmove(p.bytes, p.bytes + 12, 4);
            std::memset(p.bytes + 4, 0, 12);
            p.family = AF_INET;
        } else {
            p.family = AF_INET6;
        }
        return p;
    }
    return std::nullopt;
}

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        // Empty pieces are kept, so a doubled or trailing comma yields an entry that parseIp()
        // refuses: parse() then throws and clientAddress() falls back to the peer.
        parts.push_back(trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

} // namespace

std::string normalizeAddress(const std::string &address)
{
    const auto parsed = parseIp(address);
    // Only the mapped form is both IPv4 after parsing and written with a colon.
    if (!parsed || parsed->family != AF_INET || address.find(':') == std::string::npos) return address;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, parsed->bytes, text, sizeof text);
    return text;
}

TrustedProxies TrustedProxies::parse(const std::string &raw)
{
    std::string lower = trim(raw);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.empty() || lower == "false" || lower == "off" || lower == "no" || lower == "0") return {};
    const std::string list =
        lower == "true" || lower == "on" || lower == "yes" || lower == "1" ? "127.0.0.0/8,::1" : raw;
    TrustedProxies proxies;
    proxies._text = list;
    for (const auto &entry : split(list, ',')) {
        const auto slash = entry.find('/');
        const auto ip = parseIp(entry.substr(0, slash));
        if (!ip) throw std::invalid_argument("not an address: '" + entry + "'");
        Network network;
        network.family = ip->family;
        std::memcpy(network.bytes, ip->bytes, sizeof network.bytes);
        // A mapped entry already counts as IPv4 here, so its prefix may be at most 32; one written
        // with /104 is refused.
        const int bits = ip->family == AF_INET ? 32 : 128;
        network.prefix = bits;
        if (slash != std::string::npos) {
            const std::string prefix = entry.substr(slash + 1);
            // The order matters: std::stoi only sees one to three digits, so it can neither throw
            // nor overflow.
            if (prefix.empty() || prefix.size() > 3 || !std::all_of(prefix.begin(), prefix.end(), ::isdigit) ||
                std::stoi(prefix) > bits)
                throw std::invalid_argument("bad network prefix: '" + entry + "'");
            network.prefix = std::stoi(prefix);
        }
        proxies._networks.push_back(network);
    }
    return proxies;
}

bool TrustedProxies::contains(const std::string &address) const
{
    const auto ip = parseIp(address);
    if (!ip) return false;
    for (const auto &network : _networks) {
        if (network.family != ip->family) continue;
        // Whole bytes are compared first, then the remaining bits: /12 means one byte plus mask
        // 0xf0. With no remainder the mask step is skipped, which for /128 also avoids reading
        // past the array. A /0 matches every address of its family.
        const int full = network.prefix / 8;
        const int rest = network.prefix % 8;
        if (std::memcmp(network.bytes, ip->bytes, static_cast<std::size_t>(full)) != 0) continue;
        if (rest != 0) {
            const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
            if ((network.bytes[full] & mask) != (ip->bytes[full] & mask)) continue;
        }
        return true;
    }
    return false;
}

std::string TrustedProxies::clientAddress(const std::string &peer, const std::string &forwardedFor) const
{
    const std::string self = normalizeAddress(peer);
    if (forwardedFor.empty() || !contains(self)) return self;
    const auto hops = split(forwardedFor, ',');
    std::string client = self;
    // Walks from the nearest hop outwards and stops at the first untrusted one. With "X, C, P" and
    // only P trusted, C is returned and X, which C could have made up, is not looked at.
    for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
        if (!parseIp(*it)) return self;
        client = normalizeAddress(*it);
        if (!contains(client)) return client;
    }
    // Every hop was trusted, so the left-most entry is the answer.
    return client;
}

} // namespace accountd
