// Our own SFTP v3 client on a libssh channel opened with the "sftp"
// subsystem. libssh 0.10's sftp_write waits for each reply; here requests are
// numbered and replies matched by id, so bulk reads and writes keep many
// requests in flight (sftptransfer.cpp). Not thread-safe: the owning
// SshConnection is used by one thread at a time.
#pragma once

#include "engineerror.h"
#include "sftpwire.h"

#include <libssh/libssh.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace relaycore {

class ProgressReporter;
class SftpClient;

// Further SFTP channels on the same authenticated connection, for transfers
// split into segments. Returns at most `wanted` clients (fewer, or none, when
// the server refuses more channels).
class LaneSource
{
public:
    virtual ~LaneSource() = default;
    virtual std::vector<SftpClient *> extraLanes(size_t wanted) = 0;
};

// Where a segmented transfer stands, kept by the caller across connections:
// the ranges still to move when a broken connection is replaced.
struct SegmentState
{
    std::vector<std::pair<uint64_t, uint64_t>> left; // [from, to), ascending
    uint64_t size = 0;                               // of the source when it began
    bool active() const { return !left.empty(); }
    uint64_t leftBytes() const
    {
        uint64_t n = 0;
        for (auto &[from, to] : left) n += to - from;
        return n;
    }
    // The destination is complete up to here.
    uint64_t unbroken() const { return left.empty() ? size : left.front().first; }
};

class SftpClient
{
public:
    // Opens the channel and negotiates version 3; throws EngineError.
    SftpClient(ssh_session session, std::string endpoint);
    ~SftpClient();
    SftpClient(const SftpClient &) = delete;
    SftpClient &operator=(const SftpClient &) = delete;

    // False once the connection failed or stalled; also takes in whatever
    // the server sent meanwhile (without waiting) to notice a closed channel.
    bool alive();

    std::string realpath(const std::string &path);
    // nullopt when the path does not exist.
    std::optional<sftp::Attributes> stat(const std::string &path);
    std::optional<sftp::Attributes> lstat(const std::string &path);
    std::vector<sftp::NameEntry> readDirectory(const std::string &path);
    // The same, handing over each answer's entries as it arrives; onAnswer
    // returning false ends the listing early (the handle is still closed).
    void readDirectory(const std::string &path, const std::function<bool(std::vector<sftp::NameEntry> &)> &onAnswer);
    void makeDirectory(const std::string &path);
    void removeDirectory(const std::string &path);
    void removeFile(const std::string &path);
    void rename(const std::string &from, const std::string &to);

    // Pipelined transfers, see sftptransfer.cpp. Both return the size of the
    // destination when done. With `lanes`, a large file is split into
    // segments moved at once over several channels; with `state`, a failed
    // segmented transfer leaves there what is still to move (and the
    // destination is then the caller's to cut at state->unbroken()), and a
    // call with an active state moves only that.
    uint64_t download(const std::string &remotePath, int localFd, uint64_t offset, ProgressReporter &progress,
                      LaneSource *lanes = nullptr, SegmentState *state = nullptr);
    uint64_t upload(int localFd, uint64_t localSize, const std::string &remotePath, uint64_t offset,
                    ProgressReporter &progress, LaneSource *lanes = nullptr, SegmentState *state = nullptr);
    // Cuts (or extends) a remote file to `size`.
    void setSize(const std::string &path, uint64_t size);

    // The shortest request round trip seen so far (zero before any).
    std::chrono::microseconds roundTrip() const { return m_roundTrip; }

    uint32_t maxReadLength() const { return m_maxRead; }
    uint32_t maxWriteLength() const { return m_maxWrite; }

private:
    friend struct SegmentedTransfer;
    friend class SftpBatch;
    friend class SftpRequests;
    struct Reply
    {
        uint8_t type = 0;
        uint32_t id = 0;
        const char *body = nullptr; // after type and id
        size_t size = 0;
    };

    uint32_t nextId() { return ++m_lastId; }
    // The time-out counts from the last byte heard from the server (or from
    // the start of a request): every wait below gets only what is left, so
    // nested waits never add up.
    void startClock() { m_lastHeard = std::chrono::steady_clock::now(); }
    int remainingMs();
    // Marks the connection unusable (no later request waits on it) and throws.
    [[noreturn]] void fail(const EngineError &error);
    [[noreturn]] void failStalled();
    void checkUsable() const;
    void send(const std::string &packet);
    void sendRaw(const char *data, size_t size);
    // Next complete packet; block=false returns nullopt when none is buffered
    // or readable at once. The reply stays valid until the next call.
    std::optional<Reply> nextPacket(bool block);
    bool fill(bool block);
    // Sends a request and waits for the reply with the same id.
    Reply call(const std::string &packet, uint32_t id);
    // Throws the EngineError for a status reply unless it is OK.
    void expectOk(const Reply &reply, const std::string &context);
    [[noreturn]] void throwStatus(const Reply &reply, const std::string &context);
    [[noreturn]] void throwUnexpected(const std::string &context);
    std::string openHandle(const std::string &path, uint32_t flags, const std::string &context);
    std::string openDirectory(const std::string &path);
    void closeHandle(const std::string &handle);
    sftp::Attributes fstat(const std::string &handle, const std::string &context);
    void truncate(const std::string &handle, uint64_t size, const std::string &context);
    std::optional<sftp::Attributes> statLike(uint8_t type, const std::string &path);
    void queryLimits();

    ssh_session m_session;
    ssh_channel m_channel = nullptr;
    std::string m_endpoint;
    uint32_t m_lastId = 0;
    uint32_t m_maxRead = 32768;
    uint32_t m_maxWrite = 32768;
    bool m_hasLimits = false;
    bool m_broken = false;
    std::chrono::microseconds m_roundTrip{0};
    std::chrono::steady_clock::time_point m_lastHeard;
    std::vector<char> m_buffer;
    size_t m_start = 0;
    size_t m_end = 0;
    size_t m_consumed = 0; // bytes of the packet handed out last, dropped on the next call
};

} // namespace relaycore
