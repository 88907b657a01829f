/*
 * Each tracked transfer writes its figures into a shared slot, which the registry finds by
 * transfer id. A ProgressReporter made with an id registers the slot and marks it finished when
 * destroyed. The map is guarded by the mutex, but the figures are atomics, so the transfer loops
 * publish without locking.
 */
#include "progressregistry.h"

namespace relaycore {

namespace {
// Finished entries are kept this long so a last poll still sees the end figures.
constexpr auto kKeepFinished = std::chrono::minutes(5);
} // namespace

ProgressRegistry &ProgressRegistry::instance()
{
    static ProgressRegistry registry;
    return registry;
}

std::shared_ptr<ProgressSlot> ProgressRegistry::begin(const std::string &id)
{
    std::lock_guard lock(m_mutex);
    pruneLocked();
    auto slot = std::make_shared<ProgressSlot>();
    // Reusing an id swaps in the new slot; an earlier reporter still holds its own by shared_ptr
    // and writes there unseen.
    m_entries[id] = Entry{slot, std::nullopt};
    return slot;
}

void ProgressRegistry::finish(const std::string &id, const std::shared_ptr<ProgressSlot> &slot)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    // A newer transfer may have taken the id meanwhile: leave its entry alone.
    if (it != m_entries.end() && it->second.slot == slot) it->second.finishedAt = std::chrono::steady_clock::now();
}

std::optional<TransferProgress> ProgressRegistry::get(const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return std::nullopt;
    return it->second.slot->read();
}

void ProgressRegistry::pruneLocked()
{
    auto now = std::chrono::steady_clock::now();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Running transfers have no finishedAt and are not pruned, however long they take.
        if (it->second.finishedAt && now - *it->second.finishedAt > kKeepFinished)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

ProgressReporter::ProgressReporter(const char *transferId)
{
    if (transferId && *transferId) {
        m_id = transferId;
        m_slot = ProgressRegistry::instance().begin(m_id);
    }
}

ProgressReporter::~ProgressReporter()
{
    if (m_slot && !m_id.empty()) ProgressRegistry::instance().finish(m_id, m_slot);
}

} // namespace relaycore
