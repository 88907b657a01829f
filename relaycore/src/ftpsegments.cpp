#include "ftpsegments.h"

#include "enginelog.h"
#include "ftpops.h"
#include "ftpsession.h"
#include "localfile.h"
#include "progressregistry.h"
#include "segmentpolicy.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

namespace relaycore::ftp {

namespace {

enum class Outcome {
    Done,
    Broken,      // the connection dropped or the data ended early: worth one more try
    Failed,      // a stall, a refusal, a local error: trying again would not help
    RestRefused, // the server cannot start a transfer at an offset
};

struct Segment
{
    uint64_t position = 0; // first byte not written yet
    uint64_t end = 0;      // exclusive
    bool last = false;     // read to the end of the file: the transfer ends by itself
    Outcome outcome = Outcome::Done;
    std::optional<EngineError> error;
};

struct Shared
{
    int fd;
    uint64_t size;
    ProgressReporter &progress;
    std::atomic<uint64_t> received; // at the destination, all segments and the offset
};

struct Sink
{
    Segment *segment;
    Shared *shared;
    int error = 0;
    bool overrun = false;
};

size_t writeSegment(char *data, size_t size, size_t count, void *arg)
{
    auto *sink = static_cast<Sink *>(arg);
    Segment &seg = *sink->segment;
    const size_t length = size * count;
    // curl stops a range at its end; never write into the next one regardless.
    // Only the last may grow past the size seen (the file grew meanwhile).
    if (!seg.last && seg.position + length > seg.end) {
        sink->overrun = true;
        return 0;
    }
    if ((sink->error = writeFullyAt(sink->shared->fd, data, length, seg.position))) return 0;
    seg.position += length;
    const uint64_t received = sink->shared->received.fetch_add(length) + length;
    sink->shared->progress.set(received, std::max(sink->shared->size, received));
    return length;
}

// Moves what is left of one segment over s; records how far it got and why it stopped.
void move(FtpSession &s, const std::string &source, const std::string &localPath, Segment &seg, Shared &shared)
{
    const std::string context = "Cannot download " + source;
    Sink sink{&seg, &shared};
    const std::string range = std::to_string(seg.position) + "-" + std::to_string(seg.end - 1);
    seg.error.reset();
    seg.outcome = Outcome::Done;
    try {
        CURLcode rc = s.perform(s.url(source, false), [&](CURL *c) {
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeSegment);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
            // A range sends ABOR once its bytes are in and closes the connection.
            if (!seg.last)
                curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
            else if (seg.position > 0)
                curl_easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, curl_off_t(seg.position));
        });
        if (!sink.error && !sink.overrun && !seg.last && seg.position == seg.end) {
            // The whole range is in; how its aborted transfer ended does not matter.
            return;
        }
        if (sink.error) {
            seg.outcome = Outcome::Failed;
            seg.error = EngineError(
                code::IoError, "Cannot write the local file " + localPath + ": " + std::strerror(sink.error), {}, true);
        } else if (sink.overrun) {
            seg.outcome = Outcome::Failed;
            seg.error = EngineError(code::ProtocolError, context + ": the server sent more data than asked");
        } else if (rc == CURLE_FTP_COULDNT_USE_REST) {
            seg.outcome = Outcome::RestRefused;
            seg.error = s.failure(rc, context);
        } else if (rc != CURLE_OK) {
            EngineError e = s.failure(rc, context);
            const bool dropped = e.code() == code::ConnectionFailed || rc == CURLE_PARTIAL_FILE;
            seg.outcome = dropped ? Outcome::Broken : Outcome::Failed;
            seg.error = e;
        } else if (seg.position < seg.end) {
            // A range's data connection that closes early still looks like a
            // finished range to curl.
            seg.outcome = Outcome::Broken;
            seg.error = EngineError(code::IoError, context + ": the transfer ended early");
        }
    } catch (const EngineError &e) {
        seg.outcome = Outcome::Failed;
        seg.error = e;
    } catch (const std::exception &e) {
        seg.outcome = Outcome::Failed;
        seg.error = EngineError(code::IoError, context + ": " + e.what());
    }
}

// A logged-in session for one range: an idle pooled one, else a new login;
// nullptr when the server refuses more (connection limits).
std::unique_ptr<FtpSession> sessionFor(const ConnectionParams &params) noexcept
{
    try {
        if (auto pooled = ftpPool().take(params.poolKey())) return pooled;
        return FtpSession::open(params);
    } catch (...) {
        return nullptr;
    }
}

// Up to n sessions, logged in at once.
std::vector<std::unique_ptr<FtpSession>> openSessions(const ConnectionParams &params, size_t n)
{
    std::vector<std::future<std::unique_ptr<FtpSession>>> logins;
    for (size_t i = 0; i < n; ++i)
        logins.push_back(std::async(std::launch::async, [&params] { return sessionFor(params); }));
    std::vector<std::unique_ptr<FtpSession>> out;
    for (auto &login : logins)
        if (auto session = login.get()) out.push_back(std::move(session));
    if (out.size() < n && logEnabled())
        logLine(LogLevel::Info, "The FTP server took " + std::to_string(out.size()) + " of " + std::to_string(n) +
                                    " extra sessions; the download goes over fewer connections");
    return out;
}

} // namespace

std::optional<uint64_t> downloadSegments(const ConnectionParams &params, FtpSession &s, const std::string &source,
                                         int fd, const std::string &localPath, uint64_t start, uint64_t size,
                                         ProgressReporter &progress)
{
    if (size <= start) return std::nullopt;
    const uint64_t left = size - start;
    const size_t wanted = size_t(std::min<uint64_t>(segmentsFor(left, s.roundTrip()), left));
    if (wanted < 2) return std::nullopt;
    std::vector<std::unique_ptr<FtpSession>> extra = openSessions(params, wanted - 1);
    if (extra.empty()) return std::nullopt;

    // Equal ranges in order; the last, over s, takes the remainder.
    const size_t count = extra.size() + 1;
    const uint64_t each = left / count;
    std::vector<Segment> segments(count);
    for (size_t i = 0; i < count; ++i) {
        Segment &seg = segments[i];
        seg.position = start + i * each;
        seg.last = i + 1 == count;
        seg.end = seg.last ? size : seg.position + each;
    }
    Shared shared{fd, size, progress, start};
    {
        std::vector<std::future<void>> running;
        for (size_t i = 0; i + 1 < count; ++i)
            running.push_back(
                std::async(std::launch::async, [&, i] { move(*extra[i], source, localPath, segments[i], shared); }));
        move(s, source, localPath, segments.back(), shared);
        for (auto &r : running) r.get();
    }
    // Ranges end with their connection closed: none of these can be pooled.
    extra.clear();

    if (std::any_of(segments.begin(), segments.end(),
                    [](const Segment &g) { return g.outcome == Outcome::RestRefused; })) {
        if (logEnabled()) logLine(LogLevel::Info, "The FTP server refused REST; " + source + " comes in one piece");
        progress.set(start, size);
        return std::nullopt;
    }

    // Each broken range once more, alone, on a new session.
    for (auto &seg : segments) {
        if (seg.outcome != Outcome::Broken) continue;
        logFailure("A segment of " + source + " broke off; moving the rest of it on a new session", *seg.error);
        if (seg.last) {
            s.dropConnection();
            move(s, source, localPath, seg, shared);
        } else if (auto session = sessionFor(params)) {
            move(*session, source, localPath, seg, shared);
        }
    }

    // Only the unbroken start counts: a resume from the file's size must not
    // skip a range that did not finish.
    uint64_t unbroken = start;
    const Segment *failed = nullptr;
    for (const auto &seg : segments) {
        unbroken = seg.position;
        if (seg.outcome != Outcome::Done) {
            failed = &seg;
            break;
        }
    }
    if (failed) {
        if (::ftruncate(fd, off_t(unbroken)) == 0) progress.set(unbroken, size);
        // s goes back to the pool only if its own range ended cleanly.
        const bool usable = failed->error->sessionUsable() && segments.back().outcome == Outcome::Done;
        throw EngineError(failed->error->code(), failed->error->message(), failed->error->details(), usable);
    }
    progress.set(unbroken, unbroken);
    return unbroken;
}

} // namespace relaycore::ftp
