// The set of server identities the user accepted: SSH host keys and TLS
// certificates, keyed by (kind, host, port) with the host compared without
// letter case. Connections consult it before sending any credential.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace relaycore {

enum class TrustKind { HostKey, Certificate };

std::optional<TrustKind> parseTrustKind(const char *wireName);

struct TrustEntry
{
    std::string host;
    uint16_t port = 0;
    TrustKind kind = TrustKind::HostKey;
    std::string fingerprint;
};

class TrustStore
{
public:
    static TrustStore &instance();

    void trust(const TrustEntry &entry);
    void forget(const std::string &host, uint16_t port, TrustKind kind);
    void clear();
    // Replaces the whole set; returns how many entries were taken.
    uint32_t load(const std::vector<TrustEntry> &entries);
    std::optional<std::string> lookup(TrustKind kind, const std::string &host, uint16_t port) const;
    // Changes whenever an identity is forgotten or replaced, so pooled
    // sessions opened under the old set are not reused.
    uint64_t generation() const;

private:
    using Key = std::tuple<int, std::string, uint16_t>;
    static Key keyOf(TrustKind kind, const std::string &host, uint16_t port);

    mutable std::mutex m_mutex;
    std::map<Key, std::string> m_entries;
    uint64_t m_generation = 0;
};

} // namespace relaycore
