/*
 * These helpers vet and take apart text from callers and servers before it becomes a host, an FTP
 * argument or a path. The check functions throw EngineError with InvalidArgument, while the two
 * name tests return false so a caller can skip an entry and go on. Path joining and splitting is
 * plain text work with "/" as separator: nothing here asks a server or resolves "..".
 */
#include "pathcheck.h"

#include "engineerror.h"

namespace relaycore {

void checkHost(const std::string &host)
{
    if (host.empty()) throw EngineError(code::InvalidArgument, "A server address is required");
    // Read as unsigned, so bytes from 0x80 up pass; as a signed char they would be negative and
    // fall under the 0x20 test.
    for (unsigned char c : host) {
        if (c <= 0x20 || c == 0x7f || c == '/' || c == '@' || c == '\\' || c == '?' || c == '#')
            throw EngineError(code::InvalidArgument, "The server address \"" + host + "\" is not valid");
    }
}

void checkFtpText(std::string_view text, const char *what)
{
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            throw EngineError(code::InvalidArgument,
                              std::string("The ") + what + " contains a line break, which FTP cannot carry");
    }
}

void checkRemotePath(const char *path, const char *what)
{
    if (!path || !*path) throw EngineError(code::InvalidArgument, std::string("The ") + what + " is empty");
}

bool isSafeEntryName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\0') return false;
    }
    return true;
}

bool isSafeLocalName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u == 0x7f || (u < 0x20 && c != '\n')) return false;
    }
    return true;
}

std::string joinRemotePath(std::string_view dir, std::string_view name)
{
    std::string out(dir);
    if (out.empty()) return std::string(name);
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string remoteParent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // After trimming, "/a/b/" gives "/a", "/a" gives "/" and "a" gives ".".
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string remoteBaseName(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto slash = path.rfind('/');
    // The root "/" keeps its one slash above, so its base name is empty.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace relaycore
