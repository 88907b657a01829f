// Unpacking archives on an SSH server with the tools it has.
#pragma once

#include "connectionparams.h"

#include <optional>
#include <string>
#include <vector>

namespace relaycore {

struct ExtractPlan
{
    std::vector<std::string> tools; // each must exist on the server
    std::string script;             // POSIX sh; reads the paths as "$1" "$2" "$3" only
    std::vector<std::string> args;  // archive, destination folder, output file
};

// nullopt when the name is no archive type we know. The script is run with
// runScript(): no path is ever part of a command line. destination empty:
// beside the archive.
std::optional<ExtractPlan> planExtraction(const std::string &archivePath, const std::string &destination);

// The marker a script prints when a tool is missing.
inline constexpr const char *kToolMissing = "not found on remote server";

// Archives are unpacked by the server's own tools: only where there is a
// shell, i.e. over SSH. protocol: as in rc_connection (nullptr: no).
bool extractSupported(const char *protocol);

struct ExtractOutcome
{
    bool success = false;
    std::string message; // for the user
    std::string output;  // what the tools printed, stdout then stderr
};

// Unpacks the archive on the server (destination empty: beside it). A tool
// that fails is an outcome, not an error. Throws NOT_SUPPORTED for other
// protocols, INVALID_ARGUMENT for an empty path or an unknown archive type,
// NOT_FOUND when the server lacks a tool.
ExtractOutcome extractArchive(const ConnectionParams &params, const char *archivePath, const std::string &destination);

} // namespace relaycore
