// What one client must not be able to do to the others: crash the service
// with a deep document, hold all its threads with slow or idle connections,
// lock an owner out by guessing, or make a since-reader miss a write.
#include "accountdprocess.h"
#include "timeutil.h"
#include "tokens.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

namespace {

// The owner's hash and the guesses in the tests below all come from here, so those tests rely on
// two calls giving different values.
std::string fakeHash() { return accountd::randomToken(32) + "="; }

// A registered account with the credentials a test needs to act as its owner; accessToken stays
// empty when registration fails.
struct Account
{
    std::string email;
    std::string authHash;
    std::string accessToken;
};

// Failures are reported with EXPECT because an ASSERT can only be used in a function returning
// void. The test then goes on with an account without a token.
Account registerAccount(httplib::Client &client)
{
    // The random part keeps the addresses apart when one test registers two accounts on the same
    // service.
    Account a{"limits-" + accountd::randomToken(6) + "@example.com", fakeHash(), {}};
    const Reply r = postJson(client, "/api/auth/register-e2ee",
                             {{"email", a.email}, {"auth_hash", a.authHash}, {"encrypted_symmetric_key", "a2V5"}});
    EXPECT_EQ(r.status, 201) << r.raw;
    if (r.status == 201) a.accessToken = r.body["data"]["access_token"];
    return a;
}

// A client whose connections come from `source` (any 127.0.0.0/8 address).
httplib::Client clientFrom(const AccountdProcess &service, const std::string &source)
{
    httplib::Client client("127.0.0.1", service.port());
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    // The callback runs on the new socket before it connects, so the bind decides which address
    // the service sees as the peer. `source` is captured by value because the returned client
    // keeps the callback after this function has ended. The port stays zero, which lets the kernel
    // pick a free one.
    client.set_socket_options([source](socket_t sock) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        ::bind(sock, reinterpret_cast<sockaddr *>(&from), sizeof from);
    });
    return client;
}

// Returns the HTTP status, or -1 when no answer came, which matches none of the expected statuses.
// A non-empty `forwardedFor` is sent as the address a proxy would claim for its client.
int loginStatus(httplib::Client &client, const std::string &email, const std::string &authHash,
                const std::string &forwardedFor = {})
{
    httplib::Headers headers;
    if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
    const auto r = client.Post("/api/auth/login-e2ee", headers, json{{"email", email}, {"auth_hash", authHash}}.dump(),
                               "application/json");
    return r ? r->status : -1;
}

// A plain TCP connection to the service, reads bounded by 5 s.
class RawConnection
{
public:
    explicit RawConnection(int port) : _fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // After 5 s without data recv fails with EAGAIN. receive() then returns what it has so
        // far, while closedByPeer() takes it to mean that the connection is still open.
        timeval tv{5, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect is only recorded, so a caller that depends on the connection has to ask
        // connected().
        _connected = ::connect(_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
    }
    ~RawConnection() { ::close(_fd); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return _connected; }
    bool send(const std::string &bytes)
    {
        // A partial write counts as a failure. MSG_NOSIGNAL makes writing to a closed connection
        // an error result instead of a SIGPIPE.
        return ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // What arrives until the peer closes or 5 s pass without a byte.
    std::string receive(std::size_t enough = 1)
    {
        std::string all;
        char buffer[4096];
        // Also stops once `enough` bytes are there. With the default of 1 that is after the first
        // chunk, which may hold up to 4096 bytes.
        while (all.size() < enough) {
            const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }
    // True when the service closed the connection (EOF or reset).
    bool closedByPeer()
    {
        char byte;
        // This consumes a byte if one has arrived, and the answer is then false: data means the
        // connection was still in use.
        const ssize_t n = ::recv(_fd, &byte, 1, 0);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int _fd;
    bool _connected = false;
};

// Connections that have sent a request and wait, keep-alive, for the next.
std::vector<std::unique_ptr<RawConnection>> openIdleConnections(int port, int count)
{
    // Held by pointer because a RawConnection can be neither copied nor moved.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<RawConnection>(port);
        EXPECT_TRUE(c->connected());
        c->send("GET /api/updates/latest?platform=linux&current=0.1.0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // Waiting for the answer proves that the request was served, so the connection is now idle
        // between two requests and not still queued. It also makes the connections open strictly
        // one after the other.
        EXPECT_NE(c->receive().find("200"), std::string::npos);
        idle.push_back(std::move(c));
    }
    return idle;
}

// Connections that send their request one byte every 200 ms, never finishing.
class SlowClients
{
public:
    SlowClients(int port, int count)
    {
        // The vector is complete before the feeder starts and does not change afterwards, so both
        // threads can use it without a lock.
        for (int i = 0; i < count; ++i) _connections.push_back(std::make_unique<RawConnection>(port));
        _feeder = std::thread([this] {
            // More than 400 bytes at five a second last over 80 s, longer than these tests need.
            // There is no blank line at the end, so the header block stays unfinished even after
            // the last byte.
            const std::string request =
                "POST /api/auth/login-e2ee HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(400, 'x') + "\r\n";
            for (std::size_t i = 0; i < request.size() && !_stop; ++i) {
                // The result is ignored on purpose: once the service has closed one connection,
                // its sends fail while the others are still fed.
                for (auto &c : _connections) c->send(std::string(1, request[i]));
                // Four steps of 50 ms make the 200 ms pause, and a stop request is noticed within
                // about one step.
                for (int t = 0; t < 4 && !_stop; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~SlowClients()
    {
        // The flag has to be set before the join, or the join would wait for the whole request to
        // trickle out. The join in turn has to finish before the members are destroyed, because
        // the feeder writes to the connections.
        _stop = true;
        _feeder.join();
    }
    RawConnection &first() { return *_connections.front(); }

private:
    std::vector<std::unique_ptr<RawConnection>> _connections;
    // Written by the destroying thread and read by the feeder, hence atomic.
    std::atomic<bool> _stop{false};
    std::thread _feeder;
};

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// A request of another client, with how long it took.
std::pair<int, double> timedRequest(const AccountdProcess &service)
{
    // A new client means a new connection, which has to win a thread from the connections already
    // held open. A reused one could hide the delay.
    auto client = service.client();
    client.set_read_timeout(20);
    // The client connects only when it sends its first request, so the measured time includes
    // connecting and waiting for a thread.
    const auto start = SteadyClock::now();
    const auto r = client.Get("/api/updates/latest?platform=linux&current=0.1.0");
    return {r ? r->status : -1, secondsSince(start)};
}

} // namespace

TEST(AccountdLimits, ADeeplyNestedDocumentIsRefusedAndTheServiceLives)
{
    AccountdProcess service;
    auto client = service.client();
    const Account a = registerAccount(client);
    // The bodies are about 116 kB and 2 MB, both well below the 17 MiB used further down, so it is
    // the nesting and not the size that is tested.
    for (const int levels : {58000, 1000000}) {
        // The brackets balance, so this is well-formed JSON and cannot be refused as a plain
        // syntax error.
        const std::string deep = std::string(levels, '[') + std::string(levels, ']');
        // The deep value sits in a different place each time: inside a record, in place of a
        // string, and as the whole document.
        const std::map<std::string, std::string> bodies = {
            {"/api/sync/servers", "{\"servers\":[{\"uuid\":\"x\",\"data\":" + deep + "}]}"},
            {"/api/auth/login-e2ee", "{\"email\":" + deep + "}"},
            {"/api/auth/register-e2ee", deep},
            {"/api/sync/delete", "{\"uuid\":" + deep + "}"},
        };
        for (const auto &[path, body] : bodies) {
            const auto r = client.Post(path, {{"Authorization", "Bearer " + a.accessToken}}, body, "application/json");
            // A crashed service shows up here as a missing response, so the test stops and prints
            // the log.
            ASSERT_TRUE(r) << levels << " " << path << ": " << httplib::to_string(r.error()) << "\n" << service.log();
            EXPECT_EQ(r->status, 400) << levels << " " << path;
            // With exceptions off, a body that is not JSON parses to a discarded value that
            // contains nothing, so it fails the check instead of throwing.
            EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error")) << path << ": " << r->body;
        }
    }
    // A body over the size limit is refused before it is read.
    const auto big = client.Post("/api/sync/servers", {{"Authorization", "Bearer " + a.accessToken}},
                                 std::string(17 * 1024 * 1024, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    // So is a chunked one (which cpp-httplib would read without a limit) and
    // an endless header block.
    const std::string spaces(64 * 1024, ' ');
    // A content provider without a length makes the client use chunked encoding, so no
    // Content-Length announces the size in advance.
    const auto chunked = client.Post(
        "/api/sync/servers", {{"Authorization", "Bearer " + a.accessToken}},
        [&spaces](std::size_t offset, httplib::DataSink &sink) {
            // Each call sends 64 KiB, so 272 calls reach 17 MiB if the service lets the upload go
            // that far.
            if (offset >= 17 * 1024 * 1024) {
                sink.done();
                return true;
            }
            return sink.write(spaces.data(), spaces.size());
        },
        "application/json");
    // Both outcomes are refusals: the service may answer with an error, or close the connection
    // while the client is still writing.
    EXPECT_TRUE(!chunked || chunked->status >= 400);
    RawConnection flood(service.port());
    flood.send("GET /api/updates/latest HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    // Up to 100 headers of 1012 bytes each, about 100 kB without a final blank line. The loop ends
    // early when a send fails because the service has hung up.
    for (int i = 0; i < 100 && flood.send("X-Filler: " + std::string(1000, 'x') + "\r\n"); ++i) {}
    const auto floodStart = SteadyClock::now();
    // Twelve bytes are just enough for "HTTP/1.1 4xx", the part that is compared below.
    const std::string answer = flood.receive(12);
    // Refused at once (not after the request time-out, nor the 5 s receive bound).
    EXPECT_LT(secondsSince(floodStart), 4.0);
    EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 4", 0) == 0) << answer;
    // The token from the start still works, so the same process with the same data has lived
    // through all of it.
    EXPECT_EQ(getJson(client, "/api/auth/me", a.accessToken).status, 200) << service.log();
}

TEST(AccountdLimits, FiftySlowAndFiftyIdleConnectionsDoNotDelayOthers)
{
    AccountdProcess service;
    const auto idle = openIdleConnections(service.port(), 50);
    SlowClients slow(service.port(), 50);
    // Gives the slow clients time to get their first few bytes in, so that the service already has
    // unfinished requests when the timing starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // A bound with a wide margin: stalled, the answer would wait for the
    // others' time-outs or for ever.
    for (int i = 0; i < 3; ++i) {
        const auto [status, seconds] = timedRequest(service);
        EXPECT_EQ(status, 200);
        EXPECT_LT(seconds, 3.0) << "request " << i;
    }
}

TEST(AccountdLimits, IdleConnectionsGiveTheirThreadsToWaitingClients)
{
    // Two threads, long time-outs: only giving idle threads up helps.
    AccountdProcess service({"--threads", "2", "--keep-alive-timeout", "60s", "--request-timeout", "60s"});
    // Each connection waits for its answer before the next one opens. With two threads, the third
    // can only be served if an idle one has given up its thread, so this line already tests the
    // behaviour.
    const auto idle = openIdleConnections(service.port(), 20);
    for (int i = 0; i < 3; ++i) {
        const auto [status, seconds] = timedRequest(service);
        EXPECT_EQ(status, 200);
        EXPECT_LT(seconds, 3.0) << "request " << i;
    }
    // New connections that say nothing yield after a short grace (2 s).
    std::vector<std::unique_ptr<RawConnection>> silent;
    // Unlike the idle connections, these have never sent a request, so they reach the service in a
    // different state.
    for (int i = 0; i < 20; ++i) silent.push_back(std::make_unique<RawConnection>(service.port()));
    const auto [status, seconds] = timedRequest(service);
    EXPECT_EQ(status, 200);
    // Twenty silent connections on two threads, each waiting out 2 s in turn, would take 20 s. The
    // bound leaves room for the grace period but not for such a queue.
    EXPECT_LT(seconds, 6.0);
}

TEST(AccountdLimits, ARequestThatDoesNotArriveInTimeIsCutOff)
{
    AccountdProcess service({"--request-timeout", "1s"});
    SlowClients slow(service.port(), 1);
    const auto start = SteadyClock::now();
    // Still sending a byte every 200 ms; closed once its second is up.
    EXPECT_TRUE(slow.first().closedByPeer());
    // The bound stays below the 5 s receive time-out, so the wait must have ended because the
    // service closed the connection.
    EXPECT_LT(secondsSince(start), 4.0);
    EXPECT_NE(service.log().find("did not complete its request in time"), std::string::npos);

    // The listen queue is a realistic size (ss shows it as Send-Q).
    const std::string command = "ss -ltnH 'sport = :" + std::to_string(service.port()) + "' 2>/dev/null";
    if (FILE *ss = ::popen(command.c_str(), "r")) {
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, ss) != nullptr;
        ::pclose(ss);
        // Without ss the shell still starts but prints nothing, so the check is skipped and the
        // test does not fail on such machines.
        if (read) {
            unsigned long receiveQueue = 0, backlog = 0;
            char state[32];
            ASSERT_EQ(std::sscanf(line, "%31s %lu %lu", state, &receiveQueue, &backlog), 3) << line;
            // For a listening socket Send-Q is the backlog in force. The kernel caps it at
            // net.core.somaxconn, so a host with a lower setting fails here whatever the service
            // asks for.
            EXPECT_GE(backlog, 1024u) << line;
        }
    }
}

TEST(AccountdLimits, TlsConnectionsKeepAliveAndHaveTheSameDeadline)
{
    AccountdProcess service({"--request-timeout", "1s"}, true);
    httplib::SSLClient client("127.0.0.1", service.port());
    // The certificate is self-signed, so it serves as its own authority and verification can stay
    // on.
    client.set_ca_cert_path(service.certificate().c_str());
    client.enable_server_certificate_verification(true);
    client.set_keep_alive(true);
    for (int i = 0; i < 3; ++i) {
        // The email is an array and not a string, which gets a 400. An error answer must leave the
        // connection usable for the next round.
        const auto r = client.Post("/api/auth/login-e2ee", "{\"email\":[[[]]]}", "application/json");
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 400);
    }
    // A connection that never starts its handshake is closed at the deadline.
    RawConnection silent(service.port());
    const auto start = SteadyClock::now();
    EXPECT_TRUE(silent.closedByPeer());
    EXPECT_LT(secondsSince(start), 4.0);
}

TEST(AccountdLimits, StopsPromptlyWhileConnectionsAreOpen)
{
    AccountdProcess service;
    const auto idle = openIdleConnections(service.port(), 5);
    RawConnection silent(service.port()); // connected, never sends
    // Leaves time for the silent connection to be accepted, so that the stop meets it in the
    // service and not in the listen queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = SteadyClock::now();
    // stop() sends SIGTERM and waits for the exit. Zero means the service shut down by itself;
    // being killed by the signal would give 128 + 15 = 143.
    EXPECT_EQ(service.stop(), 0);
    // Well under the 15 s a silent connection may take to time out.
    EXPECT_LT(secondsSince(start), 5.0);
}

TEST(AccountdLimits, GuessesAreThrottledPerSourceAndForwardedForOnlyFromTheProxy)
{
    AccountdProcess service(
        {"--max-failures-per-account", "3", "--max-failures-per-address", "1000", "--trust-proxy=127.0.0.1"});
    auto local = service.client();
    const Account owner = registerAccount(local);

    // A stranger at 127.0.0.2 guesses; claiming other addresses changes nothing.
    auto stranger = clientFrom(service, "127.0.0.2");
    // Three wrong guesses use up the limit. If the claimed addresses were believed, each would
    // start a count of its own and the fourth guess would still get 401.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loginStatus(stranger, owner.email, fakeHash(), "198.51.100." + std::to_string(i)), 401);
    EXPECT_EQ(loginStatus(stranger, owner.email, fakeHash(), "198.51.100.50"), 429);
    // Even the right hash is refused now, so a throttled guesser cannot tell a hit from a miss.
    EXPECT_EQ(loginStatus(stranger, owner.email, owner.authHash, "198.51.100.51"), 429);
    // The owner, elsewhere, is let in.
    auto ownersMachine = clientFrom(service, "127.0.0.3");
    // Failures are counted for the account together with the source, so the stranger's count does
    // not reach this address.
    EXPECT_EQ(loginStatus(ownersMachine, owner.email, owner.authHash), 200);

    // Behind the trusted proxy (127.0.0.1) each forwarded client counts apart.
    const Account other = registerAccount(local);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loginStatus(local, other.email, fakeHash(), "203.0.113.7"), 401);
    EXPECT_EQ(loginStatus(local, other.email, other.authHash, "203.0.113.7"), 429);
    // Same TCP source, same account and right hash as the line before; only the last digit of the
    // forwarded address differs.
    EXPECT_EQ(loginStatus(local, other.email, other.authHash, "203.0.113.8"), 200);
}

TEST(AccountdLimits, ConcurrentGuessesAreCheckedAtMostUpToTheLimit)
{
    AccountdProcess service({"--max-failures-per-account", "10", "--max-failures-per-address", "100000"});
    auto local = service.client();
    const Account a = registerAccount(local);
    constexpr int kGuesses = 200;
    // `other` collects any other status, including the -1 of a failed transport, so that no answer
    // goes unnoticed.
    std::atomic<int> checked{0}, refused{0}, other{0};
    // The threads spin on this until all have been started, so that their guesses overlap as much
    // as possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kGuesses; ++i) {
        threads.emplace_back([&] {
            auto client = service.client();
            while (!go) std::this_thread::yield();
            const int status = loginStatus(client, a.email, fakeHash());
            (status == 401 ? checked : status == 429 ? refused : other)++;
        });
    }
    go = true;
    for (auto &t : threads) t.join();
    // A limiter that counted a failure only after checking the hash would let many threads in
    // while the count was still low, and more than 10 would get 401.
    EXPECT_LE(checked.load(), 10);
    // Guards against a service that passes the limit above by refusing everything.
    EXPECT_GE(checked.load(), 1);
    EXPECT_EQ(checked + refused, kGuesses) << other.load() << " other answers";
}

TEST(AccountdLimits, SinceReadersSeeEveryAcknowledgedPush)
{
    // Enough threads for the 16 writers and 4 readers to be served at the same time.
    AccountdProcess service({"--threads", "32"});
    auto local = service.client();
    const Account a = registerAccount(local);
    constexpr int kWriters = 16, kPushesEach = 10, kReaders = 4;
    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::atomic<int> writersLeft{kWriters};
    // Sized before the threads start. Each reader writes only to its own set, so these need no
    // mutex, unlike `acknowledged`.
    std::vector<std::set<std::string>> seen(kReaders);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            auto client = service.client();
            for (int i = 0; i < kPushesEach; ++i) {
                const std::string uuid = "w" + std::to_string(w) + "-" + std::to_string(i);
                const Reply r = postJson(client, "/api/sync/servers",
                                         {{"servers", json::array({{{"uuid", uuid}, {"name", uuid}}})},
                                          {"device_id", "writer-" + std::to_string(w)}},
                                         a.accessToken);
                // A push counts only when the answer names its uuid as updated, because that is
                // the promise the readers are checked against.
                if (r.status == 200 && r.body["data"]["updated"] == json::array({uuid})) {
                    std::lock_guard lock(mutex);
                    acknowledged.insert(uuid);
                }
            }
            // Comes after the writer's last push, so zero means that every acknowledgement has
            // been given.
            --writersLeft;
        });
    }
    for (int reader = 0; reader < kReaders; ++reader) {
        threads.emplace_back([&, reader] {
            auto client = service.client();
            std::string since;
            // The first fetch has no `since` and gets everything. Each later one asks from the
            // timestamp of the previous answer, so a write that became visible late with an
            // earlier time would be skipped for good.
            const auto fetch = [&] {
                const std::string path = "/api/sync/servers" + (since.empty() ? "" : "?since=" + since);
                const Reply r = getJson(client, path, a.accessToken);
                ASSERT_EQ(r.status, 200) << r.raw;
                for (const auto &d : r.body["data"]) seen[reader].insert(d["uuid"].get<std::string>());
                since = r.body["timestamp"];
            };
            for (int rounds = 0; writersLeft > 0 && rounds < 100000; ++rounds) fetch();
            // One more round after the writers are done picks up pushes acknowledged since the
            // last fetch of the loop.
            fetch();
        });
    }
    for (auto &t : threads) t.join();
    // All 160 pushes must have been acknowledged; otherwise the comparison below would pass with
    // little to compare.
    EXPECT_EQ(acknowledged.size(), std::size_t(kWriters * kPushesEach));
    for (int reader = 0; reader < kReaders; ++reader) {
        std::vector<std::string> missed;
        for (const auto &uuid : acknowledged)
            if (!seen[reader].count(uuid)) missed.push_back(uuid);
        EXPECT_TRUE(missed.empty()) << "reader " << reader << " missed " << missed.size();
    }
}
