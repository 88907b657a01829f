#pragma once
// Releases of the client that the update feed offers: what the operator
// publishes (`varnex-accountd release add`), how a caller's query is read,
// and which release answers it.
//
// Versions compare as the client compares them: every character other than
// digits and "." is dropped, the text is split at ".", and the first three
// parts compare as whole numbers (missing or unreadable: 0). "v1.3.0-beta"
// is 1.3.0.
#include "timeutil.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace accountd {

// Bad input from the operator or a caller; the text says what is wrong.
class ReleaseError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

struct ReleaseRecord
{
    std::string version;
    std::string platform; // linux, windows, macos
    std::string channel;  // stable, beta, dev
    std::string url;      // https://, or http:// to a loopback host
    std::optional<std::int64_t> size;
    std::string sha256; // 64 lower-case hex digits
    std::optional<std::string> notes;
    std::optional<std::string> minOsVersion;
    bool mandatory = false;
    Micros releaseDate = 0;
};

using VersionKey = std::array<long long, 3>;

VersionKey versionKey(const std::string &text);
// Negative, zero or positive as a is older than, equal to or newer than b.
int compareVersions(const std::string &a, const std::string &b);

// A version text as people write them: an optional "v", one to three numbers
// separated by ".", and an optional suffix after "-" or "+" (letters, digits,
// ".", "-", "+"). At most 64 characters.
bool isVersionText(const std::string &text);

const std::vector<std::string> &knownPlatforms();
const std::vector<std::string> &knownChannels();

// Checks every field and normalises it (digest in lower case); throws
// ReleaseError naming the first bad field.
ReleaseRecord validatedRelease(ReleaseRecord release);

// What a caller of GET /api/updates/latest asked.
struct FeedQuery
{
    std::string platform;
    std::string current;
    std::string channel = "stable";
    std::optional<std::string> build;
};

// Reads the query parameters through `param` (nullopt: not given); throws
// ReleaseError with a message fit for a 400 answer.
template <typename Lookup> FeedQuery readFeedQuery(const Lookup &param);
FeedQuery checkedFeedQuery(std::optional<std::string> platform, std::optional<std::string> current,
                           std::optional<std::string> channel, std::optional<std::string> build);

// The channels a caller of `channel` is offered: stable sees stable releases,
// beta also sees stable ones, dev sees all.
bool channelIncludes(const std::string &callerChannel, const std::string &releaseChannel);

// The newest release of the caller's platform and channels whose version is
// above the caller's; none when there is no such release. Among equal
// versions the latest release date wins. The answer is mandatory when any
// skipped release above the caller's version was.
std::optional<ReleaseRecord> chooseRelease(const std::vector<ReleaseRecord> &releases, const FeedQuery &query);

template <typename Lookup> FeedQuery readFeedQuery(const Lookup &param)
{
    return checkedFeedQuery(param("platform"), param("current"), param("channel"), param("build"));
}

} // namespace accountd
