// Commands built from data against a real sshd whose user's login shell is
// dash, bash, fish or tcsh: the values (paths, names) arrive intact, the
// intended tool does its job, and nothing in a value ever runs.
#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace enginetest;
using namespace varnex::testpeers;
namespace fs = std::filesystem;

namespace {

// Runs scripts and archive extractions as users whose login shells differ, passing values that
// would create a file called pwned if a shell ever interpreted them. One SSH server serves the
// whole suite, with an account for each installed shell. Each test gets its own work folder in the
// account's home, and teardown searches that home for the marker before clearing up. The tests
// also compare output and extracted files, since a value can be damaged without being run.
const char *const kShells[] = {"/bin/dash", "/bin/bash", "/usr/bin/fish", "/bin/tcsh"};

// Each ran an injected `touch pwned` under fish or tcsh when values were
// quoted into the exec text; the rest are the classics.
const std::vector<std::string> kHostile = {
    "trail\\",
    "it's",
    "a\\'b",
    "a\\'; touch pwned; echo \\'",
    "x'; touch pwned; '",
    "x\ntouch pwned\n",
    "$(touch pwned)",
    "`touch pwned`",
    "; touch pwned;",
    "!touch pwned",
    "-n",
    "* ? [a] ~ {a,b} $HOME %s \\n\\0 a:b",
};

// Compares whole file names, so a folder called "; touch pwned;" is not taken for the marker.
// Subfolders are searched because an injected command could run in any of them.
bool anyFileNamed(const fs::path &root, const std::string &name)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        if (it->path().filename() == name) return true;
    }
    return false;
}

class LoginShells : public ::testing::TestWithParam<const char *>
{
protected:
    static void SetUpTestSuite()
    {
        SshOptions options;
        // The server takes its users when it starts, so the accounts are gathered first. Shells
        // that are not installed are left out, and their tests skip themselves.
        for (const char *shell : kShells)
            if (::access(shell, X_OK) == 0) options.extraUsers.push_back(shellAccount(shell).user);
        server = std::make_unique<SshServer>(options);
        trust(*server);
    }
    static void TearDownTestSuite()
    {
        // The engine lets go of its sessions before the server they lead to is stopped.
        rc_shutdown();
        server.reset();
    }

    void SetUp() override
    {
        if (::access(GetParam(), X_OK) != 0)
            GTEST_SKIP() << GetParam() << " is not installed (scripts/packages.txt lists it)";
        account = &shellAccount(GetParam());
        conn = sshConn(*server);
        conn.user = account->user;
        struct passwd *pw = ::getpwnam(account->user.c_str());
        ASSERT_NE(pw, nullptr);
        // The test process creates the files, so it needs these ids to hand them over to the login
        // user.
        uid = pw->pw_uid;
        gid = pw->pw_gid;
        // The process id and a counter keep the folders of different runs and tests apart, for
        // example t-123-4.
        work = account->home + "/t-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fs::remove_all(work);
        makeDir(work);
        // A marker from an earlier run would hide a failure.
        fs::remove(account->home + "/pwned");
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp; work is then empty and account still null.
        if (!work.empty()) {
            EXPECT_FALSE(anyFileNamed(account->home, "pwned")) << "a value ran as a command";
            fs::remove_all(work);
        }
    }

    void own(const std::string &path) { ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path; }
    // Parents that had to be created keep the test's own user as owner; the last folder alone is
    // handed over.
    void makeDir(const std::string &path)
    {
        fs::create_directories(path);
        own(path);
    }
    void put(const std::string &path, const std::string &content)
    {
        writeFile(path, content);
        own(path);
    }

    struct Result
    {
        Outcome outcome;
        int exitCode = -1;
        std::string out, err;
    };
    Result script(const std::string &text, const std::vector<std::string> &args)
    {
        // Holds pointers into args, which therefore has to stay unchanged until the call returns.
        std::vector<const char *> argv;
        for (const auto &a : args) argv.push_back(a.c_str());
        rc_connection c = conn.c();
        rc_command_result *r = nullptr;
        Result result;
        result.outcome = take(rc_execute_ssh_script(&c, text.c_str(), argv.data(), argv.size(), &r));
        if (r) {
            result.exitCode = r->exit_code;
            // Copied by length, since the output may contain NUL bytes. Without a result the exit
            // code stays -1.
            result.out.assign(r->stdout_data, r->stdout_len);
            result.err.assign(r->stderr_data, r->stderr_len);
            rc_command_result_free(r);
        }
        return result;
    }
    // A null destination asks for extraction beside the archive. The success flag is false when no
    // result came back, and a reported failure adds the tool's own output to the test log.
    Outcome extract(const std::string &archive, const char *destination, bool *success)
    {
        rc_connection c = conn.c();
        rc_extract_result *x = nullptr;
        Outcome o = take(rc_extract_archive(&c, archive.c_str(), destination, &x));
        *success = x && x->success;
        if (x && !x->success) ADD_FAILURE() << x->message << "\n" << x->output;
        rc_extract_result_free(x);
        return o;
    }

    static std::unique_ptr<SshServer> server;
    static inline int counter = 0;
    const TestAccount *account = nullptr;
    Conn conn;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string work;
};
std::unique_ptr<SshServer> LoginShells::server;

TEST_P(LoginShells, ScriptValuesArriveByteForByte)
{
    std::vector<std::string> args = kHostile;
    std::string everyByte;
    // Starts at 1 because a C string cannot carry a NUL. That also leaves NUL free to separate the
    // values in the output.
    for (int c = 1; c < 256; ++c) everyByte += char(c);
    args.push_back(everyByte);
    // An empty value shows up as a lone NUL, so losing it would change the output.
    args.push_back("");
    Result r = script("printf '%s\\0' \"$@\"\nexit 7", args);
    ASSERT_TRUE(r.outcome.ok) << r.outcome.message;
    std::string expected;
    for (const auto &a : args) expected += a + '\0';
    // printf repeats its format for each argument, so the output is every value followed by one
    // NUL. The exit code 7 shows that the script ran to its last line.
    EXPECT_EQ(r.out, expected) << r.err;
    EXPECT_EQ(r.exitCode, 7);

    // A tool reading stdin gets nothing: the rest of the script is safe.
    r = script("cat\nread line || echo nothing-to-read\npwd", {});
    // cat ends at once and read fails. Had cat swallowed the lines after it, neither the echo nor
    // the folder from pwd would appear.
    EXPECT_EQ(r.out, "nothing-to-read\n" + account->home + "\n") << r.err;
    EXPECT_EQ(r.exitCode, 0);
}

TEST_P(LoginShells, ExtractionPutsTheFilesWhereAskedWhateverTheNames)
{
    // One small archive holding inner/hello.txt, and one gzip'ed file.
    const std::string local = localDir() + "/archive-source";
    fs::create_directories(local + "/inner");
    writeFile(local + "/inner/hello.txt", "hello");
    ASSERT_EQ(std::system(("tar -czf '" + local + ".tar.gz' -C '" + local + "' inner && gzip -kc '" + local +
                           "/inner/hello.txt' > '" + local + ".gz'")
                              .c_str()),
              0);
    const std::string tarball = readFile(local + ".tar.gz");
    const std::string gzipped = readFile(local + ".gz");

    for (const auto &name : kHostile) {
        SCOPED_TRACE(name);
        // None of the values contains a slash, so each works as a single name. It is used for the
        // folder, the archive and the destination: "-n" gives "-n/-n.tar.gz" and "out -n".
        const std::string folder = work + "/" + name;
        makeDir(folder);
        put(folder + "/" + name + ".tar.gz", tarball);
        const std::string dest = work + "/out " + name;
        bool success = false;
        Outcome o = extract(folder + "/" + name + ".tar.gz", dest.c_str(), &success);
        ASSERT_TRUE(o.ok) << o.code << " " << o.message;
        EXPECT_TRUE(success);
        EXPECT_EQ(readFile(dest + "/inner/hello.txt"), "hello");

        // A single gzip'ed file, beside the archive.
        put(folder + "/" + name + ".txt.gz", gzipped);
        o = extract(folder + "/" + name + ".txt.gz", nullptr, &success);
        ASSERT_TRUE(o.ok) << o.message;
        EXPECT_TRUE(success);
        // The result is named after the archive without its .gz ending: "-n.txt.gz" becomes
        // "-n.txt".
        EXPECT_EQ(readFile(folder + "/" + name + ".txt"), "hello");
    }

    // Relative paths (from the login folder) starting with "-" are names,
    // not options.
    const std::string rel = "-w" + work.substr(work.rfind('/') + 2);
    // With work ending in "/t-123-4", the substring starts after the "t" and rel is "-w-123-4". It
    // sits directly in the home folder, where relative paths begin.
    const std::string dashed = account->home + "/" + rel;
    makeDir(dashed);
    put(dashed + "/-v.tar.gz", tarball);
    bool success = false;
    Outcome o = extract(rel + "/-v.tar.gz", (rel + "/-o").c_str(), &success);
    EXPECT_TRUE(o.ok) << o.message;
    EXPECT_TRUE(success);
    EXPECT_EQ(readFile(dashed + "/-o/inner/hello.txt"), "hello");
    // This folder lies outside work, so TearDown would not remove it.
    fs::remove_all(dashed);
}

INSTANTIATE_TEST_SUITE_P(Shells, LoginShells, ::testing::ValuesIn(kShells),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // The file name alone, such as "bash", because slashes are not
                             // allowed in test names.
                             return std::string(fs::path(info.param).filename());
                         });

} // namespace
