// A TCP relay on 127.0.0.1 between the engine and a real test server, for
// tests that freeze or cut a connection at a chosen point. In FTP mode it
// reads the control connection: it counts the client's commands and rewrites
// passive-mode replies (227 and 229) so that data connections pass through
// the relay too. FTPS control traffic cannot be read; use it there only for
// stalls of the control connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

class StallRelay
{
public:
    enum class Stream { Control, Data };
    enum class Direction { ToServer, ToClient };

    StallRelay(uint16_t targetPort, bool ftp);
    ~StallRelay();
    StallRelay(const StallRelay &) = delete;
    StallRelay &operator=(const StallRelay &) = delete;

    uint16_t port() const { return m_port; }

    // One shot: once `bytes` more have passed in `direction` on connections
    // of `stream`, the connection that would pass the next byte stops
    // forwarding both ways; its sockets stay open, like a frozen server.
    void freezeAfter(Stream stream, Direction direction, uint64_t bytes);
    // One shot: as freezeAfter, but that connection is closed on both sides
    // instead, like a link that drops.
    void cutAfter(Stream stream, Direction direction, uint64_t bytes);
    // One shot (FTP mode): the control connection freezes when a reply
    // beginning with `code` arrives after `skip` such replies passed; that
    // reply is not forwarded.
    void freezeOnReply(const std::string &code, int skip = 0);
    // One shot (FTP mode): forwards the client's next command line beginning
    // with `verb`, then closes that control connection on both sides.
    void closeAfterCommand(const std::string &verb);
    // FTP mode, until dropAll: the client's command lines beginning with
    // `verb` never reach the server; the relay answers them with `reply`.
    void refuseCommand(const std::string &verb, const std::string &reply);
    // One shot: forwards the client's next chunk on a control connection,
    // then closes that connection on both sides.
    void closeAfterNextClientChunk();

    // Client command lines beginning with `verb` seen so far (FTP mode).
    size_t commandCount(const std::string &verb) const;
    size_t connectionsAccepted(Stream stream) const;
    // Whether an armed freeze or close has happened, and when.
    bool fired() const;
    std::chrono::steady_clock::time_point firedAt() const;
    // Closes every connection (frozen ones too) and drops armed rules. A
    // farewell is first sent to the client on each control connection, as
    // an FTP server does on its idle time-out ("421 Timeout.").
    void dropAll(const std::string &farewell = {});

private:
    struct Side;
    struct Pair;
    struct Listener;
    void loop();
    void accept(Listener &listener);
    void pump(Pair &pair, Direction direction);
    void flush(Pair &pair, Direction direction);
    std::string rewritePassive(const std::string &line);
    void close(Pair &pair);

    uint16_t m_targetPort;
    bool m_ftp;
    uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};
    bool m_stop = false;

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    struct FreezeRule
    {
        bool armed = false;
        Stream stream = Stream::Control;
        Direction direction = Direction::ToServer;
        uint64_t remaining = 0;
        bool cut = false;
    } m_freeze;
    std::string m_closeVerb;
    std::map<std::string, std::string> m_refusals;
    std::string m_freezeReply;
    int m_freezeReplySkip = 0;
    bool m_closeNextChunk = false;
    bool m_fired = false;
    std::chrono::steady_clock::time_point m_firedAt;
    void fire();
    std::map<std::string, size_t> m_commands;
    size_t m_accepted[2] = {0, 0};
    std::thread m_thread;
};

} // namespace enginetest
