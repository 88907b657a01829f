#include "http/boundedserver.h"

#include "log.h"
#include "trustedproxies.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace accountd::http {

using Clock = std::chrono::steady_clock;

namespace {
// When the connection a worker is serving was accepted (queued).
thread_local Clock::time_point t_acceptedAt;
// Set by a handler of the request this worker is serving.
thread_local bool t_closeAfterResponse = false;
} // namespace

// cpp-httplib's ThreadPool, plus a count of connections waiting for a thread.
class WorkerPool final : public httplib::TaskQueue
{
public:
    explicit WorkerPool(std::size_t threads)
    {
        for (std::size_t i = 0; i < threads; ++i) _threads.emplace_back([this] { _work(); });
    }

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(_mutex);
            _jobs.emplace_back(Clock::now(), std::move(fn));
            _waiting = _jobs.size();
        }
        _wake.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        for (auto &t : _threads) t.join();
        _threads.clear();
    }

    bool othersWaiting() const { return _waiting.load() > 0; }

private:
    void _work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
                if (_jobs.empty()) return;
                t_acceptedAt = _jobs.front().first;
                job = std::move(_jobs.front().second);
                _jobs.pop_front();
                _waiting = _jobs.size();
            }
            job();
        }
    }

    std::vector<std::thread> _threads;
    std::deque<std::pair<Clock::time_point, std::function<void()>>> _jobs;
    std::atomic<std::size_t> _waiting{0};
    bool _stopping = false;
    std::mutex _mutex;
    std::condition_variable _wake;
};

namespace {

// How long a new connection may stay silent while others wait for a thread.
constexpr std::chrono::seconds kSilentGrace{2};
// What a closing connection still reads so the client sees the answer to a
// request whose body was refused: bounded in time and bytes.
constexpr std::chrono::seconds kLingerTime{2};
constexpr std::size_t kLingerBytes = 32 * 1024 * 1024;

// Waits until `fd` is ready for `events` or `deadline` passes; hang-ups and
// errors count as ready so the following call reports them.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    // Looks at least once, even past the deadline.
    for (;;) {
        const auto left = std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (rc > 0) return true;
        if ((rc < 0 && errno != EINTR) || left == 0) return false;
    }
}

void addressOf(const sockaddr_storage &addr, std::string &ip, int &port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto &a = reinterpret_cast<const sockaddr_in &>(addr);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto &a = reinterpret_cast<const sockaddr_in6 &>(addr);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = normalizeAddress(text);
}

// One client connection as cpp-httplib's Stream: reads are buffered and
// fail once the current request's deadline has passed or it has sent more
// than its byte budget; writes have a deadline of their own per response.
class Connection final : public httplib::Stream
{
public:
    Connection(int fd, SSL_CTX *tls, std::chrono::milliseconds requestTimeout)
        : _fd(fd), _requestTimeout(requestTimeout)
    {
        const int flags = ::fcntl(fd, F_GETFL, 0);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        if (tls) {
            _ssl = SSL_new(tls);
            if (_ssl) SSL_set_fd(_ssl, fd);
        }
    }

    ~Connection() override
    {
        if (_ssl) {
            if (_handshakeDone) SSL_shutdown(_ssl); // one try: the socket is non-blocking
            SSL_free(_ssl);
            _ssl = nullptr;
        }
        if (_linger) _drain();
        ::shutdown(_fd, SHUT_RDWR);
        ::close(_fd);
    }

    // Close gracefully, reading the rest of an unwanted request first.
    void lingerOnClose() { _linger = true; }
    bool overBudget() const { return _received > _budget || _headerBytes > _headerBudget; }

    bool handshake(Clock::time_point deadline, bool tls)
    {
        if (!tls) return true;
        if (!_ssl) return false;
        for (;;) {
            const int rc = SSL_accept(_ssl);
            if (rc == 1) return _handshakeDone = true;
            const int error = SSL_get_error(_ssl, rc);
            if (error == SSL_ERROR_WANT_READ && waitFor(_fd, POLLIN, deadline)) continue;
            if (error == SSL_ERROR_WANT_WRITE && waitFor(_fd, POLLOUT, deadline)) continue;
            return false;
        }
    }

    // `headerBudget` bounds the request line and headers, `budget` all of it.
    void beginRequest(Clock::time_point deadline, std::size_t headerBudget, std::size_t budget)
    {
        _readDeadline = deadline;
        _writeDeadline.reset();
        _headerBudget = headerBudget;
        _headerBytes = 0;
        _inHeaders = true;
        _lineLength = 0;
        _lines = 0;
        _budget = budget;
        _received = _len - _pos;
    }

    bool hasBuffered() const { return _pos < _len || (_ssl && SSL_pending(_ssl) > 0); }
    bool timedOut() const { return _timedOut; }
    bool startedRequest() const { return _received > 0; }

    // Waits for the first byte of the next request.
    bool waitForRequest(Clock::time_point deadline) const { return hasBuffered() || waitFor(_fd, POLLIN, deadline); }

    bool is_readable() const override { return hasBuffered() || waitFor(_fd, POLLIN, _readDeadline); }
    bool is_writable() const override { return waitFor(_fd, POLLOUT, _writeDeadlineOrNew()); }

    ssize_t read(char *ptr, std::size_t size) override
    {
        if (_pos == _len) {
            _pos = _len = 0;
            const ssize_t n = _receive(_buffer, sizeof _buffer);
            if (n <= 0) return n;
            _received += static_cast<std::size_t>(n);
            if (_received > _budget) return -1;
            _len = static_cast<std::size_t>(n);
        }
        const std::size_t n = std::min(size, _len - _pos);
        std::memcpy(ptr, _buffer + _pos, n);
        _pos += n;
        if (_inHeaders && !_countHeaderBytes(ptr, n)) return -1;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, std::size_t size) override
    {
        if (!_writeDeadline) _writeDeadline = Clock::now() + _requestTimeout;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = _send(ptr + done, size - done);
            if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(done);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        if (::getpeername(_fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0) addressOf(addr, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        if (::getsockname(_fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0) addressOf(addr, ip, port);
    }

    socket_t socket() const override { return _fd; }

private:
    Clock::time_point _writeDeadlineOrNew() const
    {
        return _writeDeadline ? *_writeDeadline : Clock::now() + _requestTimeout;
    }

    ssize_t _receive(char *into, std::size_t size)
    {
        for (;;) {
            if (_ssl) {
                const int rc = SSL_read(_ssl, into, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
                if (rc > 0) return rc;
                const int error = SSL_get_error(_ssl, rc);
                if (error == SSL_ERROR_ZERO_RETURN) return 0;
                if (error == SSL_ERROR_WANT_READ && _wait(POLLIN, _readDeadline)) continue;
                if (error == SSL_ERROR_WANT_WRITE && _wait(POLLOUT, _readDeadline)) continue;
                return -1;
            }
            const ssize_t rc = ::recv(_fd, into, size, 0);
            if (rc >= 0) return rc;
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && _wait(POLLIN, _readDeadline)) continue;
            return -1;
        }
    }

    ssize_t _send(const char *from, std::size_t size)
    {
        for (;;) {
            if (_ssl) {
                const int rc = SSL_write(_ssl, from, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
                if (rc > 0) return rc;
                const int error = SSL_get_error(_ssl, rc);
                if (error == SSL_ERROR_WANT_WRITE && _wait(POLLOUT, *_writeDeadline)) continue;
                if (error == SSL_ERROR_WANT_READ && _wait(POLLIN, *_writeDeadline)) continue;
                return -1;
            }
            const ssize_t rc = ::send(_fd, from, size, MSG_NOSIGNAL);
            if (rc >= 0) return rc;
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && _wait(POLLOUT, *_writeDeadline)) continue;
            return -1;
        }
    }

    // Our answer is out; reading on keeps the client's sends from failing
    // (and its kernel from discarding the answer) until it is done.
    void _drain()
    {
        ::shutdown(_fd, SHUT_WR);
        const auto until = Clock::now() + kLingerTime;
        char scratch[16 * 1024];
        std::size_t drained = 0;
        while (drained < kLingerBytes && waitFor(_fd, POLLIN, until)) {
            const ssize_t n = ::recv(_fd, scratch, sizeof scratch, 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return;
            if (n > 0) drained += static_cast<std::size_t>(n);
            if (Clock::now() >= until) return;
        }
    }

    // Follows what the parser has taken until the empty line that ends the
    // headers; false once they are over their budget.
    bool _countHeaderBytes(const char *bytes, std::size_t n)
    {
        for (std::size_t i = 0; i < n && _inHeaders; ++i) {
            ++_headerBytes;
            if (bytes[i] == '\n') {
                _inHeaders = _lineLength > 0 || _lines == 0;
                _lines += _lineLength > 0 ? 1 : 0;
                _lineLength = 0;
            } else if (bytes[i] != '\r') {
                ++_lineLength;
            }
        }
        return _headerBytes <= _headerBudget;
    }

    bool _wait(short events, Clock::time_point deadline)
    {
        if (waitFor(_fd, events, deadline)) return true;
        _timedOut = true;
        return false;
    }

    int _fd;
    SSL *_ssl = nullptr;
    bool _handshakeDone = false;
    bool _linger = false;
    std::chrono::milliseconds _requestTimeout;
    Clock::time_point _readDeadline;
    std::optional<Clock::time_point> _writeDeadline;
    std::size_t _headerBudget = 0;
    std::size_t _headerBytes = 0;
    bool _inHeaders = false;
    std::size_t _lineLength = 0;
    std::size_t _lines = 0;
    std::size_t _budget = 0;
    std::size_t _received = 0;
    bool _timedOut = false;
    char _buffer[16 * 1024];
    std::size_t _pos = 0;
    std::size_t _len = 0;
};

} // namespace

BoundedServer::BoundedServer(ConnectionLimits limits, SSL_CTX *tls) : _limits(limits), _tls(tls)
{
    if (_tls) SSL_CTX_set_mode(_tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Only for the Keep-Alive header cpp-httplib writes; the loop below decides.
    set_keep_alive_max_count(_limits.maxRequestsPerConnection);
    set_keep_alive_timeout(std::max<time_t>(
        1, static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(_limits.keepAliveTimeout).count())));
    const auto threads = static_cast<std::size_t>(std::max(1, _limits.threads));
    new_task_queue = [this, threads] {
        auto *pool = new WorkerPool(threads);
        _pool = pool;
        return pool;
    };
}

BoundedServer::~BoundedServer()
{
    if (_tls) SSL_CTX_free(_tls);
}

int BoundedServer::bindAndListen(const std::string &host, int port)
{
    if (port == 0)
        port = bind_to_any_port(host);
    else if (!bind_to_port(host, port))
        port = -1;
    if (port <= 0) return -1;
    // cpp-httplib listened with a backlog of 5; listening again only raises it.
    if (::listen(svr_sock_, _limits.backlog) != 0) return -1;
    return port;
}

void BoundedServer::closeAfterThisResponse() { t_closeAfterResponse = true; }

bool BoundedServer::_listening() const
{
    // is_running() stays true until every worker has finished; stop() closes
    // the listening socket first.
    return svr_sock_ != INVALID_SOCKET;
}

bool BoundedServer::_othersWaiting() const
{
    const WorkerPool *pool = _pool.load();
    return pool && pool->othersWaiting();
}

bool BoundedServer::process_and_close_socket(socket_t sock)
{
    const auto accepted = t_acceptedAt;
    // The first request counts from the accept, but one that waited long for
    // a thread still gets a moment once it has one.
    const auto firstDeadline = std::max(accepted + _limits.requestTimeout, Clock::now() + kSilentGrace);
    Connection connection(sock, _tls, _limits.requestTimeout);
    if (!connection.handshake(firstDeadline, _tls != nullptr)) return false;
    // Chunked bodies are not held to the payload limit by cpp-httplib 0.11,
    // nor is what it skips of an over-long one: the stream is.
    const std::size_t budget = _limits.maxHeaderBytes * 2 + payload_max_length_;
    for (std::size_t served = 0; served < _limits.maxRequestsPerConnection; ++served) {
        // The first request counts from the accept. An idle connection gives
        // its thread up when others wait for one: between requests at once, a
        // new one that has sent nothing after a grace period.
        const bool first = served == 0;
        const auto idleUntil = first ? firstDeadline : Clock::now() + _limits.keepAliveTimeout;
        const auto yieldFrom = first ? accepted + kSilentGrace : Clock::now();
        bool ready = connection.waitForRequest(Clock::now());
        while (!ready && Clock::now() < idleUntil && _listening() && (Clock::now() < yieldFrom || !_othersWaiting()))
            ready = connection.waitForRequest(std::min(idleUntil, Clock::now() + std::chrono::milliseconds(50)));
        if (!ready) break;
        const auto deadline = first ? idleUntil : Clock::now() + _limits.requestTimeout;
        connection.beginRequest(deadline, _limits.maxHeaderBytes, budget);
        const bool last = served + 1 == _limits.maxRequestsPerConnection || !_listening();
        bool closed = false;
        t_closeAfterResponse = false;
        const bool ok = process_request(connection, last, closed, nullptr);
        if (t_closeAfterResponse || connection.overBudget()) {
            connection.lingerOnClose();
            break;
        }
        if (connection.timedOut() && connection.startedRequest()) {
            std::string ip;
            int port = 0;
            connection.get_remote_ip_and_port(ip, port);
            logWarning("closed a connection from " + ip + " that did not complete its request in time");
        }
        if (!ok || closed || last) break;
    }
    return true;
}

} // namespace accountd::http
