#include "ftpsession.h"

#include "enginelog.h"
#include "errormap.h"
#include "ftptls.h"
#include "sessionpool.h"
#include "settings.h"
#include "sshconnection.h"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace relaycore {

namespace {
bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

std::string percentEncode(const std::string &segment)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : segment) {
        if (isUnreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The folder curl reports in its PWD reply: "257 "/home/x" is ..." with "" for a quote.
std::string parsePwdReply(const std::string &line)
{
    auto start = line.find('"');
    if (start == std::string::npos) return {};
    std::string out;
    for (size_t i = start + 1; i < line.size(); ++i) {
        if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                out += '"';
                ++i;
                continue;
            }
            return out;
        }
        out += line[i];
    }
    return {};
}
size_t discardBody(char *, size_t size, size_t count, void *) { return size * count; }
} // namespace

FtpSession::FtpSession(const ConnectionParams &params)
    : m_params(params), m_endpoint(params.endpoint()), m_user(params.user)
{
    m_hostForUrl = params.host.find(':') != std::string::npos ? "[" + params.host + "]" : params.host;
    m_tls.host = params.host;
    m_tls.port = params.port;
    m_tls.endpoint = m_endpoint;
}

FtpSession::~FtpSession()
{
    // Easy handle first, then the multi handle, which closes the cached connection.
    if (m_curl) curl_easy_cleanup(m_curl);
    if (m_multi) curl_multi_cleanup(m_multi);
}

std::unique_ptr<FtpSession> FtpSession::open(const ConnectionParams &params)
{
    ensureLibrariesInitialised();
    SecretMask mask({&params.password});
    try {
        return connect(params);
    } catch (const EngineError &e) {
        logFailure("No FTP session with " + params.endpoint(), e);
        throw;
    }
}

std::unique_ptr<FtpSession> FtpSession::connect(const ConnectionParams &params)
{
    std::unique_ptr<FtpSession> session(new FtpSession(params));
    session->m_curl = curl_easy_init();
    session->m_multi = curl_multi_init();
    if (!session->m_curl || !session->m_multi) throw EngineError(code::IoError, "Could not create an FTP session");
    // Log in and learn the login folder and the listing command in one go.
    CURLcode rc = session->perform(session->url("/", true), [](CURL *c) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        static curl_slist *commands = curl_slist_append(curl_slist_append(nullptr, "PWD"), "FEAT");
        curl_easy_setopt(c, CURLOPT_QUOTE, commands);
    });
    if (rc != CURLE_OK && rc != CURLE_QUOTE_ERROR)
        throw session->failure(rc, "Could not log in to " + session->m_endpoint);
    curl_off_t connected = 0, resolved = 0;
    if (curl_easy_getinfo(session->m_curl, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK &&
        curl_easy_getinfo(session->m_curl, CURLINFO_NAMELOOKUP_TIME_T, &resolved) == CURLE_OK && connected > resolved)
        session->m_roundTrip = std::chrono::microseconds(connected - resolved);
    for (const auto &line : session->m_replies) {
        if (line.rfind("257", 0) == 0) {
            std::string dir = parsePwdReply(line);
            if (!dir.empty() && dir[0] == '/') session->m_loginDirectory = dir;
        }
        std::string upper;
        for (char c : line) upper += char(std::toupper(static_cast<unsigned char>(c)));
        if (upper.find(" MLST") == 0 || upper.find(" MLSD") == 0 || upper.find("211-MLST") == 0) session->m_mlsd = true;
    }
    return session;
}

std::string FtpSession::absolute(const std::string &path) const
{
    if (!path.empty() && path[0] == '/') return path;
    if (path.empty() || path == ".") return m_loginDirectory;
    std::string base = m_loginDirectory;
    if (base.empty() || base.back() != '/') base += '/';
    return base + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

std::string FtpSession::url(const std::string &absolutePath, bool directory) const
{
    // Every segment percent-encoded; the leading "/" as %2F so curl treats
    // the path as absolute rather than relative to the login folder.
    std::string out = "ftp://" + m_hostForUrl + ":" + std::to_string(m_params.port) + "/%2F";
    std::string path = absolutePath;
    size_t i = 0;
    while (i < path.size() && path[i] == '/') ++i;
    std::string segment;
    bool first = true;
    for (; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!segment.empty()) {
                if (!first) out += '/';
                out += percentEncode(segment);
                first = false;
                segment.clear();
            }
        } else {
            segment += path[i];
        }
    }
    if (directory && !first) out += '/';
    return out;
}

bool FtpSession::alive() const
{
    if (m_sockets.empty()) return false;
    for (curl_socket_t fd : m_sockets)
        if (peekIdleSocket(fd) != IdleSocket::Quiet) return false;
    return true;
}

curl_socket_t FtpSession::onOpenSocket(void *self, curlsocktype, curl_sockaddr *address)
{
    auto *session = static_cast<FtpSession *>(self);
    curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD) session->m_sockets.push_back(fd);
    return fd;
}

int FtpSession::onCloseSocket(void *self, curl_socket_t fd)
{
    auto *session = static_cast<FtpSession *>(self);
    auto &list = session->m_sockets;
    list.erase(std::remove(list.begin(), list.end(), fd), list.end());
    return ::close(fd);
}

int FtpSession::onProgress(void *self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow)
{
    auto *session = static_cast<FtpSession *>(self);
    if (dlNow != session->m_down || ulNow != session->m_up) {
        session->m_down = dlNow;
        session->m_up = ulNow;
        session->m_lastActivity = std::chrono::steady_clock::now();
    }
    return 0;
}

size_t FtpSession::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *session = static_cast<FtpSession *>(self);
    session->m_lastActivity = std::chrono::steady_clock::now();
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (session->m_replies.size() >= 200) session->m_replies.erase(session->m_replies.begin());
    session->m_replies.push_back(std::move(line));
    return size * count;
}

void FtpSession::applyCommon()
{
    CURL *c = m_curl;
    const long timeout = long(connectionTimeoutSeconds());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERNAME, m_params.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_params.password.c_str());
    // Connecting and each wait for a reply are bounded by curl; a stalled
    // data connection by drive(). Not curl's low-speed check: it averages
    // the speed over the last seconds, so a stall after a fast start only
    // counted after several seconds more than asked.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &FtpSession::onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &FtpSession::onOpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &FtpSession::onCloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &FtpSession::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    // Requests without a body still hand curl's made-up headers to the
    // write callback; drop them unless the request sets its own.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &discardBody);
    if (m_params.protocol == Protocol::Ftps) {
        // Explicit TLS on the control and data connections, or nothing.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &installCertificateCheck);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &m_tls);
        // TLS 1.2 at most: under 1.3 servers send session tickets after the
        // handshake; an upload never reads them, so closing its data
        // connection resets it and the server loses the upload's tail
        // (vsftpd answers 426). 1.2 sends tickets inside the handshake.
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    }
}

CURLcode FtpSession::perform(const std::string &url, const std::function<void(CURL *)> &setup)
{
    curl_easy_reset(m_curl);
    m_replies.clear();
    m_errorBuffer[0] = '\0';
    m_tls.failure.reset();
    applyCommon();
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    if (setup) setup(m_curl);
    return drive();
}

namespace {
// Bytes waiting on a socket (raw TLS records included); -1 when unknown.
int pendingBytes(curl_socket_t fd)
{
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}
} // namespace

// curl_easy_perform's loop, except for what it waits on. libcurl (7.88)
// starts the TLS handshake of an FTPS data connection as soon as it is
// connected, but the server only answers it after the transfer command.
// Meanwhile curl sends TYPE, REST or APPE on the control connection and
// waits only on the data connection, so the reply wakes nobody: the request
// went on when a timer ran out (its 200 ms connect timer, or after 1 s).
// Passive-mode replies read right after the request can leave it waiting on
// no socket at all. So the control connection is watched too whenever
// nothing unread is waiting on it; data that curl leaves unread (a transfer's
// final reply while its data still flows) is not watched again until more
// arrives, so it cannot spin the loop.
CURLcode FtpSession::drive()
{
    using Clock = std::chrono::steady_clock;
    m_lastActivity = Clock::now();
    m_waited = {};
    m_down = m_up = 0;
    const auto limit = std::chrono::seconds(connectionTimeoutSeconds());
    if (curl_multi_add_handle(m_multi, m_curl) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    int idleWaitMs = 0;
    curl_socket_t leftUnreadOn = CURL_SOCKET_BAD;
    int leftUnread = 0;
    for (;;) {
        int running = 0;
        CURLMcode mc = curl_multi_perform(m_multi, &running);
        if (mc != CURLM_OK) {
            result = mc == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
            break;
        }
        if (!running) {
            int left = 0;
            result = CURLE_GOT_NOTHING;
            while (CURLMsg *msg = curl_multi_info_read(m_multi, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_curl) result = msg->data.result;
            break;
        }
        const auto quiet = Clock::now() - m_lastActivity;
        if (quiet >= limit) {
            // Removing the unfinished transfer below closes its connections
            // without waiting for the server.
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        const long untilStalledMs =
            long(std::chrono::duration_cast<std::chrono::milliseconds>(limit - quiet).count()) + 1;
        long timeoutMs = -1;
        curl_multi_timeout(m_multi, &timeoutMs);
        fd_set readFds, writeFds, errorFds;
        FD_ZERO(&readFds);
        FD_ZERO(&writeFds);
        FD_ZERO(&errorFds);
        int maxFd = -1;
        curl_multi_fdset(m_multi, &readFds, &writeFds, &errorFds, &maxFd);

        // The oldest socket curl holds is the control connection.
        curl_waitfd control{CURL_SOCKET_BAD, CURL_WAIT_POLLIN, 0};
        if (!m_sockets.empty() && !(maxFd >= int(m_sockets.front()) && FD_ISSET(m_sockets.front(), &readFds))) {
            const curl_socket_t fd = m_sockets.front();
            const int pending = pendingBytes(fd);
            if (pending == 0) {
                control.fd = fd;
                leftUnread = 0;
            } else if (pending > 0 && (fd != leftUnreadOn || pending != leftUnread)) {
                // New data, perhaps after curl last looked: let it look again.
                leftUnreadOn = fd;
                leftUnread = pending;
                continue;
            }
        }

        int waitMs;
        if (maxFd < 0) {
            // Nothing to wait on for curl: after a passive-mode reply it has
            // moved to the data connection without starting it. Run it again
            // at once; should it still want nothing, check back soon, backing
            // off in case it really is idle.
            if (idleWaitMs == 0) {
                idleWaitMs = 1;
                continue;
            }
            waitMs = timeoutMs < 0 ? idleWaitMs : int(std::min<long>(timeoutMs, idleWaitMs));
            idleWaitMs = std::min(idleWaitMs * 2, 128);
        } else {
            waitMs = timeoutMs < 0 ? 1000 : int(std::min(timeoutMs, 1000L));
            idleWaitMs = 0;
        }
        waitMs = int(std::min<long>(waitMs, untilStalledMs));
        if (waitMs <= 0) continue;
        int events = 0;
        if (curl_multi_poll(m_multi, control.fd == CURL_SOCKET_BAD ? nullptr : &control,
                            control.fd == CURL_SOCKET_BAD ? 0 : 1, waitMs, &events) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (events == 0) ++m_timerWakeups;
    }
    curl_multi_remove_handle(m_multi, m_curl);
    if (result == CURLE_OPERATION_TIMEDOUT) m_waited = Clock::now() - m_lastActivity;
    // Over FTPS a refused transfer command also breaks the data connection's
    // TLS handshake; curl then sends PASV and takes the refusal for its
    // reply, so PASV's own reply is still unread: the connection is out of step.
    if (result == CURLE_FTP_WEIRD_PASV_REPLY) dropConnection();
    return result;
}

void FtpSession::dropConnection()
{
    // The multi handle owns the connection cache: a new one starts empty.
    curl_multi_cleanup(m_multi);
    m_multi = curl_multi_init();
    m_sockets.clear();
}

namespace {
// The code of a server reply line ("451 ..." or "451-..."), else 0.
int replyCode(const std::string &line)
{
    if (line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
        !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2])) ||
        (line[3] != ' ' && line[3] != '-'))
        return 0;
    return std::stoi(line.substr(0, 3));
}
} // namespace

bool FtpSession::transferRefused() const
{
    bool passive = false;
    int last = 0;
    for (const auto &line : m_replies) {
        int code = replyCode(line);
        if (code == 227 || code == 229) {
            passive = true;
            last = 0;
        } else if (passive && code >= 100 && code < 200) {
            return false; // the transfer had begun
        } else if (passive && code) {
            last = code;
        }
    }
    return passive && last >= 400;
}

long FtpSession::responseCode() const
{
    long code = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

EngineError FtpSession::failure(CURLcode rc, const std::string &context) const
{
    if (m_tls.failure) return *m_tls.failure;
    std::string detail = m_errorBuffer[0] ? std::string(m_errorBuffer) : std::string(curl_easy_strerror(rc));
    std::string server = lastReply();
    auto withServer = [&](const std::string &text) {
        return server.empty() ? text : text + " (server said: " + server + ")";
    };
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return EngineError(code::ConnectionFailed, context + ": could not connect to " + m_endpoint + ": " + detail);
    case CURLE_OPERATION_TIMEDOUT:
        return EngineError(code::Timeout, context + ": " + m_endpoint + " did not answer for " + secondsText(m_waited));
    case CURLE_LOGIN_DENIED:
        return EngineError(code::AuthFailed,
                           withServer("Authentication failed for user " + m_user + " on " + m_endpoint));
    case CURLE_USE_SSL_FAILED:
        return EngineError(code::ConnectionFailed,
                           context + ": " + m_endpoint + " does not offer explicit TLS (AUTH TLS)");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return EngineError(code::ConnectionFailed,
                           context + ": the TLS handshake with " + m_endpoint + " failed: " + detail);
    case CURLE_REMOTE_FILE_NOT_FOUND: return EngineError(code::NotFound, withServer(context + ": not found"), {}, true);
    case CURLE_FTP_WEIRD_PASV_REPLY:
        // Over FTPS curl reports a refused transfer command as a bad
        // passive-mode reply (see drive()); over FTP it says UPLOAD_FAILED.
        if (!transferRefused()) return EngineError(code::ProtocolError, withServer(context + ": " + detail));
        [[fallthrough]];
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
        // Refined by the caller, which knows what was asked.
        return EngineError(code::PermissionDenied, withServer(context + ": the server refused"), {}, true);
    case CURLE_WRITE_ERROR: return EngineError(code::IoError, context + ": cannot write the local file", {}, true);
    case CURLE_READ_ERROR: return EngineError(code::IoError, context + ": cannot read the local file", {}, true);
    case CURLE_PARTIAL_FILE:
        return EngineError(code::IoError, context + ": the transfer ended early (" + detail + ")", {}, true);
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
        return EngineError(code::ConnectionFailed,
                           context + ": the connection to " + m_endpoint + " failed: " + detail);
    default: return EngineError(code::ProtocolError, withServer(context + ": " + detail));
    }
}

} // namespace relaycore
