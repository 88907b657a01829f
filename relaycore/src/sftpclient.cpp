/*
 * Speaks SFTP version 3 over one channel of an SSH session that is already connected. Most
 * operations build a packet with a fresh id and hand it to call(), which sends it and reads
 * replies until that id comes back. nextPacket() cuts replies out of one receive buffer that
 * fill() tops up, so a Reply points into that buffer and holds only until the next send or
 * nextPacket(). All waits share one clock, m_lastHeard, restarted by incoming bytes. A transport
 * failure marks the client broken for good, while an error status from the server leaves it
 * usable.
 */
#include "sftpclient.h"

#include "engineerror.h"
#include "errormap.h"
#include "settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace relaycore {

using namespace sftp;

namespace {
// Room for the largest reply (a 256 KiB read) many times over. Its free space
// is what we ask libssh to read, and libssh widens the channel window to that
// count: this size is effectively our receive window.
constexpr size_t kReceiveBuffer = 4 * 1024 * 1024;
// Must stay below kReceiveBuffer: nextPacket() hands out a packet only when all of it is in the
// buffer.
constexpr uint32_t kMaxPacket = 1024 * 1024;

// libssh's own waits (for window space, for a flush) use the session's
// time-out option: while one of our calls runs it is what is left of ours.
class SessionTimeout
{
public:
    // The destructor sets the option back on every way out, exceptions included. It restores the
    // configured time-out, not the value found here.
    SessionTimeout(ssh_session session, int ms) : m_session(session) { set(ms); }
    ~SessionTimeout() { set(int(connectionTimeoutSeconds()) * 1000); }

private:
    void set(int ms)
    {
        // libssh takes the time-out in two parts: 2500 ms become 2 seconds and 500000
        // microseconds.
        long seconds = ms / 1000;
        long micros = long(ms % 1000) * 1000;
        ssh_options_set(m_session, SSH_OPTIONS_TIMEOUT, &seconds);
        ssh_options_set(m_session, SSH_OPTIONS_TIMEOUT_USEC, &micros);
    }
    ssh_session m_session;
};
} // namespace

// Opens the channel, starts the subsystem, exchanges versions and then asks for limits if the
// server offers them. Each step needs the one before.
SftpClient::SftpClient(ssh_session session, std::string endpoint)
    : m_session(session), m_endpoint(std::move(endpoint)), m_buffer(kReceiveBuffer)
{
    startClock();
    m_channel = ssh_channel_new(session);
    if (!m_channel) throw sshError(session, m_endpoint, "Could not open an SSH channel");
    // Both requests wait at most what is left of the time-out; libssh says
    // SSH_AGAIN when that ran out.
    auto abandon = [&](int rc, const EngineError &otherwise) {
        // The destructor does not run when a constructor throws, so the channel is freed here.
        // After a stall the session first stops blocking, so that freeing cannot wait for a silent
        // server. `otherwise` was built before this call, so closing the channel cannot change the
        // text it took from libssh.
        const bool stalled = rc == SSH_AGAIN;
        if (stalled)
            ssh_set_blocking(session, 0);
        else if (ssh_channel_is_open(m_channel))
            ssh_channel_close(m_channel);
        ssh_channel_free(m_channel);
        m_channel = nullptr;
        if (stalled)
            throw EngineError(code::Timeout, "The server at " + m_endpoint + " did not answer for " +
                                                 secondsText(std::chrono::steady_clock::now() - m_lastHeard));
        throw otherwise;
    };
    int rc;
    {
        // The inner block ends the bound before abandon() runs; the second request then gets only
        // what the first one left of the time.
        SessionTimeout bound(session, remainingMs());
        rc = ssh_channel_open_session(m_channel);
    }
    if (rc != SSH_OK) abandon(rc, sshError(session, m_endpoint, "Could not open an SSH channel"));
    {
        SessionTimeout bound(session, remainingMs());
        rc = ssh_channel_request_subsystem(m_channel, "sftp");
    }
    if (rc != SSH_OK)
        abandon(rc, EngineError(code::NotSupported, "The server at " + m_endpoint + " does not offer SFTP"));
    PacketWriter init(FXP_INIT);
    // INIT carries the version where other requests carry an id, so it cannot go through call().
    init.u32(3);
    send(init.finish());
    auto reply = nextPacket(true);
    if (reply->type != FXP_VERSION) throwUnexpected("SFTP start-up");
    // VERSION carries no id: its first four bytes are the version. The
    // extensions that follow tell whether the limits request is understood.
    PacketReader r(reply->body - 4, reply->size + 4);
    r.u32();
    // Extensions come as pairs of name and data. Each string has at least its four length bytes,
    // so fewer than 8 bytes cannot hold a pair.
    while (r.remaining() >= 8) {
        auto name = r.str();
        r.str();
        if (name == "limits@openssh.com") m_hasLimits = true;
    }
    if (m_hasLimits) queryLimits();
}

SftpClient::~SftpClient()
{
    if (m_channel) {
        if (ssh_channel_is_open(m_channel)) ssh_channel_close(m_channel);
        ssh_channel_free(m_channel);
    }
}

// Tells whether an idle client can be used again. A broken one is turned down before libssh is
// touched.
bool SftpClient::alive()
{
    if (m_broken || !m_channel) return false;
    // Takes in, without waiting, what arrived while idle (a close, a disconnect).
    if (ssh_channel_poll(m_channel, 0) == SSH_ERROR) return false;
    return ssh_is_connected(m_session) && ssh_channel_is_open(m_channel) && !ssh_channel_is_eof(m_channel);
}

void SftpClient::checkUsable() const
{
    if (m_broken)
        throw EngineError(code::ConnectionFailed, "The SFTP connection to " + m_endpoint + " is no longer usable");
}

// Never returns. The mark is set before the throw, so later calls are refused by checkUsable()
// instead of waiting on a dead connection.
void SftpClient::fail(const EngineError &error)
{
    m_broken = true;
    // Nothing may wait on this connection any more, closing it included.
    ssh_set_blocking(m_session, 0);
    throw error;
}

void SftpClient::failStalled()
{
    fail(EngineError(code::Timeout, "The server at " + m_endpoint + " did not answer for " +
                                        secondsText(std::chrono::steady_clock::now() - m_lastHeard)));
}

// Time left before the server counts as stalled: with a limit of 30 s and 12.5 s of silence it
// gives 17500. It throws when nothing is left, so the result is at least 1 and loops that call it
// each round must end.
int SftpClient::remainingMs()
{
    checkUsable();
    const auto limit = std::chrono::milliseconds(int64_t(connectionTimeoutSeconds()) * 1000);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_lastHeard);
    if (waited >= limit) failStalled();
    return int((limit - waited).count());
}

void SftpClient::queryLimits()
{
    uint32_t id = nextId();
    PacketWriter w(FXP_EXTENDED);
    w.u32(id).str("limits@openssh.com");
    Reply reply = call(w.finish(), id);
    // A server may refuse despite its offer; the default lengths then stay.
    if (reply.type != FXP_EXTENDED_REPLY) return;
    PacketReader r(reply.body, reply.size);
    r.u64(); // max packet length
    uint64_t maxRead = r.u64();
    uint64_t maxWrite = r.u64();
    // Larger requests gain nothing once many are in flight; 255 KiB is what
    // OpenSSH allows.
    constexpr uint64_t cap = 261120;
    // A limit of 0 names no length, so the default stays. Otherwise the smaller value wins:
    // 1048576 becomes 261120, 32768 stays.
    if (maxRead) m_maxRead = uint32_t(std::min(maxRead, cap));
    if (maxWrite) m_maxWrite = uint32_t(std::min(maxWrite, cap));
}

void SftpClient::send(const std::string &packet) { sendRaw(packet.data(), packet.size()); }

// libssh may take only part of the data, so this loops until all is written. Writing does not
// restart the clock, only bytes received in fill() do: a server that stays silent too long ends
// the send with a time-out.
void SftpClient::sendRaw(const char *data, size_t size)
{
    checkUsable();
    while (size > 0) {
        const int left = remainingMs();
        int n;
        {
            SessionTimeout bound(m_session, left);
            // The cap keeps the size within 32 bits; the loop sends the rest.
            n = ssh_channel_write(m_channel, data, uint32_t(std::min<size_t>(size, 1u << 30)));
        }
        if (n < 0) fail(sshError(m_session, m_endpoint, "The SFTP connection failed"));
        if (n == 0) {
            if (!ssh_channel_is_open(m_channel) || !ssh_is_connected(m_session))
                fail(
                    EngineError(code::ConnectionFailed, "The server at " + m_endpoint + " closed the SFTP connection"));
            // No window to write into: replies that came meanwhile still show
            // the server at work. Callers hold no reply across a send, so the
            // buffer may move.
            fill(false);
        }
        data += n;
        size -= size_t(n);
    }
}

// Adds what the channel has to the end of the buffer. True means new bytes came, not that a packet
// is complete. With `block` it returns true or throws; without it, false means nothing has arrived
// yet.
bool SftpClient::fill(bool block)
{
    // Moves the unread bytes to the front when none are left or the tail gets short. With m_start
    // at 3600000 and m_end at 3800000, 394304 bytes remain, less than 524288, so 200000 bytes move
    // down. m_consumed counts from m_start and stays right, but pointers of an earlier Reply do
    // not.
    if (m_start > 0 && (m_start == m_end || m_buffer.size() - m_end < 512 * 1024)) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_start, m_end - m_start);
        m_end -= m_start;
        m_start = 0;
    }
    char *dest = m_buffer.data() + m_end;
    uint32_t room = uint32_t(m_buffer.size() - m_end);
    if (room == 0) {
        // Cannot happen with packets capped far below the buffer size.
        if (!block) return false;
        fail(EngineError(code::ProtocolError, "The SFTP server at " + m_endpoint + " sent an oversized reply"));
    }
    for (;;) {
        int n;
        if (block) {
            // Asked anew each round: a read that brought nothing comes back here, and this throws
            // once the time is used up.
            const int left = remainingMs();
            SessionTimeout bound(m_session, left);
            n = ssh_channel_read_timeout(m_channel, dest, room, 0, left);
        } else {
            checkUsable();
            n = ssh_channel_read_nonblocking(m_channel, dest, room, 0);
        }
        if (n == SSH_ERROR) fail(sshError(m_session, m_endpoint, "The SFTP connection failed"));
        if (n > 0) {
            m_end += size_t(n);
            startClock();
            return true;
        }
        // Tested only after a read without data, so bytes sent before the server closed are still
        // delivered.
        if (ssh_channel_is_eof(m_channel) || ssh_channel_is_closed(m_channel) || n == SSH_EOF)
            fail(EngineError(code::ConnectionFailed, "The server at " + m_endpoint + " closed the SFTP connection"));
        if (!block) return false;
    }
}

// Returns the next whole packet, or nothing when `block` is false and it has not fully arrived;
// the part received stays in the buffer for the next call.
std::optional<SftpClient::Reply> SftpClient::nextPacket(bool block)
{
    // The last packet is released only now, which keeps the body of its Reply readable between two
    // calls.
    m_start += m_consumed;
    m_consumed = 0;
    for (;;) {
        size_t have = m_end - m_start;
        if (have >= 4) {
            uint32_t len = getU32(m_buffer.data() + m_start);
            // Checked before waiting for the rest, since a packet longer than the buffer could
            // never become complete.
            if (len < 1 || len > kMaxPacket)
                fail(EngineError(code::ProtocolError, "The SFTP server at " + m_endpoint + " sent a malformed packet"));
            if (have >= 4 + size_t(len)) {
                const char *p = m_buffer.data() + m_start + 4;
                Reply reply;
                reply.type = uint8_t(p[0]);
                // VERSION has no id, so the body starts after the version number and the
                // constructor steps back four bytes to read it.
                if (reply.type == FXP_VERSION) {
                    reply.body = p + 5;
                    reply.size = len >= 5 ? len - 5 : 0;
                } else {
                    // Type and id take 5 bytes. A STATUS of length 9 thus has a body of 4, and 13
                    // bytes are consumed, as the length field does not count itself.
                    if (len < 5)
                        fail(EngineError(code::ProtocolError,
                                         "The SFTP server at " + m_endpoint + " sent a malformed packet"));
                    reply.id = getU32(p + 1);
                    reply.body = p + 5;
                    reply.size = len - 5;
                }
                m_consumed = 4 + len;
                return reply;
            }
        }
        if (!fill(block)) return std::nullopt;
    }
}

// One request, one wait. Replies with other ids are dropped, so it must not be used while answers
// to other requests are still wanted. The returned body has to be read before the next request.
SftpClient::Reply SftpClient::call(const std::string &packet, uint32_t id)
{
    // Time spent idle since the last reply must not count against this request.
    startClock();
    const auto sent = m_lastHeard;
    send(packet);
    for (;;) {
        Reply reply = *nextPacket(true);
        // Replies to requests of an abandoned earlier call are skipped.
        if (reply.id == id) {
            auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent);
            // Keeps the shortest time seen, which holds the least server work. 0 stands for not
            // measured yet, so a measured time is raised to at least 1 microsecond.
            if (m_roundTrip.count() == 0 || took < m_roundTrip)
                m_roundTrip = std::max(took, std::chrono::microseconds(1));
            return reply;
        }
    }
}

// The message is optional, as some servers send only the code.
void SftpClient::throwStatus(const Reply &reply, const std::string &context)
{
    PacketReader r(reply.body, reply.size);
    uint32_t status = r.u32();
    std::string text;
    if (r.remaining() >= 4) text = std::string(r.str());
    throw sftpStatusError(status, text, context);
}

void SftpClient::throwUnexpected(const std::string &context)
{
    throw EngineError(code::ProtocolError, context + ": unexpected reply from the SFTP server at " + m_endpoint);
}

// For requests whose only proper answer is a STATUS; another type is a protocol error, a code
// other than FX_OK the server's refusal.
void SftpClient::expectOk(const Reply &reply, const std::string &context)
{
    if (reply.type != FXP_STATUS) throwUnexpected(context);
    if (getU32(reply.body) != FX_OK) throwStatus(reply, context);
}

std::string SftpClient::realpath(const std::string &path)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_REALPATH);
    w.u32(id).str(path);
    Reply reply = call(w.finish(), id);
    if (reply.type == FXP_STATUS) throwStatus(reply, "Cannot resolve " + path);
    if (reply.type != FXP_NAME) throwUnexpected("Cannot resolve " + path);
    PacketReader r(reply.body, reply.size);
    // The answer is a name list. The first entry is the resolved path, and an empty list is
    // treated as a wrong reply.
    if (r.u32() < 1) throwUnexpected("Cannot resolve " + path);
    return std::string(r.str());
}

// A path that does not exist gives an empty result, so callers can test for existence without
// catching. Other refusals, such as a lack of rights, still throw.
std::optional<Attributes> SftpClient::statLike(uint8_t type, const std::string &path)
{
    uint32_t id = nextId();
    PacketWriter w(type);
    w.u32(id).str(path);
    Reply reply = call(w.finish(), id);
    if (reply.type == FXP_STATUS) {
        uint32_t status = getU32(reply.body);
        if (status == FX_NO_SUCH_FILE) return std::nullopt;
        throwStatus(reply, "Cannot read the attributes of " + path);
    }
    if (reply.type != FXP_ATTRS) throwUnexpected("Cannot read the attributes of " + path);
    PacketReader r(reply.body, reply.size);
    return r.attrs();
}

std::optional<Attributes> SftpClient::stat(const std::string &path) { return statLike(FXP_STAT, path); }

// Describes a symbolic link itself, where stat() follows it to its target.
std::optional<Attributes> SftpClient::lstat(const std::string &path) { return statLike(FXP_LSTAT, path); }

std::string SftpClient::openDirectory(const std::string &path)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_OPENDIR);
    w.u32(id).str(path);
    Reply reply = call(w.finish(), id);
    if (reply.type == FXP_STATUS) throwStatus(reply, "Cannot list " + path);
    if (reply.type != FXP_HANDLE) throwUnexpected("Cannot list " + path);
    PacketReader r(reply.body, reply.size);
    return std::string(r.str());
}

// The caller owns the handle and has to give it back through closeHandle().
std::string SftpClient::openHandle(const std::string &path, uint32_t flags, const std::string &context)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_OPEN);
    w.u32(id).str(path).u32(flags);
    // Permissions are sent only when the call may create the file. The 0 in the other case is the
    // empty attribute mask, which the packet must still contain.
    if (flags & FXF_CREAT)
        w.u32(ATTR_PERMISSIONS).u32(0644);
    else
        w.u32(0);
    Reply reply = call(w.finish(), id);
    if (reply.type == FXP_STATUS) throwStatus(reply, context);
    if (reply.type != FXP_HANDLE) throwUnexpected(context);
    PacketReader r(reply.body, reply.size);
    return std::string(r.str());
}

void SftpClient::closeHandle(const std::string &handle)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_CLOSE);
    w.u32(id).str(handle);
    Reply reply = call(w.finish(), id);
    expectOk(reply, "Cannot close a remote file");
}

// Unlike statLike() it treats a missing file as an error, since the handle was already open.
Attributes SftpClient::fstat(const std::string &handle, const std::string &context)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_FSTAT);
    w.u32(id).str(handle);
    Reply reply = call(w.finish(), id);
    if (reply.type == FXP_STATUS) throwStatus(reply, context);
    if (reply.type != FXP_ATTRS) throwUnexpected(context);
    PacketReader r(reply.body, reply.size);
    return r.attrs();
}

// The mask names the size alone, so the other attributes are left as they are.
void SftpClient::truncate(const std::string &handle, uint64_t size, const std::string &context)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_FSETSTAT);
    w.u32(id).str(handle).u32(ATTR_SIZE).u64(size);
    expectOk(call(w.finish(), id), context);
}

void SftpClient::setSize(const std::string &path, uint64_t size)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_SETSTAT);
    w.u32(id).str(path).u32(ATTR_SIZE).u64(size);
    expectOk(call(w.finish(), id), "Cannot change the size of " + path);
}

// Gathers the whole listing in the order the server sends it. The entries are moved out of each
// answer, which the other overload clears before it fills it again.
std::vector<NameEntry> SftpClient::readDirectory(const std::string &path)
{
    std::vector<NameEntry> entries;
    readDirectory(path, [&](std::vector<NameEntry> &answer) {
        entries.insert(entries.end(), std::make_move_iterator(answer.begin()), std::make_move_iterator(answer.end()));
        return true;
    });
    return entries;
}

// Hands over the listing one server answer at a time, so a large folder need not be held in memory
// at once. The callback may take entries out of the vector; returning false ends the listing
// early, and the handle is closed then too.
void SftpClient::readDirectory(const std::string &path,
                               const std::function<bool(std::vector<NameEntry> &)> &onAnswer)
{
    std::string handle = openDirectory(path);
    std::vector<NameEntry> answer;
    for (;;) {
        uint32_t id = nextId();
        PacketWriter w(FXP_READDIR);
        w.u32(id).str(handle);
        Reply reply = call(w.finish(), id);
        if (reply.type == FXP_STATUS) {
            // The end of the listing comes as a status and is not a failure.
            if (getU32(reply.body) == FX_EOF) break;
            throwStatus(reply, "Cannot list " + path);
        }
        if (reply.type != FXP_NAME) throwUnexpected("Cannot list " + path);
        PacketReader r(reply.body, reply.size);
        uint32_t count = r.u32();
        answer.clear();
        answer.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            NameEntry e;
            e.name = std::string(r.str());
            // Must be read although it is not used, because the attributes come after it.
            r.str(); // long name, for humans
            e.attrs = r.attrs();
            answer.push_back(std::move(e));
        }
        if (!onAnswer(answer)) break;
    }
    closeHandle(handle);
}

// Makes a single level, so the parent has to exist already.
void SftpClient::makeDirectory(const std::string &path)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_MKDIR);
    w.u32(id).str(path).u32(ATTR_PERMISSIONS).u32(0755);
    expectOk(call(w.finish(), id), "Cannot create the folder " + path);
}

// For empty folders: the contents have to be removed first.
void SftpClient::removeDirectory(const std::string &path)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_RMDIR);
    w.u32(id).str(path);
    expectOk(call(w.finish(), id), "Cannot delete the folder " + path);
}

void SftpClient::removeFile(const std::string &path)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_REMOVE);
    w.u32(id).str(path);
    expectOk(call(w.finish(), id), "Cannot delete " + path);
}

// Whether an existing `to` is replaced is up to the server; a refusal comes back as a status and
// throws.
void SftpClient::rename(const std::string &from, const std::string &to)
{
    uint32_t id = nextId();
    PacketWriter w(FXP_RENAME);
    w.u32(id).str(from).str(to);
    expectOk(call(w.finish(), id), "Cannot rename " + from + " to " + to);
}

} // namespace relaycore
