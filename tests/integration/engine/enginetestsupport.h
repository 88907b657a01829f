// Helpers for calling the engine through its C interface in tests: owned
// results, connection parameters for the test peers, file checksums.
#pragma once

#include "peers.h"
#include "relaycore.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace enginetest {

// An rc_error copied into a value (or success).
struct Outcome
{
    bool ok = true;
    std::string code;
    std::string message;
    std::string details;
};
Outcome take(rc_error *error);

// Connection parameters kept alive for the call.
struct Conn
{
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    std::string protocol = "sftp";
    std::string user;
    std::string password;
    std::optional<std::string> keyPath;
    std::optional<std::string> keyPassphrase;
    bool useAgent = false;
    // The bastion to go through; its protocol is not used.
    std::shared_ptr<Conn> jump;

    // Valid while this Conn lives and until the next call.
    rc_connection c() const;

private:
    mutable rc_jump_host m_jump{};
};

Conn sshConn(const varnex::testpeers::SshServer &server);
Conn ftpConn(const varnex::testpeers::FtpServer &server);

// sshConn(target) going through bastion (same test account on both).
Conn jumpConn(const varnex::testpeers::SshServer &target, const varnex::testpeers::SshServer &bastion);

// Puts the server's identity into the engine's trusted set.
void trust(const varnex::testpeers::SshServer &server);
void trust(const varnex::testpeers::FtpServer &server);

struct Entry
{
    std::string name;
    std::string path;
    bool isDirectory = false;
    uint64_t size = 0;
    std::optional<int64_t> modified;
    std::optional<uint32_t> permissions;
};
Outcome list(const Conn &conn, const std::string &path, std::vector<Entry> &entries);
const Entry *find(const std::vector<Entry> &entries, const std::string &name);

struct TestResult
{
    bool success = false;
    std::string message;
    std::optional<uint64_t> latencyMs;
    std::string trustCode;
    std::string details;
};
TestResult testConnection(const Conn &conn);

// Deterministic pseudo-random bytes.
std::string randomBytes(size_t size, uint32_t seed);
std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &content);
std::string sha256(const std::string &data);
// A local temporary folder for this test process, removed at exit.
std::string localDir();

struct Line
{
    rc_log_level level;
    std::string text;
};

// Collects every line the engine logs (rc_set_log_callback(&Collector::callback,
// &collector)); what a host's logger would do.
struct Collector
{
    std::mutex mutex;
    std::vector<Line> lines;

    static void callback(rc_log_level level, const char *message, void *user);
    std::vector<Line> snapshot();
    // Lines that contain every one of the needles.
    std::vector<Line> with(std::initializer_list<std::string> needles);
    std::string all();
};

// Number of lines of text that contain needle.
size_t countLines(const std::string &text, const std::string &needle);

// A member of flat JSON details, read the simple way (values have no
// escapes here); "" when absent.
std::string member(const std::string &json, const std::string &key);

// Authentication attempts in an sshd log (LogLevel VERBOSE): any credential
// that reached the server shows up here.
size_t authAttempts(const std::string &sshdLog);

} // namespace enginetest
