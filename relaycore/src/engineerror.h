// Errors inside the engine: one exception type carrying a stable code, a
// message for the user and optional JSON details. Everything foreign (libssh,
// SFTP status, curl, errno) is translated into it where it is met.
#pragma once

#include <stdexcept>
#include <string>

namespace relaycore {

// Stable codes, the same texts as RC_ERR_* in relaycore.h.
namespace code {
inline constexpr const char *InvalidArgument = "INVALID_ARGUMENT";
inline constexpr const char *ConnectionFailed = "CONNECTION_FAILED";
inline constexpr const char *Timeout = "TIMEOUT";
inline constexpr const char *AuthFailed = "AUTH_FAILED";
inline constexpr const char *NotFound = "NOT_FOUND";
inline constexpr const char *PermissionDenied = "PERMISSION_DENIED";
inline constexpr const char *AlreadyExists = "ALREADY_EXISTS";
inline constexpr const char *NotEmpty = "NOT_EMPTY";
inline constexpr const char *NotSupported = "NOT_SUPPORTED";
inline constexpr const char *IoError = "IO_ERROR";
inline constexpr const char *ProtocolError = "PROTOCOL_ERROR";
inline constexpr const char *HostKeyUnknown = "HOST_KEY_UNKNOWN";
inline constexpr const char *HostKeyMismatch = "HOST_KEY_MISMATCH";
inline constexpr const char *CertUntrusted = "CERT_UNTRUSTED";
inline constexpr const char *CertMismatch = "CERT_MISMATCH";
} // namespace code

class EngineError : public std::runtime_error
{
public:
    // sessionUsable: the server answered cleanly (e.g. "no such file"), so the
    // pooled session that met the error may serve later calls.
    EngineError(std::string code, std::string message, std::string details = {}, bool sessionUsable = false)
        : std::runtime_error(message), m_code(std::move(code)), m_details(std::move(details)),
          m_sessionUsable(sessionUsable)
    {}

    const std::string &code() const { return m_code; }
    std::string message() const { return what(); }
    const std::string &details() const { return m_details; }
    bool sessionUsable() const { return m_sessionUsable; }
    bool isTrustFailure() const;

private:
    std::string m_code;
    std::string m_details;
    bool m_sessionUsable;
};

} // namespace relaycore
