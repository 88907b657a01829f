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
// input: sent on the command's stdin, then end of file (nullptr: nothing sent).
CommandOutput runCommand(SshConnection &connection, const std::string &command, const std::string *input = nullptr);

} // namespace relaycore
