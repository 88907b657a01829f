// Progress of tracked transfers, published by the transfer loops and read at
// once by rc_get_transfer_progress from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace relaycore {

struct TransferProgress
{
    uint64_t transferred = 0;
    uint64_t total = 0;
};

class ProgressSlot
{
public:
    void set(uint64_t transferred, uint64_t total)
    {
        m_total.store(total, std::memory_order_relaxed);
        m_transferred.store(transferred, std::memory_order_relaxed);
    }
    void setTransferred(uint64_t transferred) { m_transferred.store(transferred, std::memory_order_relaxed); }
    TransferProgress read() const { return {m_transferred.load(), m_total.load()}; }

private:
    std::atomic<uint64_t> m_transferred{0};
    std::atomic<uint64_t> m_total{0};
};

class ProgressRegistry
{
public:
    static ProgressRegistry &instance();

    // A fresh slot for the id (replacing a finished one with the same id).
    std::shared_ptr<ProgressSlot> begin(const std::string &id);
    // The transfer ended; its last figures stay readable for a while.
    void finish(const std::string &id, const std::shared_ptr<ProgressSlot> &slot);
    std::optional<TransferProgress> get(const std::string &id) const;

private:
    struct Entry
    {
        std::shared_ptr<ProgressSlot> slot;
        std::optional<std::chrono::steady_clock::time_point> finishedAt;
    };
    void pruneLocked();

    mutable std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

// Publishes into a slot when there is one; a no-op for untracked transfers.
class ProgressReporter
{
public:
    ProgressReporter() = default;
    ProgressReporter(const char *transferId);
    // One file of a many-files call: its figures are added to those of the
    // rest of the call (bytes moved before it, sizes of the other files).
    ProgressReporter(const ProgressReporter &whole, uint64_t doneBefore, uint64_t totalBesides)
        : m_slot(whole.m_slot), m_doneBefore(doneBefore), m_totalBesides(totalBesides)
    {}
    // Set by an upload asked to resume that had to begin again at byte 0
    // because the server refused to resume it.
    bool restartedFromZero = false;
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter &) = delete;
    ProgressReporter &operator=(const ProgressReporter &) = delete;

    void set(uint64_t transferred, uint64_t total)
    {
        if (m_slot) m_slot->set(m_doneBefore + transferred, m_totalBesides + total);
    }
    void setTransferred(uint64_t transferred)
    {
        if (m_slot) m_slot->setTransferred(m_doneBefore + transferred);
    }

private:
    std::string m_id; // empty for a part of a larger call: the whole call finishes the slot
    std::shared_ptr<ProgressSlot> m_slot;
    uint64_t m_doneBefore = 0;
    uint64_t m_totalBesides = 0;
};

} // namespace relaycore
