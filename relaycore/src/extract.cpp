#include "extract.h"

#include "pathcheck.h"
#include "shellquote.h"

#include <algorithm>
#include <cctype>

namespace relaycore {

namespace {
bool endsWith(const std::string &s, const std::string &suffix)
{
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A relative path starting with "-" would read as an option.
std::string safePath(const std::string &path)
{
    return (!path.empty() && path[0] == '-') ? "./" + path : path;
}

struct Format
{
    const char *suffix;
    std::vector<std::string> tools;
    // Command with {A} for the archive, {D} for the destination folder, {O}
    // for the output file of single-file formats.
    const char *command;
};

const std::vector<Format> &formats()
{
    static const std::vector<Format> list = {
        {".tar.gz", {"tar", "gzip"}, "tar -xzf {A} -C {D}"},
        {".tgz", {"tar", "gzip"}, "tar -xzf {A} -C {D}"},
        {".tar.bz2", {"tar", "bzip2"}, "tar -xjf {A} -C {D}"},
        {".tbz2", {"tar", "bzip2"}, "tar -xjf {A} -C {D}"},
        {".tbz", {"tar", "bzip2"}, "tar -xjf {A} -C {D}"},
        {".tar.xz", {"tar", "xz"}, "tar -xJf {A} -C {D}"},
        {".txz", {"tar", "xz"}, "tar -xJf {A} -C {D}"},
        {".tar.zst", {"tar", "zstd"}, "tar --zstd -xf {A} -C {D}"},
        {".tar", {"tar"}, "tar -xf {A} -C {D}"},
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
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}
} // namespace

std::optional<ExtractPlan> planExtraction(const std::string &archivePath, const std::string &destination)
{
    std::string name = remoteBaseName(archivePath);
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
    if (!format)
        return std::nullopt;
    std::string dest = destination.empty() ? remoteParent(archivePath) : destination;
    std::string output = joinRemotePath(dest, name.substr(0, name.size() - std::string(format->suffix).size()));

    ExtractPlan plan;
    plan.tools = format->tools;
    std::string command = format->command;
    replaceAll(command, "{A}", shellQuote(safePath(archivePath)));
    replaceAll(command, "{D}", shellQuote(safePath(dest)));
    replaceAll(command, "{O}", shellQuote(safePath(output)));
    std::string script;
    for (const auto &tool : plan.tools)
        script += "command -v " + tool + " >/dev/null 2>&1 || { echo " + shellQuote(tool + " " + kToolMissing)
            + " >&2; exit 127; }; ";
    script += "mkdir -p -- " + shellQuote(safePath(dest)) + " && " + command;
    // Through sh so a login shell of another family reads it the same way.
    plan.script = "sh -c " + shellQuote(script);
    return plan;
}

} // namespace relaycore
