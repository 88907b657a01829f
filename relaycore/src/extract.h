// Unpacking archives on an SSH server with the tools it has.
#pragma once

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

} // namespace relaycore
