/*
 * Builds EngineError values from failures reported by libssh, SFTP servers and the local system.
 * Each function returns the error instead of throwing it, so the caller decides when to raise it.
 * Besides the code, the mapping settles whether the session may be used again.
 */
#include "errormap.h"

#include "sftpwire.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace relaycore {

// Takes a null session as well; the message then ends after the endpoint.
EngineError sshError(ssh_session session, const std::string &endpoint, const std::string &context)
{
    std::string text = session ? ssh_get_error(session) : "";
    std::string message = context + " (" + endpoint + ")";
    if (!text.empty()) message += ": " + text;
    // The first letter is left out so that "Timeout" and "timeout", or "Timed out" and "timed
    // out", both match.
    bool timeout = text.find("imeout") != std::string::npos || text.find("imed out") != std::string::npos;
    return EngineError(timeout ? code::Timeout : code::ConnectionFailed, message);
}

EngineError sftpStatusError(uint32_t status, const std::string &serverText, const std::string &context)
{
    std::string message = context;
    auto withText = [&](const char *fallback) {
        message += ": ";
        message += serverText.empty() ? fallback : serverText;
    };
    switch (status) {
    case sftp::FX_NO_SUCH_FILE:
        withText("No such file or directory");
        return EngineError(code::NotFound, message, {}, true);
    case sftp::FX_PERMISSION_DENIED:
        withText("Permission denied");
        return EngineError(code::PermissionDenied, message, {}, true);
    case sftp::FX_OP_UNSUPPORTED:
        withText("Operation not supported by the server");
        return EngineError(code::NotSupported, message, {}, true);
    // An end of file or a general failure is still a proper reply, so the session stays usable.
    // Lost connections and unknown statuses below leave that flag false.
    case sftp::FX_EOF: withText("Unexpected end of file"); return EngineError(code::IoError, message, {}, true);
    case sftp::FX_FAILURE:
        withText("The server reported a failure");
        return EngineError(code::IoError, message, {}, true);
    case sftp::FX_NO_CONNECTION:
    case sftp::FX_CONNECTION_LOST: withText("Connection lost"); return EngineError(code::ConnectionFailed, message);
    default: withText("Unexpected server answer"); return EngineError(code::ProtocolError, message);
    }
}

std::string secondsText(std::chrono::steady_clock::duration waited)
{
    // Rounds to the nearest second: 1.4 s reads "1 second", 2.5 s reads "3 seconds" and 0.4 s
    // reads "0 seconds".
    const long seconds = std::lround(std::chrono::duration<double>(waited).count());
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

EngineError localError(int err, const std::string &context)
{
    std::string message = context + ": " + std::strerror(err);
    // Every case marks the session usable, since a local file failure says nothing against the
    // remote connection.
    switch (err) {
    case ENOENT:
    case ENOTDIR: return EngineError(code::NotFound, message, {}, true);
    case EACCES:
    case EPERM:
    case EROFS: return EngineError(code::PermissionDenied, message, {}, true);
    case EISDIR: return EngineError(code::InvalidArgument, message, {}, true);
    default: return EngineError(code::IoError, message, {}, true);
    }
}

} // namespace relaycore
