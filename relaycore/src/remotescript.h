// Commands built from data (paths, names, modes) reach the server only this
// way: the exec request is a fixed text every login shell reads the same, and
// the POSIX script with its values travels on the channel's standard input.
// The login shell (sh, bash, fish, tcsh, ...) never parses a value.
#pragma once

#include "sshexec.h"

#include <string>
#include <vector>

namespace relaycore {

// The exec request: no value ever appears in it.
inline constexpr const char *kScriptCommand = "sh -s";

// The text sent on standard input for `sh -s`: the values as positional
// parameters ($1, $2, ...; each POSIX single-quoted), then the script as the
// body of a function that sh reads in full before it runs it, with stdin from
// /dev/null so no tool can read what follows. Throws INVALID_ARGUMENT for an
// empty script.
std::string scriptInput(const std::string &script, const std::vector<std::string> &args);

// Runs the script with the values as "$1", "$2", ... on an exec channel.
CommandOutput runScript(SshConnection &connection, const std::string &script, const std::vector<std::string> &args);

} // namespace relaycore
