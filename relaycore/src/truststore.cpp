#include "truststore.h"

#include "relaycore.h"

#include <cstring>

namespace relaycore {

std::optional<TrustKind> parseTrustKind(const char *wireName)
{
    if (!wireName) return std::nullopt;
    if (std::strcmp(wireName, RC_KIND_HOST_KEY) == 0) return TrustKind::HostKey;
    if (std::strcmp(wireName, RC_KIND_CERTIFICATE) == 0) return TrustKind::Certificate;
    return std::nullopt;
}

TrustStore &TrustStore::instance()
{
    static TrustStore store;
    return store;
}

TrustStore::Key TrustStore::keyOf(TrustKind kind, const std::string &host, uint16_t port)
{
    std::string lower;
    lower.reserve(host.size());
    for (char c : host) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return {static_cast<int>(kind), lower, port};
}

void TrustStore::trust(const TrustEntry &entry)
{
    std::lock_guard lock(m_mutex);
    auto &slot = m_entries[keyOf(entry.kind, entry.host, entry.port)];
    if (!slot.empty() && slot != entry.fingerprint) ++m_generation;
    slot = entry.fingerprint;
}

void TrustStore::forget(const std::string &host, uint16_t port, TrustKind kind)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.erase(keyOf(kind, host, port))) ++m_generation;
}

void TrustStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    ++m_generation;
}

uint32_t TrustStore::load(const std::vector<TrustEntry> &entries)
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    ++m_generation;
    uint32_t taken = 0;
    for (const auto &e : entries) {
        if (e.host.empty() || e.fingerprint.empty()) continue;
        m_entries[keyOf(e.kind, e.host, e.port)] = e.fingerprint;
        ++taken;
    }
    return taken;
}

std::optional<std::string> TrustStore::lookup(TrustKind kind, const std::string &host, uint16_t port) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(keyOf(kind, host, port));
    if (it == m_entries.end()) return std::nullopt;
    return it->second;
}

uint64_t TrustStore::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

} // namespace relaycore
