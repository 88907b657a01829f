// Translation of foreign failures (libssh, SFTP status, errno, curl) into the
// engine's stable codes, with the library's own text kept in the message.
#pragma once

#include "engineerror.h"

#include <libssh/libssh.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace relaycore {

// A libssh session failure: timeouts become TIMEOUT, the rest CONNECTION_FAILED.
EngineError sshError(ssh_session session, const std::string &endpoint, const std::string &context);
// An SFTP status reply. Statuses that leave the session usable are marked so.
EngineError sftpStatusError(uint32_t status, const std::string &serverText, const std::string &context);
// "3 seconds": a measured wait in whole seconds, for time-out messages that
// state how long the engine really waited.
std::string secondsText(std::chrono::steady_clock::duration waited);
// A local file failure (errno).
EngineError localError(int err, const std::string &context);

} // namespace relaycore
