// Parsers for FTP directory listings: MLSD (machine-readable facts) and the
// human-readable LIST formats of Unix-like and DOS/Windows servers. Entries
// whose name could act as more than one path component are dropped.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relaycore {

struct ListedEntry
{
    std::string name;
    bool isDirectory = false;
    bool isSymlink = false;
    uint64_t size = 0;
    std::optional<int64_t> modified;     // seconds since 1970 (UTC for MLSD; server time for LIST)
    std::optional<uint32_t> permissions; // mode bits including the file-type bits
};

// One MLSD line ("type=file;size=12;modify=20240101120000; name"); nullopt
// for lines that are no entry ("cdir", "pdir", malformed).
std::optional<ListedEntry> parseMlsdLine(std::string_view line);
// One LIST line in Unix or DOS form; `now` decides the year of recent Unix
// dates that omit it. nullopt for "total N" and lines it cannot read.
std::optional<ListedEntry> parseListLine(std::string_view line, std::time_t now);
// A whole listing body (CRLF or LF lines), unsafe names removed.
std::vector<ListedEntry> parseListing(std::string_view body, bool mlsd, std::time_t now);

// "drwxr-xr-x" → 040755; nullopt when it is not such a text.
std::optional<uint32_t> parseUnixMode(std::string_view text);

} // namespace relaycore
