// Running one command on an exec channel and collecting its output.
#pragma once

#include <string>

namespace relaycore {

class SshConnection;

struct CommandOutput
{
    int exitCode = -1; // -1: killed by a signal or no status sent
    std::string out;
    std::string err;
};

// stdout and stderr are read together so a command that fills one while we
// wait on the other cannot stall. Waits as long as the command runs.
CommandOutput runCommand(SshConnection &connection, const std::string &command);

} // namespace relaycore
