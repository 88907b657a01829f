// Many small files over one SFTP channel: up to kFilesInFlight files are
// open at once and their requests (open, stat, read or write, close) share
// the channel, so the next files are opened while earlier ones' data is in
// flight and a thousand small files cost about their round trips divided by
// the window. Replies only change a file's state; requests go out from
// pump(), so no reply is held across a send. Large files wait until the
// window is empty and go one at a time through the single-file path (with
// segments on long links).
#include "sftpbatch.h"

#include "errormap.h"
#include "localfile.h"
#include "sftpclient.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

namespace relaycore {

using namespace sftp;

namespace {
// Larger files take the single-file path: many requests of one file in
// flight, segments on long links.
constexpr uint64_t kSmallFile = 1u << 20;
// A file holds its place from its OPEN until reap() takes it out, so one whose CLOSE is still
// unanswered counts too.
constexpr size_t kFilesInFlight = 64;
// Read data in flight stays well inside the client's 4 MiB receive buffer.
constexpr uint64_t kBytesInFlight = 3u << 20;

// Reads the code and the message from the body of a STATUS reply. The message is read only when at
// least its four length bytes are there, because some servers send the code alone.
EngineError statusError(const char *body, size_t size, const std::string &context)
{
    PacketReader r(body, size);
    const uint32_t status = r.u32();
    std::string text;
    if (r.remaining() >= 4) text = std::string(r.str());
    return sftpStatusError(status, text, context);
}
} // namespace

// One run over one channel. Each request sent is kept in m_requests under its id until dispatch()
// gets the reply and updates the File it belongs to; the next pump() sees from that state what the
// file may send. The object only holds references to the connection, its client and the run, so
// all three must outlive it.
class SftpBatch
{
public:
    SftpBatch(SshConnection &connection, Direction direction, ManyFiles &run)
        : m_connection(connection), m_sftp(connection.sftp()), m_upload(direction == Direction::Upload), m_run(run)
    {}

    void run()
    {
        // A stop lets no new file in, but files already in the window are still carried to their
        // CLOSE, since pump() does not ask about a stop.
        for (;;) {
            startFiles();
            pump();
            // With no reply owed, nothing could wake the loop again: a file still in the window
            // after reap() would wait for ever, hence the error.
            if (m_requests.empty()) {
                reap();
                if (!m_files.empty())
                    throw EngineError(code::ProtocolError, "The SFTP transfer of many files lost track of a file");
                // Only now is the channel free for the single-file path. SftpClient::call() skips
                // replies with other ids, so answers owed to small files would be lost to it.
                if (!m_run.stopped() && !m_large.empty()) {
                    const size_t job = m_large.front();
                    m_large.pop_front();
                    moveLarge(job);
                    continue;
                }
                if (!m_run.stopped() && m_next < m_run.count()) continue;
                return;
            }
            // The blocking call returns a packet or throws, so its result can be dereferenced.
            // Whatever else has arrived is then taken without waiting. Each reply must be used up
            // before the next nextPacket(), which may overwrite its body.
            dispatch(*m_sftp.nextPacket(true));
            while (auto more = m_sftp.nextPacket(false)) dispatch(*more);
            reap();
        }
    }

private:
    enum class Ask { Open, Stat, Read, Write, Close };

    // State of one file in the window. Requests hold a raw pointer to it, so it lives in a
    // unique_ptr: its address stays the same while m_files grows and shrinks.
    struct File
    {
        size_t job = 0;
        std::string context;
        // Declared before `local` and therefore destroyed after it.
        std::optional<ReplacementFile> partial; // downloads
        std::optional<LocalFile> local;
        std::string handle;
        bool opened = false;
        bool wantStat = false; // downloads: the handle came, FSTAT and a first read go next
        bool sized = false;
        bool closing = false;
        // Set when the OPEN was refused or the CLOSE was answered. In both cases no request points
        // to this file any more, so reap() may destroy it.
        bool done = false;
        bool large = false; // a download found too large for the window
        uint64_t size = 0;
        // First offset not yet asked for in the forward pass; gaps left below it by short reads
        // are in `retries`.
        uint64_t next = 0;
        // Where the transfer stops. For a download it starts as the largest value, and FSTAT and
        // end-of-file replies can only lower it.
        uint64_t end = UINT64_MAX;
        // Unanswered requests of this file. The CLOSE waits until it is 0, as a reply on its way
        // may still bring an error or a short read.
        size_t pending = 0;
        std::vector<std::pair<uint64_t, uint32_t>> retries; // rest of short reads
        // The first failure is kept. An open file reports it only from reap(), once its handle was
        // closed.
        std::optional<EngineError> error;
    };

    struct Request
    {
        File *file;
        Ask ask;
        uint64_t offset;
        // What the request adds to m_bytesInFlight; 0 for OPEN, FSTAT and CLOSE.
        uint32_t length;
    };

    bool roomForMore() const
    {
        return !m_run.stopped() && m_files.size() < kFilesInFlight && m_bytesInFlight < kBytesInFlight;
    }

    void startFiles()
    {
        while (roomForMore() && m_next < m_run.count()) {
            const size_t job = m_next++;
            if (!m_run.ended(job)) start(job);
        }
    }

    // A failure of this file alone ends it; anything else ends the session.
    template <class Step> void forFile(size_t job, Step step)
    {
        try {
            step();
        } catch (const EngineError &e) {
            if (!concernsOneFile(e)) throw;
            m_run.finish(job, 0, &e);
        }
    }

    // Sends the OPEN without waiting for the handle. When a local step fails or the file is large,
    // the lambda is left before the push_back, so the File dies with this call and takes no place
    // in the window.
    void start(size_t job)
    {
        const FileJob &j = m_run.job(job);
        auto file = std::make_unique<File>();
        file->job = job;
        forFile(job, [&] {
            if (m_upload) {
                file->context = "Cannot upload to " + j.remotePath;
                file->local.emplace(LocalFile::openForUpload(j.localPath));
                file->size = file->local->size();
                m_run.sized(job, file->size);
                if (file->size > kSmallFile) {
                    m_large.push_back(job);
                    return;
                }
                // An upload knows its end from the start. An empty file has next = end = 0, so
                // pump() closes it as soon as the handle comes, without a WRITE.
                file->sized = true;
                file->end = file->size;
                const uint32_t id = m_sftp.nextId();
                PacketWriter w(FXP_OPEN);
                w.u32(id).str(j.remotePath).u32(FXF_WRITE | FXF_CREAT | FXF_TRUNC).u32(ATTR_PERMISSIONS).u32(0644);
                send(*file, id, Ask::Open, w.finish());
            } else {
                file->context = "Cannot download " + j.remotePath;
                // Only a first sorting: a file let through here is judged again by the size FSTAT
                // reports.
                if (j.knownSize > kSmallFile) {
                    m_large.push_back(job);
                    return;
                }
                file->partial.emplace(j.localPath);
                file->local.emplace(LocalFile::openForDownload(file->partial->path()));
                const uint32_t id = m_sftp.nextId();
                PacketWriter w(FXP_OPEN);
                w.u32(id).str(j.remotePath).u32(FXF_READ).u32(0);
                send(*file, id, Ask::Open, w.finish());
            }
            // The OPEN request already points at this File; moving the unique_ptr does not move
            // the File itself.
            m_files.push_back(std::move(file));
        });
    }

    void send(File &file, uint32_t id, Ask ask, const std::string &packet, uint64_t offset = 0, uint32_t length = 0)
    {
        // The time-out counts from the first request the server owes us.
        if (m_requests.empty()) m_sftp.startClock();
        m_sftp.send(packet);
        // Recorded only after the send succeeded. A reply that arrives during the send stays in
        // the client's buffer, as only run() dispatches, so it cannot be missed.
        m_requests.emplace(id, Request{&file, ask, offset, length});
        ++file.pending;
        m_bytesInFlight += length;
    }

    void sendClose(File &file)
    {
        // Makes pump() pass over the file from now on, so its handle is closed once.
        file.closing = true;
        const uint32_t id = m_sftp.nextId();
        PacketWriter w(FXP_CLOSE);
        w.u32(id).str(file.handle);
        send(file, id, Ask::Close, w.finish());
    }

    void sendRead(File &file, uint64_t at, uint32_t length)
    {
        const uint32_t id = m_sftp.nextId();
        PacketWriter w(FXP_READ);
        w.u32(id).str(file.handle).u64(at).u32(length);
        send(file, id, Ask::Read, w.finish(), at, length);
    }

    // Reads the whole piece before taking an id, so a local failure leaves neither a request nor a
    // count behind. pump() then keeps the error and still closes the remote handle.
    void sendWrite(File &file, uint64_t at, uint32_t length)
    {
        m_chunk.resize(length);
        size_t got = 0;
        while (got < length) {
            ssize_t n = ::pread(file.local->fd(), m_chunk.data() + got, length - got, off_t(at + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw localError(errno, "Cannot read the local file " + m_run.job(file.job).localPath);
            // The size was taken when the file was opened. Without this check a file cut short
            // since then would keep the loop spinning on reads of 0 bytes.
            if (n == 0) throw EngineError(code::IoError, "The local file became shorter during the upload", {}, true);
            got += size_t(n);
        }
        const uint32_t id = m_sftp.nextId();
        PacketWriter w(FXP_WRITE);
        w.u32(id).str(file.handle).u64(at).str(std::string_view(m_chunk.data(), length));
        send(file, id, Ask::Write, w.finish(), at, length);
    }

    // Sends whatever each open file may send now.
    void pump()
    {
        for (auto &owned : m_files) {
            File &f = *owned;
            if (!f.opened || f.closing || f.done) continue;
            try {
                if (!f.error && !f.large) moveData(f);
            } catch (const EngineError &e) {
                if (!concernsOneFile(e)) throw;
                f.error = e;
            }
            // An error or a large file needs no more data. Otherwise everything up to `end` must
            // have been asked for, with no gap left. The test on `pending` comes on top because a
            // reply still due may add a gap.
            const bool finished = f.error || f.large || (f.sized && f.next >= f.end && f.retries.empty());
            if (finished && f.pending == 0) sendClose(f);
        }
    }

    void moveData(File &f)
    {
        if (m_upload) {
            while (f.next < f.size && m_bytesInFlight < kBytesInFlight) {
                // With a write limit of 261120, a file of 600000 bytes goes out as 261120, 261120
                // and 77760.
                const uint32_t length = uint32_t(std::min<uint64_t>(m_sftp.maxWriteLength(), f.size - f.next));
                sendWrite(f, f.next, length);
                f.next += length;
            }
            return;
        }
        if (f.wantStat) {
            // The size and the first bytes together: most small files then
            // need no further read.
            f.wantStat = false;
            const uint32_t id = m_sftp.nextId();
            PacketWriter w(FXP_FSTAT);
            w.u32(id).str(f.handle);
            send(f, id, Ask::Stat, w.finish());
            // Set before the size is known. If a file of 40000 bytes gets a first read of 261120,
            // FSTAT later sets `end` to 40000, `next` is already beyond it and no further read is
            // sent.
            f.next = m_sftp.maxReadLength();
            sendRead(f, 0, m_sftp.maxReadLength());
        }
        while (!f.retries.empty() && m_bytesInFlight < kBytesInFlight) {
            auto [at, length] = f.retries.back();
            f.retries.pop_back();
            // `end` may have dropped since the gap was noted: a gap now wholly past it is
            // forgotten, one that crosses it is cut.
            if (at < f.end) sendRead(f, at, uint32_t(std::min<uint64_t>(length, f.end - at)));
        }
        // Beyond the first read nothing is asked for until FSTAT has shown that the file is small.
        while (f.sized && f.next < f.end && m_bytesInFlight < kBytesInFlight) {
            const uint32_t length = uint32_t(std::min<uint64_t>(m_sftp.maxReadLength(), f.end - f.next));
            sendRead(f, f.next, length);
            f.next += length;
        }
    }

    void dispatch(const SftpClient::Reply &reply)
    {
        auto it = m_requests.find(reply.id);
        if (it == m_requests.end()) return;
        // A copy, since the erase below destroys the entry.
        const Request request = it->second;
        m_requests.erase(it);
        File &f = *request.file;
        --f.pending;
        m_bytesInFlight -= request.length;
        const bool status = reply.type == FXP_STATUS;
        const uint32_t code = status ? getU32(reply.body) : 0;
        auto fileFailed = [&] {
            EngineError e = statusError(reply.body, reply.size, f.context);
            // A status that leaves the session unusable ends the whole run, not just this file.
            if (!e.sessionUsable()) throw e;
            if (!f.error) f.error = e;
        };
        switch (request.ask) {
        case Ask::Open:
            if (reply.type == FXP_HANDLE) {
                PacketReader r(reply.body, reply.size);
                f.handle = std::string(r.str());
                f.opened = true;
                f.wantStat = !m_upload;
            } else if (status) {
                fileFailed();
                // No handle was given, so there is nothing to close.
                f.done = true;
            } else {
                m_sftp.throwUnexpected(f.context);
            }
            break;
        case Ask::Stat:
            if (reply.type == FXP_ATTRS) {
                PacketReader r(reply.body, reply.size);
                const Attributes attrs = r.attrs();
                if (attrs.isDirectory()) {
                    if (!f.error)
                        f.error = EngineError(code::InvalidArgument, f.context + ": it is a folder", {}, true);
                } else if (!attrs.size || *attrs.size > kSmallFile) {
                    // Too large for the window, or of unknown size: the
                    // single-file path reads it to its end.
                    f.large = true;
                    if (attrs.size) m_run.sized(f.job, *attrs.size);
                } else {
                    f.sized = true;
                    f.size = *attrs.size;
                    // A read may have met the end of the file before the attributes came; the
                    // lower of the two ends holds.
                    f.end = std::min(f.end, f.size);
                    m_run.sized(f.job, f.size);
                }
            } else if (status) {
                fileFailed();
            } else {
                m_sftp.throwUnexpected(f.context);
            }
            break;
        case Ask::Read:
            if (reply.type == FXP_DATA) {
                PacketReader r(reply.body, reply.size);
                const std::string_view data = r.str();
                if (data.size() > request.length)
                    throw EngineError(code::ProtocolError, f.context + ": the server sent more data than asked");
                // The data is no longer wanted, but its reply had to be counted off so that the
                // CLOSE can go out.
                if (f.error || f.large) break;
                forFileData(f, [&] { writeLocal(f, data, request.offset); });
                m_run.moved(f.job, data.size());
                // A short read is not taken as the end: 200000 bytes for a request of 261120 at
                // offset 0 leave a gap of 61120 at 200000. No gap is noted when the data already
                // reaches `end`.
                if (data.size() < request.length && request.offset + data.size() < f.end)
                    f.retries.emplace_back(request.offset + data.size(), uint32_t(request.length - data.size()));
            } else if (status && code == FX_EOF) {
                // Say a file of 600000 bytes shrinks to 300000 during the download. The read at
                // 522240 meets the end first and sets `end` to 522240; the one at 261120 brings
                // 38880 bytes, and its retry at 300000 lowers `end` to 300000.
                f.end = std::min(f.end, request.offset);
            } else if (status) {
                fileFailed();
            } else {
                m_sftp.throwUnexpected(f.context);
            }
            break;
        case Ask::Write:
            if (!status) m_sftp.throwUnexpected(f.context);
            if (code == FX_OK)
                m_run.moved(f.job, request.length);
            else
                fileFailed();
            break;
        case Ask::Close:
            if (!status) m_sftp.throwUnexpected(f.context);
            // A refused CLOSE fails the file even if all its writes were accepted.
            if (code != FX_OK) fileFailed();
            f.done = true;
            break;
        }
    }

    // Unlike forFile(), this only notes the error: the file still has a handle to close and
    // perhaps replies to come.
    template <class Step> void forFileData(File &f, Step step)
    {
        try {
            step();
        } catch (const EngineError &e) {
            if (!concernsOneFile(e)) throw;
            if (!f.error) f.error = e;
        }
    }

    // Writes at the offset of the request, so replies may be handled in any order.
    void writeLocal(File &f, std::string_view data, uint64_t at)
    {
        if (const int error = writeFullyAt(f.local->fd(), data.data(), data.size(), at))
            throw localError(error, "Cannot write the local file " + m_run.job(f.job).localPath);
    }

    // Reports the files that ended and takes them out of the window.
    void reap()
    {
        for (auto it = m_files.begin(); it != m_files.end();) {
            File &f = **it;
            if (!f.done) {
                ++it;
                continue;
            }
            // The first read may already have been reported through moved(), and moveLarge() reads
            // the file again from offset 0.
            if (f.large && !f.error) {
                m_run.restart(f.job);
                m_large.push_back(f.job);
            } else if (f.error) {
                m_run.finish(f.job, 0, &*f.error);
            } else {
                forFile(f.job, [&] { complete(f); });
            }
            it = m_files.erase(it);
        }
    }

    // For a download the order matters: cut, close, then commit. A failure in an earlier step
    // throws before commit(), and forFile() reports it for this file alone.
    void complete(File &f)
    {
        const FileJob &j = m_run.job(f.job);
        uint64_t bytes = f.size;
        if (!m_upload) {
            // A file that shrank while it was read ends where the server said.
            bytes = std::min(f.size, f.end);
            // Reads beyond the new end may have written data before the file shrank.
            if (bytes < f.size && ::ftruncate(f.local->fd(), off_t(bytes)) != 0)
                throw localError(errno, "Cannot write the local file " + j.localPath);
            f.local->close(j.localPath);
            f.partial->commit();
        }
        m_run.finish(f.job, bytes, nullptr);
    }

    // Waits for the whole transfer, so run() calls it only when no request is unanswered. Its
    // failures go through forFile() as well, and the next job follows.
    void moveLarge(size_t job)
    {
        const FileJob &j = m_run.job(job);
        forFile(job, [&] {
            uint64_t bytes = 0;
            if (m_upload) {
                LocalFile file = LocalFile::openForUpload(j.localPath);
                m_run.sized(job, file.size());
                ProgressReporter part = m_run.part(job);
                bytes = m_sftp.upload(file.fd(), file.size(), j.remotePath, 0, part, &m_connection);
            } else {
                ReplacementFile partial(j.localPath);
                LocalFile file = LocalFile::openForDownload(partial.path());
                ProgressReporter part = m_run.part(job);
                bytes = m_sftp.download(j.remotePath, file.fd(), 0, part, &m_connection);
                file.close(j.localPath);
                partial.commit();
            }
            m_run.finish(job, bytes, nullptr);
        });
    }

    SshConnection &m_connection;
    SftpClient &m_sftp;
    const bool m_upload;
    ManyFiles &m_run;
    size_t m_next = 0;
    std::vector<std::unique_ptr<File>> m_files;
    std::deque<size_t> m_large;
    std::unordered_map<uint32_t, Request> m_requests;
    // Sum of the lengths of all unanswered reads and writes. send() adds, dispatch() subtracts.
    uint64_t m_bytesInFlight = 0;
    // Reused by sendWrite() so that not every piece needs a new allocation.
    std::vector<char> m_chunk;
};

void sftpMoveFiles(SshConnection &connection, Direction direction, ManyFiles &run)
{
    SftpBatch(connection, direction, run).run();
}

} // namespace relaycore
