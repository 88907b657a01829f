/*
 * Forwards loopback TCP connections to a server port and disturbs them on request: it freezes or
 * cuts them after a byte count, freezes on an FTP reply, and refuses or closes on a command. One
 * thread runs loop(), which polls, accepts connections and lets pump() fill a buffer per direction
 * that flush() sends on. Other threads set rules and read counters under m_mutex, and dropAll()
 * also closes connections from there. FTP control traffic is handled line by line, and passive
 * replies are rewritten so that data connections pass through the relay too.
 */
#include "stallrelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace enginetest {

namespace {
// Binds to port 0, so the system picks a free port, and getsockname reports which one through the
// port argument. The socket is non-blocking so that a client that vanishes before accept4 can't
// hang the loop.
int listenLoopback(uint16_t &port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("relay: socket failed");
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("relay: cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Connects in blocking mode, so the result is known at once, and only then makes the socket
// non-blocking for the loop. Returns -1 on failure.
int connectLoopback(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Upper-cases the text before the first space or line end: "retr a.txt" gives "RETR". The cast
// matters because toupper is undefined for negative char values.
std::string verbOf(const std::string &line)
{
    std::string verb;
    for (char c : line) {
        if (c == ' ' || c == '\r' || c == '\n') break;
        verb += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return verb;
}
} // namespace

struct StallRelay::Listener
{
    int fd = -1;
    Stream stream = Stream::Control;
    uint16_t target = 0;
    // A one-shot listener closes after its first relayed connection; accept() then sets fd to -1,
    // which tells loop() to erase it.
    bool once = false;
};

// One client connection and its matching server connection. The loop reads a direction only while
// its pending buffer is empty, so a slow receiver holds back the sender instead of growing the
// buffer.
struct StallRelay::Pair
{
    Stream stream = Stream::Control;
    int fd[2] = {-1, -1}; // client side, server side
    // Per direction (0: to the server, 1: to the client).
    std::string pending[2];
    std::string held[2]; // an incomplete control line
    bool eof[2] = {false, false};
    bool shut[2] = {false, false};
    // Stops reading in both directions but leaves the sockets open, so the peers see silence
    // rather than a disconnect. Bytes already pending are still sent.
    bool frozen = false;
    bool closeWhenFlushed = false;
    bool closed = false;

    int source(Direction d) const { return d == Direction::ToServer ? fd[0] : fd[1]; }
    int destination(Direction d) const { return d == Direction::ToServer ? fd[1] : fd[0]; }
};

StallRelay::StallRelay(uint16_t targetPort, bool ftp) : m_targetPort(targetPort), m_ftp(ftp)
{
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("relay: pipe failed");
    auto main = std::make_unique<Listener>();
    main->fd = listenLoopback(m_port);
    main->target = targetPort;
    m_listeners.push_back(std::move(main));
    // The thread starts last, once the pipe, the port and the first listener it uses are in place.
    m_thread = std::thread([this] { loop(); });
}

StallRelay::~StallRelay()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, then the pipe write wakes poll so the join doesn't wait for its
        // timeout. After the join nothing else touches the pairs, so they are closed without the
        // lock.
        m_stop = true;
    }
    (void)!::write(m_wake[1], "x", 1);
    m_thread.join();
    for (auto &p : m_pairs) close(*p);
    for (auto &l : m_listeners) ::close(l->fd);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

// Counts from the moment of the call, over all connections of that stream together. It shares one
// rule slot with cutAfter, so the later call replaces the earlier one.
void StallRelay::freezeAfter(Stream stream, Direction direction, uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_freeze = FreezeRule{true, stream, direction, bytes};
}

void StallRelay::cutAfter(Stream stream, Direction direction, uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_freeze = FreezeRule{true, stream, direction, bytes, true};
}

// Matches the start of a server reply line and lets the first skip matches through.
void StallRelay::freezeOnReply(const std::string &code, int skip)
{
    std::lock_guard lock(m_mutex);
    m_freezeReply = code;
    m_freezeReplySkip = skip;
}

void StallRelay::closeAfterCommand(const std::string &verb)
{
    std::lock_guard lock(m_mutex);
    m_closeVerb = verb;
}

// The verb must be upper case to match what verbOf returns, and the reply is given without its
// line ending. The refusal stays in force until dropAll.
void StallRelay::refuseCommand(const std::string &verb, const std::string &reply)
{
    std::lock_guard lock(m_mutex);
    m_refusals[verb] = reply + "\r\n";
}

void StallRelay::closeAfterNextClientChunk()
{
    std::lock_guard lock(m_mutex);
    m_closeNextChunk = true;
}

// Refused commands are counted too, since pump() counts before it looks for a refusal. A verb not
// seen yet gives 0.
size_t StallRelay::commandCount(const std::string &verb) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_commands.find(verb);
    return it == m_commands.end() ? 0 : it->second;
}

size_t StallRelay::connectionsAccepted(Stream stream) const
{
    std::lock_guard lock(m_mutex);
    return m_accepted[stream == Stream::Control ? 0 : 1];
}

bool StallRelay::fired() const
{
    std::lock_guard lock(m_mutex);
    return m_fired;
}

std::chrono::steady_clock::time_point StallRelay::firedAt() const
{
    std::lock_guard lock(m_mutex);
    return m_firedAt;
}

// Callers must hold m_mutex, because fired() and firedAt() read these fields from other threads.
void StallRelay::fire()
{
    m_fired = true;
    m_firedAt = std::chrono::steady_clock::now();
}

// Closes the current connections and disarms the rules, but keeps the listeners and counters, so
// clients can reconnect. Closed pairs stay in m_pairs because the loop may still hold pointers to
// them; it erases them itself.
void StallRelay::dropAll(const std::string &farewell)
{
    std::lock_guard lock(m_mutex);
    for (auto &p : m_pairs) {
        if (!farewell.empty() && !p->closed && p->stream == Stream::Control)
            (void)!::send(p->fd[0], farewell.data(), farewell.size(), MSG_NOSIGNAL);
        close(*p);
    }
    m_freeze = {};
    m_closeVerb.clear();
    m_refusals.clear();
    m_freezeReply.clear();
    m_closeNextChunk = false;
    (void)!::write(m_wake[1], "x", 1);
}

void StallRelay::close(Pair &pair)
{
    if (pair.closed) return;
    // shutdown first: close alone would wait for the loop's poll to let go.
    ::shutdown(pair.fd[0], SHUT_RDWR);
    ::shutdown(pair.fd[1], SHUT_RDWR);
    ::close(pair.fd[0]);
    ::close(pair.fd[1]);
    pair.closed = true;
}

void StallRelay::loop()
{
    struct Slot
    {
        Listener *listener = nullptr;
        Pair *pair = nullptr;
        Direction direction = Direction::ToServer;
        bool reading = false;
    };
    // Parallel arrays: slots[i] says what fds[i] belongs to, and index 0 is the wake pipe.
    std::vector<pollfd> fds;
    std::vector<Slot> slots;
    for (;;) {
        fds.clear();
        slots.clear();
        fds.push_back({m_wake[0], POLLIN, 0});
        slots.push_back({});
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            for (auto &l : m_listeners) {
                fds.push_back({l->fd, POLLIN, 0});
                slots.push_back({l.get(), nullptr, Direction::ToServer, true});
            }
            for (auto &p : m_pairs) {
                if (p->closed) continue;
                for (Direction d : {Direction::ToServer, Direction::ToClient}) {
                    int i = d == Direction::ToServer ? 0 : 1;
                    if (!p->frozen && !p->eof[i] && p->pending[i].empty()) {
                        fds.push_back({p->source(d), POLLIN, 0});
                        slots.push_back({nullptr, p.get(), d, true});
                    }
                    if (!p->pending[i].empty()) {
                        fds.push_back({p->destination(d), POLLOUT, 0});
                        slots.push_back({nullptr, p.get(), d, false});
                    }
                }
            }
        }
        // Polls without the lock, so other threads can change rules or drop connections meanwhile.
        // That is why the closed flag is tested again below.
        int n = ::poll(fds.data(), fds.size(), 500);
        if (n < 0 && errno != EINTR) return;
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        if (fds[0].revents) {
            char buf[16];
            while (::read(m_wake[0], buf, sizeof buf) > 0) {}
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Slot &s = slots[i];
            if (s.listener) {
                // This can grow m_pairs, and pump() can grow m_listeners. The slots stay valid
                // because both vectors hold unique_ptrs, so the objects don't move.
                accept(*s.listener);
            } else if (!s.pair->closed) {
                if (s.reading)
                    pump(*s.pair, s.direction);
                else
                    flush(*s.pair, s.direction);
            }
        }
        // Erasing waits until all slots are handled, since later slots may point to a pair closed
        // earlier in the same round.
        m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(), [](auto &p) { return p->closed; }), m_pairs.end());
        m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(), [](auto &l) { return l->fd < 0; }),
                          m_listeners.end());
    }
}

void StallRelay::accept(Listener &listener)
{
    int client = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return;
    int server = connectLoopback(listener.target);
    if (server < 0) {
        ::close(client);
        return;
    }
    auto pair = std::make_unique<Pair>();
    pair->stream = listener.stream;
    pair->fd[0] = client;
    pair->fd[1] = server;
    m_pairs.push_back(std::move(pair));
    // Counted only once both sides are connected; a client whose server can't be reached is closed
    // uncounted.
    ++m_accepted[listener.stream == Stream::Control ? 0 : 1];
    if (listener.once) {
        ::close(listener.fd);
        listener.fd = -1;
    }
}

std::string StallRelay::rewritePassive(const std::string &line)
{
    // Each passive reply gets its own one-shot listener in front of the
    // server's data port.
    auto relayed = [&](uint16_t real) {
        auto l = std::make_unique<Listener>();
        uint16_t port = 0;
        l->fd = listenLoopback(port);
        l->stream = Stream::Data;
        l->target = real;
        l->once = true;
        m_listeners.push_back(std::move(l));
        return port;
    };
    if (line.rfind("227", 0) == 0) {
        auto open = line.find('(');
        unsigned h1, h2, h3, h4, p1, p2;
        if (open != std::string::npos &&
            std::sscanf(line.c_str() + open, "(%u,%u,%u,%u,%u,%u)", &h1, &h2, &h3, &h4, &p1, &p2) == 6) {
            // The port is sent as two bytes: 195,80 means 195 * 256 + 80 = 50000. If the new
            // listener got port 50100, the client is told 195,180.
            uint16_t port = relayed(uint16_t(p1 * 256 + p2));
            return "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                   std::to_string(port % 256) + ").\r\n";
        }
    } else if (line.rfind("229", 0) == 0) {
        auto open = line.find("(|||");
        unsigned p;
        if (open != std::string::npos && std::sscanf(line.c_str() + open, "(|||%u|)", &p) == 1) {
            uint16_t port = relayed(uint16_t(p));
            return "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)\r\n";
        }
    }
    // Other replies, and passive replies that don't parse, pass through unchanged.
    return line;
}

void StallRelay::pump(Pair &pair, Direction d)
{
    const int i = d == Direction::ToServer ? 0 : 1;
    char buf[64 * 1024];
    ssize_t n = ::recv(pair.source(d), buf, sizeof buf, 0);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) close(pair);
        return;
    }
    if (n == 0) {
        pair.eof[i] = true;
        // An incomplete last line will never get its line feed now, so it is forwarded as it is.
        // The other direction stays open.
        pair.pending[i] += pair.held[i];
        pair.held[i].clear();
        flush(pair, d);
        return;
    }
    std::string data(buf, size_t(n));
    bool freezeNow = false;
    bool cutNow = false;
    if (m_freeze.armed && m_freeze.stream == pair.stream && m_freeze.direction == d) {
        // Fires only when the limit is exceeded. With 100 bytes allowed, a first chunk of 60
        // leaves 40; a second chunk of 60 is trimmed to 40, and its other 20 bytes are dropped.
        if (data.size() > m_freeze.remaining) {
            data.resize(size_t(m_freeze.remaining));
            cutNow = m_freeze.cut;
            freezeNow = !cutNow;
            m_freeze = {};
            fire();
        } else {
            m_freeze.remaining -= data.size();
        }
    }
    bool answered = false;
    if (m_ftp && pair.stream == Stream::Control) {
        // TCP may split or join lines, so bytes collect here until a line feed completes one.
        pair.held[i] += data;
        size_t end;
        while (!pair.closeWhenFlushed && !pair.frozen && (end = pair.held[i].find('\n')) != std::string::npos) {
            std::string line = pair.held[i].substr(0, end + 1);
            pair.held[i].erase(0, end + 1);
            if (d == Direction::ToServer) {
                std::string verb = verbOf(line);
                ++m_commands[verb];
                if (auto refusal = m_refusals.find(verb); refusal != m_refusals.end()) {
                    // The refused command never reaches the server; the reply is queued for the
                    // client as if the server had sent it.
                    pair.pending[1] += refusal->second;
                    answered = true;
                    continue;
                }
                pair.pending[i] += line;
                if (!m_closeVerb.empty() && verb == m_closeVerb) {
                    m_closeVerb.clear();
                    fire();
                    pair.closeWhenFlushed = true;
                }
            } else if (!m_freezeReply.empty() && line.rfind(m_freezeReply, 0) == 0 && m_freezeReplySkip-- <= 0) {
                m_freezeReply.clear();
                fire();
                pair.frozen = true;
            } else {
                pair.pending[i] += rewritePassive(line);
            }
        }
    } else {
        pair.pending[i] += data;
    }
    // Set only after the line loop, which stops on these flags; earlier, the complete lines within
    // the allowed bytes would not be forwarded.
    if (freezeNow) pair.frozen = true;
    if (cutNow) pair.closeWhenFlushed = true;
    if (m_closeNextChunk && pair.stream == Stream::Control && d == Direction::ToServer) {
        m_closeNextChunk = false;
        fire();
        pair.closeWhenFlushed = true;
    }
    flush(pair, d);
    if (answered && !pair.closed) flush(pair, Direction::ToClient);
}

void StallRelay::flush(Pair &pair, Direction d)
{
    const int i = d == Direction::ToServer ? 0 : 1;
    std::string &out = pair.pending[i];
    while (!out.empty()) {
        ssize_t n = ::send(pair.destination(d), out.data(), out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            close(pair);
            return;
        }
        // A partial send keeps the rest in pending, and the loop then waits for POLLOUT.
        out.erase(0, size_t(n));
    }
    if (pair.closeWhenFlushed) {
        close(pair);
        return;
    }
    // The end of the stream is passed on only after the pending bytes are sent. Closing one
    // direction at a time lets the other finish, and the pair closes once both are shut.
    if (pair.eof[i] && !pair.shut[i]) {
        ::shutdown(pair.destination(d), SHUT_WR);
        pair.shut[i] = true;
    }
    if (pair.shut[0] && pair.shut[1]) close(pair);
}

} // namespace enginetest
