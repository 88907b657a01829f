/*
 * Checks the text of releases and feed queries and picks the release that answers a query.
 * validatedRelease guards what is published and checkedFeedQuery what a caller asks; both throw
 * ReleaseError at the first bad field and share the lists of platforms and channels. chooseRelease
 * then filters by platform, channel and version and keeps the newest match. Versions are ordered
 * through versionKey, and channels by their position in knownChannels.
 */
#include "releases/release.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace accountd {

namespace {

bool isLoopbackHttpUrl(const std::string &url)
{
    // http://host[:port]/...; the host alone decides.
    static const std::regex pattern(R"(^http://(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.\-]+)(:[0-9]{1,5})?(/.*)?$)");
    std::smatch m;
    if (!std::regex_match(url, m, pattern)) return false;
    std::string host = m[1].str();
    // Strips the brackets of an IPv6 host, so "[::1]" can be compared as "::1".
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost" || host == "::1") return true;
    // The whole host must match, so a name that only begins like a loopback address, such as
    // 127.0.0.1.example.com, is refused.
    static const std::regex v4(R"(^127\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$)");
    return std::regex_match(host, v4);
}

bool hasControlCharacters(const std::string &text)
{
    // The byte is taken as unsigned: as a negative char, each byte of a UTF-8 letter would count
    // as below 0x20 and be refused.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool contains(const std::vector<std::string> &list, const std::string &value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string joined(const std::vector<std::string> &list)
{
    std::string out;
    for (const auto &item : list) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// The rank is the position in knownChannels: stable 0, beta 1, dev 2. An unknown channel gets 3,
// one past the last, so a release stored with one is not offered to callers of a known channel.
int channelRank(const std::string &channel)
{
    const auto &all = knownChannels();
    return static_cast<int>(std::find(all.begin(), all.end(), channel) - all.begin());
}

} // namespace

VersionKey versionKey(const std::string &text)
{
    std::string kept;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') kept += c;
    VersionKey key{0, 0, 0};
    std::size_t start = 0;
    // "1.10" gives {1, 10, 0}: the loop stops when no dot is left and the third part keeps its 0.
    // A fourth part is ignored. After a trailing dot start equals the length, where substr still
    // gives an empty piece instead of throwing.
    for (std::size_t part = 0; part < key.size() && start <= kept.size(); ++part) {
        const std::size_t dot = kept.find('.', start);
        // At most 15 digits are converted below, which fits a long long, so stoll cannot throw for
        // range.
        const std::string piece = kept.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Unreadable (empty or too long for a number) counts as 0.
        if (!piece.empty() && piece.size() <= 15) key[part] = std::stoll(piece);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return key;
}

int compareVersions(const std::string &a, const std::string &b)
{
    // Arrays compare part by part as numbers, so 1.10.0 is newer than 1.9.0.
    const VersionKey ka = versionKey(a), kb = versionKey(b);
    return ka < kb ? -1 : (kb < ka ? 1 : 0);
}

bool isVersionText(const std::string &text)
{
    static const std::regex pattern(R"(^[vV]?[0-9]{1,9}(\.[0-9]{1,9}){0,2}([-+][A-Za-z0-9.+\-]*)?$)");
    // The length is tested first, so the regex never runs on more than 64 characters.
    return text.size() <= 64 && std::regex_match(text, pattern);
}

const std::vector<std::string> &knownPlatforms()
{
    static const std::vector<std::string> platforms = {"linux", "windows", "macos"};
    return platforms;
}

// The order carries meaning: channelRank reads it as going from the narrowest audience to the
// widest. Inserting or moving an entry changes what channelIncludes offers.
const std::vector<std::string> &knownChannels()
{
    static const std::vector<std::string> channels = {"stable", "beta", "dev"};
    return channels;
}

// Works on its own copy and returns it normalised, so callers must store the result and not the
// record they passed in.
ReleaseRecord validatedRelease(ReleaseRecord r)
{
    if (!isVersionText(r.version)) throw ReleaseError("version must look like 1.4.0 (got '" + r.version + "')");
    if (!contains(knownPlatforms(), r.platform))
        throw ReleaseError("platform must be one of " + joined(knownPlatforms()) + " (got '" + r.platform + "')");
    if (!contains(knownChannels(), r.channel))
        throw ReleaseError("channel must be one of " + joined(knownChannels()) + " (got '" + r.channel + "')");
    // The client fetches packages only over HTTPS (loopback excepted for tests).
    const bool https = r.url.rfind("https://", 0) == 0 && r.url.size() > 8;
    if (r.url.size() > 2048 || hasControlCharacters(r.url) || r.url.find(' ') != std::string::npos ||
        (!https && !isLoopbackHttpUrl(r.url)))
        throw ReleaseError("url must be an https:// address (plain http only to a loopback host)");
    if (r.size && *r.size < 1) throw ReleaseError("size must be a positive number of bytes");
    // Lower-casing comes before the match because the pattern accepts only lower-case digits; a
    // digest typed in capitals is therefore accepted.
    std::transform(r.sha256.begin(), r.sha256.end(), r.sha256.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::regex hex(R"(^[0-9a-f]{64}$)");
    // The client installs nothing without a digest that matches.
    if (!std::regex_match(r.sha256, hex)) throw ReleaseError("sha256 must be 64 hexadecimal digits");
    if (r.minOsVersion && (r.minOsVersion->size() > 64 || hasControlCharacters(*r.minOsVersion)))
        throw ReleaseError("min-os-version must be a short text");
    // Only the length in bytes is limited, so notes may contain line breaks.
    if (r.notes && r.notes->size() > 64 * 1024) throw ReleaseError("notes must be at most 64 KiB");
    return r;
}

FeedQuery checkedFeedQuery(std::optional<std::string> platform, std::optional<std::string> current,
                           std::optional<std::string> channel, std::optional<std::string> build)
{
    FeedQuery q;
    if (!platform || !contains(knownPlatforms(), *platform))
        throw ReleaseError("platform must be one of " + joined(knownPlatforms()));
    q.platform = *platform;
    if (!current || !isVersionText(*current)) throw ReleaseError("current must be a version such as 1.4.0");
    q.current = *current;
    // An absent channel keeps the default "stable", while one given as empty text is refused.
    if (channel) {
        if (!contains(knownChannels(), *channel))
            throw ReleaseError("channel must be one of " + joined(knownChannels()));
        q.channel = *channel;
    }
    // The build is checked and kept as text, but chooseRelease does not look at it.
    if (build) {
        static const std::regex digits(R"(^[0-9]{1,18}$)");
        if (!std::regex_match(*build, digits)) throw ReleaseError("build must be a whole number");
        q.build = *build;
    }
    return q;
}

bool channelIncludes(const std::string &callerChannel, const std::string &releaseChannel)
{
    // A beta caller (1) gets stable (0) and beta (1), but not dev (2).
    return channelRank(releaseChannel) <= channelRank(callerChannel);
}

std::optional<ReleaseRecord> chooseRelease(const std::vector<ReleaseRecord> &releases, const FeedQuery &query)
{
    std::optional<ReleaseRecord> best;
    bool mandatory = false;
    for (const auto &r : releases) {
        if (r.platform != query.platform || !channelIncludes(query.channel, r.channel)) continue;
        if (compareVersions(r.version, query.current) <= 0) continue;
        // Collected over each eligible release before the newest is chosen. For a caller at 1.0.0,
        // a mandatory 1.1.0 followed by an optional 1.2.0 gives 1.2.0 marked mandatory, whatever
        // the order of the list.
        mandatory = mandatory || r.mandatory;
        if (!best) {
            best = r;
            continue;
        }
        const int order = compareVersions(r.version, best->version);
        // Different texts can tie, as "1.3.0" and "v1.3.0-beta" do; the later date then wins, and
        // on equal dates the one found first stays.
        if (order > 0 || (order == 0 && r.releaseDate > best->releaseDate)) best = r;
    }
    // best is a copy, so raising its flag leaves the caller's list unchanged.
    if (best) best->mandatory = mandatory;
    return best;
}

} // namespace accountd
