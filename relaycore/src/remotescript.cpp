#include "remotescript.h"

#include "engineerror.h"
#include "shellquote.h"

namespace relaycore {

std::string scriptInput(const std::string &script, const std::vector<std::string> &args)
{
    if (script.find_first_not_of(" \t\r\n") == std::string::npos)
        throw EngineError(code::InvalidArgument, "No script was given");
    std::string input = "set --";
    for (const auto &a : args) input += ' ' + shellQuote(a);
    // The function is parsed completely before its first command runs; the
    // call's stdin keeps tools away from the rest of the channel.
    input += "\nrc_script() {\n";
    input += script;
    if (script.back() != '\n') input += '\n';
    input += "}\nrc_script \"$@\" </dev/null; exit\n";
    return input;
}

CommandOutput runScript(SshConnection &connection, const std::string &script, const std::vector<std::string> &args)
{
    const std::string input = scriptInput(script, args);
    return runCommand(connection, kScriptCommand, &input);
}

} // namespace relaycore
