// The bulk data path: many READ or WRITE requests in flight at once, replies
// matched by id. Memory stays bounded by the request count times the request
// size plus the receive buffer, whatever the file size.
#include "sftpclient.h"

#include "engineerror.h"
#include "errormap.h"
#include "localfile.h"
#include "progressregistry.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

namespace relaycore {

using namespace sftp;

namespace {
// 16 x 255 KiB (about 4 MiB) in flight kept a 50 ms link busy; more only
// queues behind the server's channel window.
constexpr size_t kRequestsInFlight = 16;

struct Range
{
    uint64_t offset;
    uint32_t length;
};

// Closes a remote handle on the way out unless the transfer already did.
struct HandleGuard
{
    std::function<void()> close;
    ~HandleGuard()
    {
        if (close) {
            try {
                close();
            } catch (...) {
            }
        }
    }
};
} // namespace

uint64_t SftpClient::download(const std::string &remotePath, int localFd, uint64_t offset, ProgressReporter &progress)
{
    const std::string context = "Cannot download " + remotePath;
    std::string handle = openHandle(remotePath, FXF_READ, context);
    HandleGuard guard{[&] { closeHandle(handle); }};
    Attributes attrs = fstat(handle, context);
    if (attrs.isDirectory())
        throw EngineError(code::InvalidArgument, context + ": it is a folder", {}, true);
    const uint64_t size = attrs.size.value_or(UINT64_MAX);
    offset = prepareLocalForResume(localFd, offset, attrs.size);
    uint64_t written = offset;
    progress.set(offset, attrs.size.value_or(0));

    std::unordered_map<uint32_t, Range> pending;
    uint64_t next = offset;
    uint64_t end = size; // lowered when the server reports end of file early
    const uint32_t chunk = m_maxRead;

    auto request = [&](uint64_t at, uint32_t length) {
        uint32_t id = nextId();
        PacketWriter w(FXP_READ);
        w.u32(id).str(handle).u64(at).u32(length);
        send(w.finish());
        pending.emplace(id, Range{at, length});
    };

    for (;;) {
        while (pending.size() < kRequestsInFlight && next < end) {
            uint32_t length = uint32_t(std::min<uint64_t>(chunk, end - next));
            request(next, length);
            next += length;
        }
        if (pending.empty())
            break;
        Reply reply = *nextPacket(true);
        auto it = pending.find(reply.id);
        if (it == pending.end())
            continue;
        Range range = it->second;
        pending.erase(it);
        if (reply.type == FXP_DATA) {
            PacketReader r(reply.body, reply.size);
            std::string_view data = r.str();
            if (data.size() > range.length)
                throw EngineError(code::ProtocolError, context + ": the server sent more data than asked");
            size_t done = 0;
            while (done < data.size()) {
                ssize_t n = ::pwrite(localFd, data.data() + done, data.size() - done, off_t(range.offset + done));
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    throw localError(errno, "Cannot write the local file");
                }
                done += size_t(n);
            }
            written += data.size();
            progress.set(written, end == UINT64_MAX ? written : std::max(end, written));
            if (data.size() < range.length) {
                // Short read: ask for the rest of this range again.
                request(range.offset + data.size(), uint32_t(range.length - data.size()));
            }
        } else if (reply.type == FXP_STATUS && getU32(reply.body) == FX_EOF) {
            // The file ended before the size we saw (or its size was unknown).
            end = std::min(end, range.offset);
            next = std::min(next, end);
        } else if (reply.type == FXP_STATUS) {
            throwStatus(reply, context);
        } else {
            throwUnexpected(context);
        }
    }
    guard.close = nullptr;
    closeHandle(handle);
    progress.set(written, written);
    return written;
}

uint64_t SftpClient::upload(int localFd, uint64_t localSize, const std::string &remotePath, uint64_t offset,
                            ProgressReporter &progress)
{
    const std::string context = "Cannot upload to " + remotePath;
    uint32_t flags = FXF_WRITE | FXF_CREAT | (offset == 0 ? uint32_t(FXF_TRUNC) : 0u);
    std::string handle = openHandle(remotePath, flags, context);
    HandleGuard guard{[&] { closeHandle(handle); }};
    uint64_t remoteSize = 0;
    if (offset > 0) {
        Attributes attrs = fstat(handle, context);
        remoteSize = attrs.size.value_or(0);
        // Resume only over bytes the server really has; otherwise start over.
        if (remoteSize < offset || offset > localSize)
            offset = 0;
    }
    progress.set(offset, localSize);

    const uint32_t chunk = m_maxWrite;
    // One packet buffer: header, then the file data read straight behind it.
    const size_t headerRoom = 4 + 1 + 4 + 4 + handle.size() + 8 + 4;
    std::vector<char> packet(headerRoom + chunk);
    std::unordered_map<uint32_t, uint32_t> pending;
    uint64_t next = offset;
    uint64_t acknowledged = offset;

    auto handleReply = [&](const Reply &reply) {
        auto it = pending.find(reply.id);
        if (it == pending.end())
            return;
        uint32_t length = it->second;
        pending.erase(it);
        if (reply.type != FXP_STATUS)
            throwUnexpected(context);
        if (getU32(reply.body) != FX_OK)
            throwStatus(reply, context);
        acknowledged += length;
        progress.set(acknowledged, localSize);
    };

    while (next < localSize || !pending.empty()) {
        while (pending.size() < kRequestsInFlight && next < localSize) {
            uint32_t length = uint32_t(std::min<uint64_t>(chunk, localSize - next));
            char *data = packet.data() + headerRoom;
            size_t got = 0;
            while (got < length) {
                ssize_t n = ::pread(localFd, data + got, length - got, off_t(next + got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    throw localError(errno, "Cannot read the local file");
                if (n == 0)
                    throw EngineError(code::IoError, "The local file became shorter during the upload", {}, true);
                got += size_t(n);
            }
            uint32_t id = nextId();
            char *p = packet.data();
            putU32(p, uint32_t(headerRoom - 4 + length));
            p[4] = char(FXP_WRITE);
            putU32(p + 5, id);
            putU32(p + 9, uint32_t(handle.size()));
            std::memcpy(p + 13, handle.data(), handle.size());
            char *q = p + 13 + handle.size();
            putU32(q, uint32_t(next >> 32));
            putU32(q + 4, uint32_t(next));
            putU32(q + 8, length);
            sendRaw(packet.data(), headerRoom + length);
            pending.emplace(id, length);
            next += length;
            // Take whatever acknowledgements already arrived, without waiting.
            while (auto reply = nextPacket(false))
                handleReply(*reply);
        }
        if (!pending.empty())
            handleReply(*nextPacket(true));
    }
    if (remoteSize > localSize)
        truncate(handle, localSize, context);
    guard.close = nullptr;
    closeHandle(handle);
    progress.set(localSize, localSize);
    return localSize;
}

} // namespace relaycore
