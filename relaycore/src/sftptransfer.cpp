// The bulk data path: many READ or WRITE requests in flight at once, replies
// matched by id. Memory stays bounded by the request count times the request
// size plus the receive buffer, whatever the file size.
#include "sftpclient.h"

#include "engineerror.h"
#include "enginelog.h"
#include "errormap.h"
#include "localfile.h"
#include "progressregistry.h"
#include "segmentpolicy.h"

#include <poll.h>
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
                logPassedOver("Closing a remote file after a failed transfer");
            }
        }
    }
};

void pwriteAll(int fd, const char *data, size_t size, uint64_t at)
{
    if (const int error = writeFullyAt(fd, data, size, at)) throw localError(error, "Cannot write the local file");
}

void preadAll(int fd, char *data, size_t size, uint64_t at)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, data + got, size - got, off_t(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw localError(errno, "Cannot read the local file");
        if (n == 0) throw EngineError(code::IoError, "The local file became shorter during the upload", {}, true);
        got += size_t(n);
    }
}
} // namespace

// A transfer split into segments, one set of ranges per SFTP channel
// ("lane"), all on one connection and driven from this thread: each lane
// keeps its own requests in flight, and data lands in place (pwrite, or WRITE
// at its offset). What is left to move is always known exactly (ranges not
// requested yet plus requests not answered), so after a broken connection
// only that is moved again, and the destination up to the first byte left is
// known complete.
struct SegmentedTransfer
{
    using Span = std::pair<uint64_t, uint64_t>; // [from, to)

    struct Lane
    {
        SftpClient *client = nullptr;
        std::string handle;
        uint64_t next = 0; // first byte of the current range not requested yet
        uint64_t end = 0;
        std::vector<Span> queue; // further ranges, ascending
        std::unordered_map<uint32_t, Range> pending;

        // Moves on to the next range once this one is all requested.
        bool advance()
        {
            while (next >= end && !queue.empty()) {
                next = queue.front().first;
                end = queue.front().second;
                queue.erase(queue.begin());
            }
            return next < end;
        }
        bool finished() const { return pending.empty() && next >= end && queue.empty(); }
    };

    std::vector<Lane> lanes;

    SegmentedTransfer(SftpClient &primary, const std::string &handle, const std::vector<SftpClient *> &extra,
                      const std::string &path, uint32_t flags, const std::string &context)
    {
        lanes.push_back(Lane{&primary, handle, 0, 0, {}, {}});
        for (SftpClient *client : extra) {
            Lane lane;
            lane.client = client;
            lanes.push_back(std::move(lane));
            lanes.back().handle = client->openHandle(path, flags, context);
        }
    }

    ~SegmentedTransfer()
    {
        // Closing waits for the channel's earlier requests: nothing of this
        // transfer reaches the file afterwards.
        for (size_t i = 1; i < lanes.size(); ++i) {
            if (lanes[i].handle.empty()) continue;
            try {
                lanes[i].client->closeHandle(lanes[i].handle);
            } catch (...) {
                logPassedOver("Closing a remote file on an extra SFTP channel");
            }
        }
    }

    // Deals the ranges out: cut into as many equal pieces (on request-size
    // boundaries) as there are lanes, in order.
    void assign(const std::vector<Span> &left, uint32_t unit)
    {
        uint64_t total = 0;
        for (auto &[from, to] : left) total += to - from;
        const uint64_t n = lanes.size();
        uint64_t each = (total + n - 1) / n;
        each = std::max<uint64_t>(unit, (each + unit - 1) / unit * unit);
        size_t lane = 0;
        uint64_t room = each;
        for (auto [from, to] : left) {
            while (from < to) {
                uint64_t take = std::min(room, to - from);
                lanes[lane].queue.push_back({from, from + take});
                from += take;
                room -= take;
                if (room == 0 && lane + 1 < lanes.size()) {
                    ++lane;
                    room = each;
                } else if (room == 0) {
                    room = UINT64_MAX;
                }
            }
        }
        for (auto &l : lanes) l.advance();
    }

    // Everything not moved yet, ascending and merged.
    std::vector<Span> left() const
    {
        std::vector<Span> spans;
        for (auto &lane : lanes) {
            for (auto &[id, range] : lane.pending) spans.push_back({range.offset, range.offset + range.length});
            if (lane.next < lane.end) spans.push_back({lane.next, lane.end});
            spans.insert(spans.end(), lane.queue.begin(), lane.queue.end());
        }
        std::sort(spans.begin(), spans.end());
        std::vector<Span> merged;
        for (auto &span : spans) {
            if (span.first >= span.second) continue;
            if (!merged.empty() && span.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, span.second);
            else
                merged.push_back(span);
        }
        return merged;
    }

    bool finished() const
    {
        return std::all_of(lanes.begin(), lanes.end(), [](const Lane &l) { return l.finished(); });
    }

    // Waits for the connection to bring something, but no longer than the
    // lane waiting longest may (its time-out ends the transfer). Short
    // slices: a reply may already sit in a channel's buffer, where the
    // socket shows nothing.
    void wait()
    {
        int ms = 2;
        for (auto &lane : lanes)
            if (!lane.pending.empty()) ms = std::min(ms, lane.client->remainingMs());
        pollfd p{ssh_get_fd(lanes.front().client->m_session), POLLIN, 0};
        ::poll(&p, 1, ms);
    }

    // Takes in every reply that already arrived; true when there was one.
    template <class OnReply> bool drain(OnReply onReply)
    {
        bool any = false;
        for (auto &lane : lanes) {
            while (!lane.pending.empty()) {
                auto reply = lane.client->nextPacket(false);
                if (!reply) break;
                any = true;
                auto it = lane.pending.find(reply->id);
                if (it == lane.pending.end()) continue;
                Range range = it->second;
                lane.pending.erase(it);
                onReply(lane, *reply, range);
            }
        }
        return any;
    }

    void request(Lane &lane, uint64_t at, uint32_t length)
    {
        SftpClient &c = *lane.client;
        uint32_t id = c.nextId();
        PacketWriter w(FXP_READ);
        w.u32(id).str(lane.handle).u64(at).u32(length);
        if (lane.pending.empty()) c.startClock();
        c.send(w.finish());
        lane.pending.emplace(id, Range{at, length});
    }

    // Returns the size of the file (lower than `size` if it shrank meanwhile).
    uint64_t download(int fd, const std::vector<Span> &todo, uint64_t size, uint64_t done, ProgressReporter &progress,
                      const std::string &context)
    {
        assign(todo, lanes.front().client->m_maxRead);
        uint64_t received = done;
        uint64_t end = size;
        progress.set(received, size);
        for (;;) {
            for (auto &lane : lanes) {
                const uint32_t chunk = lane.client->m_maxRead;
                while (lane.pending.size() < kRequestsInFlight && lane.advance()) {
                    uint32_t length = uint32_t(std::min<uint64_t>(chunk, lane.end - lane.next));
                    request(lane, lane.next, length);
                    lane.next += length;
                }
            }
            if (finished()) break;
            bool any = drain([&](Lane &lane, const SftpClient::Reply &reply, Range range) {
                if (reply.type == FXP_DATA) {
                    PacketReader r(reply.body, reply.size);
                    std::string_view data = r.str();
                    if (data.size() > range.length)
                        throw EngineError(code::ProtocolError, context + ": the server sent more data than asked");
                    pwriteAll(fd, data.data(), data.size(), range.offset);
                    received += data.size();
                    progress.set(received, std::max(end, received));
                    if (data.size() < range.length)
                        request(lane, range.offset + data.size(), uint32_t(range.length - data.size()));
                } else if (reply.type == FXP_STATUS && getU32(reply.body) == FX_EOF) {
                    // The file became shorter: no lane reads past its new end.
                    end = std::min(end, range.offset);
                    for (auto &l : lanes) {
                        l.end = std::min(l.end, std::max(end, l.next));
                        l.next = std::min(l.next, l.end);
                        std::erase_if(l.queue, [&](const Span &q) { return q.first >= end; });
                        for (auto &q : l.queue) q.second = std::min(q.second, end);
                    }
                } else if (reply.type == FXP_STATUS) {
                    lane.client->throwStatus(reply, context);
                } else {
                    lane.client->throwUnexpected(context);
                }
            });
            if (!any) wait();
        }
        if (end < size && ::ftruncate(fd, off_t(end)) != 0) throw localError(errno, "Cannot write the local file");
        return end;
    }

    void upload(int fd, const std::vector<Span> &todo, uint64_t localSize, uint64_t done, ProgressReporter &progress,
                const std::string &context)
    {
        uint32_t unit = lanes.front().client->m_maxWrite;
        for (auto &lane : lanes) unit = std::min(unit, lane.client->m_maxWrite);
        assign(todo, unit);
        size_t longestHandle = 0;
        for (auto &lane : lanes) longestHandle = std::max(longestHandle, lane.handle.size());
        std::vector<char> packet(4 + 1 + 4 + 4 + longestHandle + 8 + 4 + unit);
        uint64_t acknowledged = done;
        progress.set(acknowledged, localSize);
        for (;;) {
            for (auto &lane : lanes) {
                SftpClient &c = *lane.client;
                const size_t headerRoom = 4 + 1 + 4 + 4 + lane.handle.size() + 8 + 4;
                while (lane.pending.size() < kRequestsInFlight && lane.advance()) {
                    uint32_t length = uint32_t(std::min<uint64_t>(unit, lane.end - lane.next));
                    // Write only into open window, so one full lane never holds
                    // up the others; an idle lane may always send.
                    if (!lane.pending.empty() && ssh_channel_window_size(c.m_channel) < headerRoom + length) break;
                    char *p = packet.data();
                    preadAll(fd, p + headerRoom, length, lane.next);
                    uint32_t id = c.nextId();
                    putU32(p, uint32_t(headerRoom - 4 + length));
                    p[4] = char(FXP_WRITE);
                    putU32(p + 5, id);
                    putU32(p + 9, uint32_t(lane.handle.size()));
                    std::memcpy(p + 13, lane.handle.data(), lane.handle.size());
                    char *q = p + 13 + lane.handle.size();
                    putU32(q, uint32_t(lane.next >> 32));
                    putU32(q + 4, uint32_t(lane.next));
                    putU32(q + 8, length);
                    if (lane.pending.empty()) c.startClock();
                    c.sendRaw(p, headerRoom + length);
                    lane.pending.emplace(id, Range{lane.next, length});
                    lane.next += length;
                }
            }
            if (finished()) break;
            bool any = drain([&](Lane &lane, const SftpClient::Reply &reply, Range range) {
                if (reply.type != FXP_STATUS) lane.client->throwUnexpected(context);
                if (getU32(reply.body) != FX_OK) lane.client->throwStatus(reply, context);
                acknowledged += range.length;
                progress.set(acknowledged, localSize);
            });
            if (!any) wait();
        }
    }
};

uint64_t SftpClient::download(const std::string &remotePath, int localFd, uint64_t offset, ProgressReporter &progress,
                              LaneSource *lanes, SegmentState *state)
{
    const std::string context = "Cannot download " + remotePath;
    std::string handle = openHandle(remotePath, FXF_READ, context);
    HandleGuard guard{[&] { closeHandle(handle); }};
    Attributes attrs = fstat(handle, context);
    if (attrs.isDirectory()) throw EngineError(code::InvalidArgument, context + ": it is a folder", {}, true);
    const uint64_t size = attrs.size.value_or(UINT64_MAX);

    auto segmented = [&](const std::vector<SftpClient *> &extra, const std::vector<SegmentedTransfer::Span> &todo) {
        uint64_t total = 0;
        std::optional<SegmentedTransfer> segments;
        try {
            segments.emplace(*this, handle, extra, remotePath, uint32_t(FXF_READ), context);
            uint64_t left = 0;
            for (auto &[from, to] : todo) left += to - from;
            total = segments->download(localFd, todo, size, size - left, progress, context);
        } catch (...) {
            auto left = segments ? segments->left() : todo;
            segments.reset();
            if (state) {
                state->left = left;
                state->size = size;
            } else {
                // Only the unbroken start counts: a resume from the file's
                // size must not skip a segment that did not finish.
                const uint64_t keep = left.empty() ? size : left.front().first;
                if (::ftruncate(localFd, off_t(keep)) == 0) progress.set(keep, size);
            }
            throw;
        }
        segments.reset();
        if (state) state->left.clear();
        guard.close = nullptr;
        closeHandle(handle);
        progress.set(total, total);
        return total;
    };

    if (state && state->active()) {
        // A repeat after a broken connection: the file must be the same one.
        if (!attrs.size || *attrs.size != state->size)
            throw EngineError(code::IoError, context + ": the file changed while it was being downloaded", {}, true);
        const size_t wanted = std::min(segmentsFor(state->leftBytes(), m_roundTrip), kMaxSegments);
        auto extra = wanted > 1 && lanes ? lanes->extraLanes(wanted - 1) : std::vector<SftpClient *>{};
        return segmented(extra, state->left);
    }

    offset = prepareLocalForResume(localFd, offset, attrs.size);
    uint64_t written = offset;
    progress.set(offset, attrs.size.value_or(0));

    if (lanes && attrs.size && size > offset) {
        const size_t wanted = segmentsFor(size - offset, m_roundTrip);
        std::vector<SftpClient *> extra = wanted > 1 ? lanes->extraLanes(wanted - 1) : std::vector<SftpClient *>{};
        if (!extra.empty()) return segmented(extra, {{offset, size}});
    }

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
        if (pending.empty()) break;
        Reply reply = *nextPacket(true);
        auto it = pending.find(reply.id);
        if (it == pending.end()) continue;
        Range range = it->second;
        pending.erase(it);
        if (reply.type == FXP_DATA) {
            PacketReader r(reply.body, reply.size);
            std::string_view data = r.str();
            if (data.size() > range.length)
                throw EngineError(code::ProtocolError, context + ": the server sent more data than asked");
            pwriteAll(localFd, data.data(), data.size(), range.offset);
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
                            ProgressReporter &progress, LaneSource *lanes, SegmentState *state)
{
    const std::string context = "Cannot upload to " + remotePath;
    const bool repeat = state && state->active();
    if (repeat && localSize != state->size)
        throw EngineError(code::IoError, "The local file changed during the upload", {}, true);
    uint32_t flags = repeat ? uint32_t(FXF_WRITE) : FXF_WRITE | FXF_CREAT | (offset == 0 ? uint32_t(FXF_TRUNC) : 0u);
    std::string handle = openHandle(remotePath, flags, context);
    HandleGuard guard{[&] { closeHandle(handle); }};
    uint64_t remoteSize = 0;
    if (offset > 0 || repeat) {
        Attributes attrs = fstat(handle, context);
        remoteSize = attrs.size.value_or(0);
        // Resume only over bytes the server really has; otherwise start over.
        if (!repeat && (remoteSize < offset || offset > localSize)) offset = 0;
    }
    if (!repeat) progress.set(offset, localSize);

    auto segmented = [&](const std::vector<SftpClient *> &extra, const std::vector<SegmentedTransfer::Span> &todo) {
        std::optional<SegmentedTransfer> segments;
        try {
            segments.emplace(*this, handle, extra, remotePath, uint32_t(FXF_WRITE), context);
            uint64_t left = 0;
            for (auto &[from, to] : todo) left += to - from;
            segments->upload(localFd, todo, localSize, localSize - left, progress, context);
        } catch (...) {
            auto left = segments ? segments->left() : todo;
            // Closing the handles first: no write of this transfer lands later.
            segments.reset();
            const uint64_t keep = left.empty() ? localSize : left.front().first;
            progress.set(keep, localSize);
            if (state) {
                state->left = left;
                state->size = localSize;
            } else {
                try {
                    truncate(handle, keep, context);
                } catch (...) {
                    logPassedOver("Cutting " + remotePath + " back to what arrived whole");
                }
            }
            throw;
        }
        segments.reset();
        if (state) state->left.clear();
        if (remoteSize > localSize) truncate(handle, localSize, context);
        guard.close = nullptr;
        closeHandle(handle);
        progress.set(localSize, localSize);
        return localSize;
    };

    if (repeat) {
        const size_t wanted = std::min(segmentsFor(state->leftBytes(), m_roundTrip), kMaxSegments);
        auto extra = wanted > 1 && lanes ? lanes->extraLanes(wanted - 1) : std::vector<SftpClient *>{};
        return segmented(extra, state->left);
    }
    if (lanes && localSize > offset) {
        const size_t wanted = segmentsFor(localSize - offset, m_roundTrip);
        std::vector<SftpClient *> extra = wanted > 1 ? lanes->extraLanes(wanted - 1) : std::vector<SftpClient *>{};
        if (!extra.empty()) return segmented(extra, {{offset, localSize}});
    }

    const uint32_t chunk = m_maxWrite;
    // One packet buffer: header, then the file data read straight behind it.
    const size_t headerRoom = 4 + 1 + 4 + 4 + handle.size() + 8 + 4;
    std::vector<char> packet(headerRoom + chunk);
    std::unordered_map<uint32_t, uint32_t> pending;
    uint64_t next = offset;
    uint64_t acknowledged = offset;

    auto handleReply = [&](const Reply &reply) {
        auto it = pending.find(reply.id);
        if (it == pending.end()) return;
        uint32_t length = it->second;
        pending.erase(it);
        if (reply.type != FXP_STATUS) throwUnexpected(context);
        if (getU32(reply.body) != FX_OK) throwStatus(reply, context);
        acknowledged += length;
        progress.set(acknowledged, localSize);
    };

    while (next < localSize || !pending.empty()) {
        while (pending.size() < kRequestsInFlight && next < localSize) {
            uint32_t length = uint32_t(std::min<uint64_t>(chunk, localSize - next));
            char *data = packet.data() + headerRoom;
            preadAll(localFd, data, length, next);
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
            while (auto reply = nextPacket(false)) handleReply(*reply);
        }
        if (!pending.empty()) handleReply(*nextPacket(true));
    }
    if (remoteSize > localSize) truncate(handle, localSize, context);
    guard.close = nullptr;
    closeHandle(handle);
    progress.set(localSize, localSize);
    return localSize;
}

} // namespace relaycore
