// One FTP or explicit-FTPS login held by a curl easy handle and its own multi
// handle, whose connection cache keeps the control connection open between
// operations. Certificates are checked inside the TLS handshake, before USER
// and PASS are sent.
#pragma once

#include "connectionparams.h"
#include "engineerror.h"

#include <curl/curl.h>
#include <openssl/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace relaycore {

// What the certificate check decided, read after a failed handshake.
struct TlsCheck
{
    std::string host;
    uint16_t port = 0;
    std::string endpoint;
    std::optional<EngineError> failure;
    // The system's authorities, read once per session: reading them again for
    // every data connection's handshake costs about 20 ms per file.
    std::shared_ptr<X509_STORE> roots;
};

class FtpSession
{
public:
    // Logs in (and for FTPS checks the certificate); throws EngineError.
    static std::unique_ptr<FtpSession> open(const ConnectionParams &params);
    ~FtpSession();
    FtpSession(const FtpSession &) = delete;
    FtpSession &operator=(const FtpSession &) = delete;

    // Cheap check before reuse, without waiting: the control connection is
    // still open and the server has not said anything unasked (such as
    // "421 Timeout" before closing).
    bool alive() const;

    // A request: the handle is reset to the session's options, then `setup`
    // adds its own. Returns curl's code; the server's replies are in
    // replyLines().
    CURLcode perform(const std::string &url, const std::function<void(CURL *)> &setup);
    // URL of a remote path; `directory` adds the trailing "/" curl needs for listings.
    std::string url(const std::string &absolutePath, bool directory) const;
    // The translated error for a failed request (trust failures included).
    EngineError failure(CURLcode rc, const std::string &context) const;

    long responseCode() const;
    CURL *handle() const { return m_curl; }
    const std::vector<std::string> &replyLines() const { return m_replies; }
    std::string lastReply() const { return m_replies.empty() ? std::string() : m_replies.back(); }

    const std::string &loginDirectory() const { return m_loginDirectory; }
    bool supportsMlsd() const { return m_mlsd; }
    const std::string &endpoint() const { return m_endpoint; }
    const std::string &user() const { return m_user; }
    // The server refused the transfer command itself (STOR, APPE, RETR ...):
    // an error reply after the passive-mode reply, before any data moved.
    bool transferRefused() const;
    // Waits in drive() that ended with no socket ready (a timer ran out);
    // a request woken by the server's own answers adds none.
    uint64_t timerWakeups() const { return m_timerWakeups; }
    // Absolute form of a caller's path (relative ones start at the login folder).
    std::string absolute(const std::string &path) const;
    // The round trip to the server: the TCP handshake of the login's control
    // connection (name look-up excluded); zero when unknown.
    std::chrono::microseconds roundTrip() const { return m_roundTrip; }
    // Closes the control connection; the next request logs in again.
    void dropConnection();

private:
    explicit FtpSession(const ConnectionParams &params);
    static std::unique_ptr<FtpSession> connect(const ConnectionParams &params);
    void applyCommon();
    static size_t onHeader(char *data, size_t size, size_t count, void *self);

    CURLcode drive();
    static int onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    static curl_socket_t onOpenSocket(void *self, curlsocktype purpose, curl_sockaddr *address);
    static int onCloseSocket(void *self, curl_socket_t fd);

    CURL *m_curl = nullptr;
    // Owns the connection cache (control connection and login) between requests.
    CURLM *m_multi = nullptr;
    ConnectionParams m_params;
    std::string m_endpoint;
    std::string m_user;
    std::string m_hostForUrl;
    TlsCheck m_tls;
    std::vector<std::string> m_replies;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    std::string m_loginDirectory = "/";
    bool m_mlsd = false;
    // Sockets curl holds open: between requests, the control connection.
    std::vector<curl_socket_t> m_sockets;
    // The time-out counts from the last sign of the server (a reply line, a
    // byte moved on the data connection), the same for every phase.
    std::chrono::steady_clock::time_point m_lastActivity;
    std::chrono::steady_clock::duration m_waited{};
    curl_off_t m_down = 0;
    curl_off_t m_up = 0;
    uint64_t m_timerWakeups = 0;
    std::chrono::microseconds m_roundTrip{0};
};

} // namespace relaycore
