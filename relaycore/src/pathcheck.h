// Validation of what callers and servers hand us: host names, remote paths,
// FTP command arguments and listing entry names.
#pragma once

#include <string>
#include <string_view>

namespace relaycore {

// Throws INVALID_ARGUMENT for an empty host or one with spaces, slashes or control characters.
void checkHost(const std::string &host);
// Throws INVALID_ARGUMENT when text contains CR, LF or NUL (FTP commands are lines).
void checkFtpText(std::string_view text, const char *what);
// Throws INVALID_ARGUMENT for an empty remote path.
void checkRemotePath(const char *path, const char *what);
// A name a server listed is safe to use as one path component.
bool isSafeEntryName(std::string_view name);
// A name from a server that may become one local path component: not empty,
// ".", "..", nor holding "/", "\\" or a control character other than a line
// feed (a legal Linux name, which SFTP carries; tabs, carriage returns and
// escapes are refused since they garble terminals and line-based tools).
bool isSafeLocalName(std::string_view name);
// dir + "/" + name, without doubling a trailing "/".
std::string joinRemotePath(std::string_view dir, std::string_view name);
// Parent folder of a remote path ("/" for top-level entries, "." for a bare name).
std::string remoteParent(std::string_view path);
// Last component of a remote path, ignoring trailing slashes.
std::string remoteBaseName(std::string_view path);

} // namespace relaycore
