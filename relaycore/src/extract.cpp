/*
 * Unpacks an archive on the server by running a shell script there over SSH. planExtraction()
 * picks a command by the file name's ending and returns the script, its parameters and the tools
 * it needs, without contacting the server. extractArchive() runs that plan and sorts the result: a
 * missing tool or unknown type is thrown, while a tool that ran and failed is reported in the
 * outcome.
 */
#include "extract.h"

#include "engineerror.h"
#include "pathcheck.h"
#include "remotescript.h"
#include "shellquote.h"
#include "sshpool.h"

#include <algorithm>
#include <cctype>

namespace relaycore {

namespace {
// True only if something precedes the suffix, so a file named just ".zip" does not count as an
// archive.
bool endsWith(const std::string &s, const std::string &suffix)
{
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A relative path starting with "-" would read as an option.
std::string safePath(const std::string &path) { return (!path.empty() && path[0] == '-') ? "./" + path : path; }

struct Format
{
    const char *suffix;
    std::vector<std::string> tools;
    // Command with {A} for the archive, {D} for the destination folder, {O}
    // for the output file of single-file formats (each becomes a quoted
    // parameter). tar goes into the folder rather than take -C, whose
    // argument GNU tar reads with backslash escapes.
    const char *command;
};

// The first matching suffix wins, so ".tar.gz" must stand before ".gz"; otherwise "a.tar.gz" would
// only be decompressed to "a.tar". New compound endings belong above their shorter forms.
const std::vector<Format> &formats()
{
    static const std::vector<Format> list = {
        {".tar.gz", {"tar", "gzip"}, "cd -P -- {D} && tar -xzf {A}"},
        {".tgz", {"tar", "gzip"}, "cd -P -- {D} && tar -xzf {A}"},
        {".tar.bz2", {"tar", "bzip2"}, "cd -P -- {D} && tar -xjf {A}"},
        {".tbz2", {"tar", "bzip2"}, "cd -P -- {D} && tar -xjf {A}"},
        {".tbz", {"tar", "bzip2"}, "cd -P -- {D} && tar -xjf {A}"},
        {".tar.xz", {"tar", "xz"}, "cd -P -- {D} && tar -xJf {A}"},
        {".txz", {"tar", "xz"}, "cd -P -- {D} && tar -xJf {A}"},
        {".tar.zst", {"tar", "zstd"}, "cd -P -- {D} && tar --zstd -xf {A}"},
        {".tar", {"tar"}, "cd -P -- {D} && tar -xf {A}"},
        {".zip", {"unzip"}, "unzip -o -q {A} -d {D}"},
        {".7z", {"7z"}, "7z x -y -o{D} -- {A}"},
        {".rar", {"unrar"}, "unrar x -o+ -- {A} {D}/"},
        {".gz", {"gzip"}, "gzip -dc -- {A} > {O}"},
        {".bz2", {"bzip2"}, "bzip2 -dc -- {A} > {O}"},
        {".xz", {"xz"}, "xz -dc -- {A} > {O}"},
    };
    return list;
}

void replaceAll(std::string &s, const std::string &from, const std::string &to)
{
    // The search resumes behind the inserted text, so a replacement is not scanned again.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}
} // namespace

std::optional<ExtractPlan> planExtraction(const std::string &archivePath, const std::string &destination)
{
    std::string name = remoteBaseName(archivePath);
    // Lower-cased for matching only; the output name is cut from the original spelling, so
    // "Logs.GZ" matches ".gz" and gives "Logs".
    std::string lowerName = name;
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const Format *format = nullptr;
    for (const auto &f : formats()) {
        if (endsWith(lowerName, f.suffix)) {
            format = &f;
            break;
        }
    }
    if (!format) return std::nullopt;
    // Without a destination the archive is unpacked beside itself.
    std::string dest = destination.empty() ? remoteParent(archivePath) : destination;
    // Worked out for every format, though only commands with {O} use it, as "$3".
    std::string output = joinRemotePath(dest, name.substr(0, name.size() - std::string(format->suffix).size()));

    ExtractPlan plan;
    plan.tools = format->tools;
    // Values only as positional parameters: the script text itself is fixed.
    plan.args = {safePath(archivePath), safePath(dest), safePath(output)};
    // {A} becomes "$a", not "$1", because the tar commands change folder first and a relative "$1"
    // would then point elsewhere. The double quotes keep a path with spaces one argument, also in
    // 7z's -o"$2".
    std::string command = format->command;
    replaceAll(command, "{A}", "\"$a\"");
    replaceAll(command, "{D}", "\"$2\"");
    replaceAll(command, "{O}", "\"$3\"");
    // The tool checks come first, so a missing tool ends the script before the destination folder
    // is made.
    std::string script;
    for (const auto &tool : plan.tools)
        script += "command -v " + tool + " >/dev/null 2>&1 || { echo " + shellQuote(tool + " " + kToolMissing) +
                  " >&2; exit 127; }\n";
    // The archive by its absolute name: tar is run from the destination, and
    // reads "host:file" as a remote archive unless a slash comes first.
    script += "unset CDPATH\na=$1\ncase $a in /*) ;; *) a=$PWD/$a ;; esac\n";
    // The folder must exist before the command enters it or writes there; if mkdir fails, && skips
    // the command and its status becomes the script's.
    script += "mkdir -p -- \"$2\" && " + command + "\n";
    plan.script = script;
    return plan;
}

// A null or unknown protocol gives false rather than an error.
bool extractSupported(const char *protocol)
{
    auto p = parseProtocol(protocol);
    return p && *p == Protocol::Sftp;
}

ExtractOutcome extractArchive(const ConnectionParams &params, const char *archivePath, const std::string &destination)
{
    if (!params.isSsh()) throw EngineError(code::NotSupported, "Archives can only be extracted on SFTP servers");
    checkRemotePath(archivePath, "archive path");
    const std::string archive = archivePath;
    auto plan = planExtraction(archive, destination);
    if (!plan) throw EngineError(code::InvalidArgument, "Unknown archive type: " + remoteBaseName(archive));
    auto output = withSsh(params, [&](SshConnection &c) { return runScript(c, plan->script, plan->args); });
    // A shell also exits with 127 for other commands it cannot find, so the script's own text must
    // be present too. Only the first line of the error output goes into the message.
    if (output.exitCode == 127 && output.err.find(kToolMissing) != std::string::npos)
        throw EngineError(code::NotFound, output.err.substr(0, output.err.find('\n')));

    ExtractOutcome outcome;
    outcome.output = output.out + output.err;
    const std::string name = remoteBaseName(archive);
    if (output.exitCode == 0) {
        outcome.success = true;
        outcome.message = "Extracted " + name + " into " + (destination.empty() ? remoteParent(archive) : destination);
        return outcome;
    }
    // The tool's last line of complaint says most.
    std::string err = output.err;
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
    // Trailing line breaks were removed above, or this would come out empty. With a single line
    // rfind() finds nothing and the text is taken from 0; "a\nb" gives "b".
    const auto lastLine = err.substr(err.rfind('\n') == std::string::npos ? 0 : err.rfind('\n') + 1);
    outcome.message = "Extraction of " + name + " failed (exit status " + std::to_string(output.exitCode) + ")" +
                      (lastLine.empty() ? "" : ": " + lastLine);
    return outcome;
}

} // namespace relaycore
