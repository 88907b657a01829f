// The update feed's releases: version order, what the operator may publish,
// how a caller's query is read, which release answers it, and the release
// command against a real SQLite file.
#include "fakeclock.h"
#include "releases/release.h"
#include "releases/releasecommand.h"
#include "storage/sqlitestorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

using namespace accountd;
namespace fs = std::filesystem;

namespace {

// Already lowercase and 64 digits long, so validation accepts it and leaves it unchanged.
const std::string kDigest(64, 'a');

// Builds a linux record that passes validation as it stands, so a test changes only the field it
// is about.
ReleaseRecord release(std::string version, std::string channel = "stable", bool mandatory = false, Micros date = 1)
{
    ReleaseRecord r;
    r.version = std::move(version);
    r.platform = "linux";
    r.channel = std::move(channel);
    // Reads r.version, because the parameter was moved from above and no longer holds the text.
    r.url = "https://downloads.example.com/Varnex-" + r.version + ".AppImage";
    r.sha256 = kDigest;
    r.mandatory = mandatory;
    r.releaseDate = date;
    return r;
}

// Returns the exception's text, or an empty string when work() returns normally, so the same
// helper serves accepted and refused input. Something thrown that is not a std::exception passes
// through and fails the test.
std::string errorOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(Releases, VersionsCompareByTheirFirstThreeNumbers)
{
    struct Case
    {
        const char *a;
        const char *b;
        // Compared for equality, so the result must be exactly -1, 0 or 1 and not just have the
        // right sign. 1.2.10 beats 1.2.9 because 10 > 9 as numbers, though it sorts lower as text.
        // A missing or non-numeric part counts as 0: "1.3" equals "1.3.0" and "1.x.2" equals
        // "1.0.2".
        int expected;
    } cases[] = {
        {"1.2.10", "1.2.9", 1},   {"1.2.9", "1.2.10", -1}, {"1.2.10", "1.2.10", 0}, {"v1.3.0-beta", "1.3.0", 0},
        {"1.3", "1.3.0", 0},      {"2", "1.99.99", 1},     {"1.2.3.4", "1.2.3", 0}, {"", "0.0.0", 0},
        {"1.x.2", "1.0.2", 0},    {"10.0.0", "9.9.9", 1},
    };
    for (const auto &c : cases) EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Releases, OnlyWellFormedReleasesArePublished)
{
    EXPECT_EQ(errorOf([] { validatedRelease(release("1.4.0")); }), "");
    ReleaseRecord upper = release("1.4.0");
    upper.sha256 = std::string(64, 'A');
    // The lowercase digest is in the returned record; the argument is left as it was.
    EXPECT_EQ(validatedRelease(upper).sha256, std::string(64, 'a'));

    struct Case
    {
        // Breaks a single field of an otherwise valid record, so the message must come from that
        // field's check.
        std::function<void(ReleaseRecord &)> change;
        const char *expected;
    } cases[] = {
        {[](ReleaseRecord &r) { r.version = "latest"; }, "version must look like"},
        {[](ReleaseRecord &r) { r.platform = "amiga"; }, "platform must be one of linux, windows, macos"},
        {[](ReleaseRecord &r) { r.channel = "nightly"; }, "channel must be one of stable, beta, dev"},
        {[](ReleaseRecord &r) { r.url = "http://downloads.example.com/x.AppImage"; }, "url must be an https://"},
        {[](ReleaseRecord &r) { r.url = "ftp://example.com/x"; }, "url must be an https://"},
        {[](ReleaseRecord &r) { r.url = "https://example.com/a\r\nb"; }, "url must be an https://"},
        {[](ReleaseRecord &r) { r.sha256 = ""; }, "sha256 must be 64 hexadecimal digits"},
        {[](ReleaseRecord &r) { r.sha256 = std::string(63, 'a'); }, "sha256 must be 64 hexadecimal digits"},
        {[](ReleaseRecord &r) { r.sha256 = std::string(64, 'g'); }, "sha256 must be 64 hexadecimal digits"},
        {[](ReleaseRecord &r) { r.size = 0; }, "size must be a positive number"},
    };
    for (const auto &c : cases) {
        // A fresh record per case, so a field broken by one case does not carry over into the
        // next.
        ReleaseRecord r = release("1.4.0");
        c.change(r);
        // An accepted record gives an empty message, in which find() returns npos, so wrongly
        // accepting one fails here as well.
        EXPECT_NE(errorOf([&] { validatedRelease(r); }).find(c.expected), std::string::npos) << c.expected;
    }
    // Plain http only to this machine (the tests' own file server).
    for (const char *url : {"http://127.0.0.1:8080/x.AppImage", "http://localhost/x.deb", "http://[::1]:9/x"}) {
        ReleaseRecord r = release("1.4.0");
        r.url = url;
        EXPECT_EQ(errorOf([&] { validatedRelease(r); }), "") << url;
    }
}

TEST(Releases, FeedQueriesAreCheckedParameterByParameter)
{
    using Params = std::map<std::string, std::string>;
    const auto read = [](const Params &params) {
        // Hands the map over as a lookup function. An absent name gives nullopt, which keeps it
        // distinct from a parameter that is present but empty.
        return readFeedQuery([&params](const char *name) -> std::optional<std::string> {
            const auto it = params.find(name);
            return it == params.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    };
    const FeedQuery ok = read({{"platform", "linux"}, {"current", "1.2.0"}, {"build", "42"}});
    // No channel was given, so this is the default. The build number is checked to be digits but
    // stays text.
    EXPECT_EQ(ok.channel, "stable");
    EXPECT_EQ(ok.build, "42");
    struct Case
    {
        Params params;
        const char *expected;
    } cases[] = {
        {{{"current", "1.2.0"}}, "platform must be one of"},
        {{{"platform", "dos"}, {"current", "1.2.0"}}, "platform must be one of"},
        {{{"platform", "linux"}}, "current must be a version"},
        {{{"platform", "linux"}, {"current", "'; DROP TABLE releases"}}, "current must be a version"},
        {{{"platform", "linux"}, {"current", "1.0.0"}, {"channel", "nightly"}}, "channel must be one of"},
        {{{"platform", "linux"}, {"current", "1.0.0"}, {"build", "12a"}}, "build must be a whole number"},
    };
    for (const auto &c : cases)
        EXPECT_NE(errorOf([&] { read(c.params); }).find(c.expected), std::string::npos) << c.expected;
}

TEST(Releases, TheNewestReleaseAboveTheCallersVersionOfItsPlatformAndChannelsAnswers)
{
    // The highest version in the list, but for another platform. Without the platform filter it
    // would answer each of the linux queries below, including those that expect nothing.
    ReleaseRecord windows = release("9.0.0");
    windows.platform = "windows";
    const std::vector<ReleaseRecord> all = {
        release("1.1.0"),           release("1.2.0", "stable", true), release("1.3.0"),
        release("1.4.0-beta", "beta"), release("1.5.0", "dev"),       windows,
    };
    struct Case
    {
        const char *current;
        const char *channel;
        std::optional<std::string> expected;
        // The flag expected on the answer, which can differ from the stored one. 1.3.0 is stored
        // as optional, yet a caller at 1.0.0 gets it as mandatory because 1.2.0, which is
        // mandatory, lies in between. From 1.2.0 nothing mandatory is left above the caller, so
        // the flag stays false.
        bool mandatory;
    } cases[] = {
        {"1.0.0", "stable", "1.3.0", true},     // skips the mandatory 1.2.0: still mandatory
        {"1.2.0", "stable", "1.3.0", false},    // the mandatory one is installed already
        {"1.3.0", "stable", std::nullopt, false}, // equal is not above
        {"1.3.0", "beta", "1.4.0-beta", false}, // beta sees beta and stable
        {"1.0.0", "dev", "1.5.0", true},        // dev sees everything
        {"2.0.0", "dev", std::nullopt, false},
    };
    for (const auto &c : cases) {
        FeedQuery q;
        q.platform = "linux";
        q.current = c.current;
        q.channel = c.channel;
        const auto chosen = chooseRelease(all, q);
        // ASSERT rather than EXPECT: a mismatch has to stop the test here, before the code below
        // dereferences an empty optional.
        ASSERT_EQ(chosen.has_value(), c.expected.has_value()) << c.current << " " << c.channel;
        if (!chosen) continue;
        EXPECT_EQ(chosen->version, *c.expected) << c.current << " " << c.channel;
        EXPECT_EQ(chosen->mandatory, c.mandatory) << c.current << " " << c.channel;
    }
    // A later republication of the same version wins.
    FeedQuery q;
    q.platform = "linux";
    q.current = "1.0.0";
    // Same version and channel, dates 10 and 20, so only the release date can separate them.
    ReleaseRecord older = release("2.0.0", "stable", false, 10), newer = release("2.0.0", "stable", false, 20);
    newer.url = "https://downloads.example.com/fixed.AppImage";
    EXPECT_EQ(chooseRelease({older, newer}, q)->url, newer.url);
    // The same pair in the other order, so that a choice made by list position would fail one of
    // the two checks.
    EXPECT_EQ(chooseRelease({newer, older}, q)->url, newer.url);
}

TEST(Releases, TheReleaseCommandAddsListsAndRemovesInTheServicesDatabase)
{
    // The process id keeps test programs running at the same time apart. The folder is cleared but
    // not created, so the first add has to succeed without it.
    const fs::path folder = fs::temp_directory_path() / ("release-command-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const std::string db = (folder / "accountd.sqlite").string();
    FakeClock clock;
    // A closed environment: HOME leads nowhere and other variables read as unset, so settings of
    // the machine running the test cannot reach the command.
    const auto env = [](const char *name) -> const char * { return std::string(name) == "HOME" ? "/nonexistent" : nullptr; };
    const auto run = [&](std::vector<std::string> args, std::string *output = nullptr) {
        // args is a copy, so the caller's list is untouched; the option goes last because the
        // action word has to stay first.
        args.push_back("--database=" + db);
        std::ostringstream out, err;
        const int code = runReleaseCommand(args, env, clock, out, err);
        // Both streams are joined, so the checks below hold whichever of them the command writes
        // to.
        if (output) *output = out.str() + err.str();
        return code;
    };
    std::string output;
    EXPECT_EQ(run({"add", "--version", "1.4.0", "--platform", "linux", "--url", "https://example.com/v.AppImage",
                   "--sha256", std::string(64, 'B'), "--size", "1234", "--notes", "Faster listings", "--mandatory"},
                  &output),
              0)
        << output;
    EXPECT_NE(output.find("added release 1.4.0 for linux (stable)"), std::string::npos) << output;
    // The same version, platform and channel again. Exit code 1 stands for a well-formed command
    // that the stored data does not allow, while the malformed ones below give 2.
    EXPECT_EQ(run({"add", "--version", "1.4.0", "--platform", "linux", "--url", "https://example.com/v.AppImage",
                   "--sha256", kDigest},
                  &output),
              1);
    EXPECT_NE(output.find("already exists"), std::string::npos) << output;

    struct Case
    {
        std::vector<std::string> args;
        const char *expected;
    } bad[] = {
        {{"add", "--platform", "linux", "--url", "https://e.com/x", "--sha256", kDigest}, "needs --version"},
        {{"add", "--version", "1.5.0", "--platform", "linux", "--url", "https://e.com/x"}, "needs --sha256"},
        {{"add", "--version", "1.5.0", "--platform", "linux", "--url", "http://e.com/x", "--sha256", kDigest},
         "url must be an https://"},
        {{"add", "--version", "1.5.0", "--platform", "linux", "--url", "https://e.com/x", "--sha256", kDigest,
          "--size", "big"},
         "size must be a positive number"},
        {{"publish"}, "unknown release action"},
        {{"list", "--version", "1.0.0"}, "does not apply to release list"},
    };
    for (const auto &c : bad) {
        // run() replaces output on each call, so the text searched next belongs to this case
        // alone.
        EXPECT_EQ(run(c.args, &output), 2) << c.expected;
        EXPECT_NE(output.find(c.expected), std::string::npos) << output;
    }

    {
        // Opens the file the way the service does, to show that the command wrote something it can
        // read. The block closes this connection before the next command runs.
        SqliteStorage storage(db);
        const auto stored = storage.listReleases("linux");
        // One row only: neither the duplicate nor the refused 1.5.0 commands left anything behind.
        ASSERT_EQ(stored.size(), 1u);
        // Added with uppercase digits, so the command stores the validated record and not the raw
        // argument.
        EXPECT_EQ(stored[0].sha256, std::string(64, 'b'));
        EXPECT_EQ(stored[0].size, 1234);
        EXPECT_EQ(stored[0].notes, "Faster listings");
        EXPECT_TRUE(stored[0].mandatory);
        EXPECT_TRUE(storage.listReleases("windows").empty());
    }
    EXPECT_EQ(run({"list"}, &output), 0);
    EXPECT_NE(output.find("1.4.0\tlinux\tstable"), std::string::npos) << output;
    // No channel is named, so the stable release is the one removed, as the message of the second
    // attempt shows.
    EXPECT_EQ(run({"remove", "--version", "1.4.0", "--platform", "linux"}, &output), 0) << output;
    // The release is gone by now: removing nothing is reported as a failure, not passed over.
    EXPECT_EQ(run({"remove", "--version", "1.4.0", "--platform", "linux"}, &output), 1);
    EXPECT_NE(output.find("no release 1.4.0 for linux (stable)"), std::string::npos) << output;
    fs::remove_all(folder);
}
