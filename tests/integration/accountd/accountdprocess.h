#pragma once
// A varnex-accountd child process on a free loopback port, with its own
// database, outbox and log in a temporary folder.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

struct ExitResult
{
    int code = -1;
    std::string output; // standard error and output
};

class AccountdProcess
{
public:
    explicit AccountdProcess(std::vector<std::string> extraArgs = {}, bool tls = false);
    ~AccountdProcess();
    AccountdProcess(const AccountdProcess &) = delete;
    AccountdProcess &operator=(const AccountdProcess &) = delete;

    // SIGTERM and wait; gives the exit code.
    int stop();

    int port() const { return _port; }
    const std::filesystem::path &folder() const { return _folder; }
    std::filesystem::path database() const { return _folder / "accountd.sqlite"; }
    std::filesystem::path outbox() const { return _folder / "outbox"; }
    std::filesystem::path certificate() const { return _folder / "cert.pem"; }
    std::string log() const;

    httplib::Client client() const;

    // Runs the binary to completion with these arguments (for --help and
    // configuration errors).
    static ExitResult runToExit(const std::vector<std::string> &args);
    static std::filesystem::path makeTempFolder(const std::string &prefix);

private:
    std::filesystem::path _folder;
    pid_t _pid = -1;
    int _port = 0;
};

// Reply status and body as JSON (null when the body is not JSON).
struct Reply
{
    int status = 0;
    nlohmann::json body;
    std::string raw;
};

Reply postJson(httplib::Client &client, const std::string &path, const nlohmann::json &body,
               const std::string &accessToken = {});
Reply getJson(httplib::Client &client, const std::string &path, const std::string &accessToken = {});

// Writes a fresh self-signed certificate for 127.0.0.1 and its key.
void writeSelfSignedCertificate(const std::filesystem::path &cert, const std::filesystem::path &key);

// Every byte of the files in `folder` whose name starts with `prefix`.
std::string readAllFiles(const std::filesystem::path &folder, const std::string &prefix);
