#pragma once
// The HTTP(S) server with limits a public service needs, on top of
// cpp-httplib's request parsing and routing. cpp-httplib 0.11 bounds each
// read on its own, so a client sending one byte every few seconds could hold
// a worker thread for ever, and idle keep-alive connections hold theirs until
// their time-out. Here each connection is served by our own loop:
//  - every request must arrive whole (headers and body) within
//    `requestTimeout` of its first byte (for the first request: of the
//    accept), or the connection is closed;
//  - an idle keep-alive connection is closed after `keepAliveTimeout`, and at
//    once when other connections are waiting for a worker (a new connection
//    that has sent nothing: after a short grace);
//  - the listen backlog is `backlog`, not the library's 5;
//  - TLS is done here too, within the same deadlines.
#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace accountd::http {

struct ConnectionLimits
{
    std::chrono::milliseconds requestTimeout{15000};
    std::chrono::milliseconds keepAliveTimeout{3000};
    std::size_t maxRequestsPerConnection = 100;
    std::size_t maxHeaderBytes = 64 * 1024;
    int backlog = 1024;
    int threads = 128;
};

class WorkerPool;

class BoundedServer final : public httplib::Server
{
public:
    // `tls`: null for plain HTTP; the server takes it over.
    BoundedServer(ConnectionLimits limits, SSL_CTX *tls);
    ~BoundedServer() override;

    // Binds and listens; port 0 picks a free one. Gives the port, or -1.
    int bindAndListen(const std::string &host, int port);

    // From a handler: close the connection once this response is written,
    // reading what the client still sends for a moment first so that it
    // gets the answer (for a refused body it has not finished sending).
    static void closeAfterThisResponse();

private:
    // Called by cpp-httplib on a worker thread for each accepted socket.
    bool process_and_close_socket(socket_t sock) override;
    bool _othersWaiting() const;
    bool _listening() const;

    ConnectionLimits _limits;
    SSL_CTX *_tls;
    std::atomic<WorkerPool *> _pool{nullptr};
};

} // namespace accountd::http
