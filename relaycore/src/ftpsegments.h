// Large FTP downloads split into byte ranges moved at once, each over its own
// logged-in session and data connection (REST + RETR, the transfer aborted
// once the range is in), written in place. One data connection moves at most
// its TCP window per round trip; on long links several fill the line.
#pragma once

#include "connectionparams.h"

#include <cstdint>
#include <optional>
#include <string>

namespace relaycore {

class FtpSession;
class ProgressReporter;

namespace ftp {

// Moves bytes [start, size) of `source` (absolute) into fd over `s` and extra
// sessions for `params` when segmentsFor() splits it. The last range goes
// over `s` to the end of the file, so `s` ends clean; the others end with an
// aborted transfer and their sessions are closed, never pooled. Returns the
// bytes at the destination, or nullopt when it was not split (too small, no
// extra session could log in, or the server refused REST): the caller then
// moves it over `s` alone from `start`. A range whose connection broke is
// moved again once on a new session; a stall is not. On failure the local
// file is cut to its unbroken start and the error thrown.
std::optional<uint64_t> downloadSegments(const ConnectionParams &params, FtpSession &s, const std::string &source,
                                         int fd, const std::string &localPath, uint64_t start, uint64_t size,
                                         ProgressReporter &progress);

} // namespace ftp
} // namespace relaycore
