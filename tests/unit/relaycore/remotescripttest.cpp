// Scripts with values reach the remote sh through the login shell as sshd
// runs them: `<login shell> -c "sh -s"` with the script on stdin. Run here
// through each login shell installed locally, with hostile values.
#include "remotescript.h"
#include "extract.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace relaycore;
namespace fs = std::filesystem;

namespace {

const char *const kShells[] = {"/bin/dash", "/bin/bash", "/usr/bin/fish", "/bin/tcsh"};

// Names that ran an injected `touch pwned` under fish or tcsh when values
// were quoted into the exec text, and the other classics.
const std::vector<std::string> &hostileNames()
{
    static const std::vector<std::string> names = {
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
        "* ? [a] ~ {a,b} $HOME %s \\n\\0",
    };
    return names;
}

struct ShellRun
{
    int status = -1;
    std::string out;
};

// What sshd does with an exec request: the login shell gets `-c command`.
ShellRun throughLoginShell(const std::string &shell, const std::string &cwd, const std::string &command,
                           const std::string &input)
{
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(in[1]);
        ::close(out[0]);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::setenv("HOME", cwd.c_str(), 1);
        ::execl(shell.c_str(), shell.c_str(), "-c", command.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    size_t done = 0;
    while (done < input.size()) {
        ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(in[1]);
    ShellRun r;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool anyFileNamed(const fs::path &root, const std::string &name)
{
    for (auto &e : fs::recursive_directory_iterator(root))
        if (e.path().filename() == name) return true;
    return false;
}

class RemoteScript : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        if (::access(GetParam(), X_OK) != 0)
            GTEST_SKIP() << GetParam() << " is not installed (scripts/packages.txt lists it)";
        char tmpl[] = "/tmp/relaycore-script.XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        if (!dir.empty()) fs::remove_all(dir);
    }
    ShellRun run(const std::string &script, const std::vector<std::string> &args)
    {
        return throughLoginShell(GetParam(), dir, kScriptCommand, scriptInput(script, args));
    }
    std::string dir;
};

TEST_P(RemoteScript, ValuesArriveByteForByteAndNothingInThemRuns)
{
    std::vector<std::string> args = hostileNames();
    std::string everyByte;
    for (int c = 1; c < 256; ++c) everyByte += char(c);
    args.push_back(everyByte);
    args.push_back("");
    ShellRun r = run("printf '%s\\0' \"$@\"\nexit 7", args);
    std::string expected;
    for (const auto &a : args) expected += a + '\0';
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 7);
    EXPECT_FALSE(anyFileNamed(dir, "pwned"));
}

TEST_P(RemoteScript, ToolsCannotReadTheRestOfTheScript)
{
    // Were stdin the channel, cat would swallow the lines after it.
    ShellRun r = run("cat\nread line || echo nothing-to-read\necho after", {"v"});
    EXPECT_EQ(r.out, "nothing-to-read\nafter\n");
    EXPECT_EQ(r.status, 0);
}

TEST_P(RemoteScript, ExtractionPutsTheFilesWhereAskedWhateverTheNames)
{
    if (::access("/bin/tar", X_OK) != 0 && ::access("/usr/bin/tar", X_OK) != 0) GTEST_SKIP() << "no tar";
    fs::path source = fs::path(dir) / "source";
    fs::create_directories(source / "inner");
    std::ofstream(source / "inner" / "hello.txt") << "hello";
    const std::string tarball = dir + "/source.tar.gz";
    ASSERT_EQ(std::system(("tar -czf '" + tarball + "' -C '" + source.string() + "' inner").c_str()), 0);
    std::ifstream in(tarball, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();

    for (const auto &name : hostileNames()) {
        SCOPED_TRACE(name);
        fs::path folder = fs::path(dir) / name;
        fs::create_directories(folder);
        std::ofstream(folder / (name + ".tar.gz"), std::ios::binary) << bytes.str();
        const std::string dest = dir + "/out " + name;
        auto plan = planExtraction((folder / (name + ".tar.gz")).string(), dest);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->script.find(name), std::string::npos) << "values stay out of the script text";
        ShellRun r = run(plan->script, plan->args);
        EXPECT_EQ(r.status, 0);
        std::ifstream got(fs::path(dest) / "inner" / "hello.txt");
        std::string text((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "hello");
    }
    EXPECT_FALSE(anyFileNamed(dir, "pwned"));
}

INSTANTIATE_TEST_SUITE_P(LoginShells, RemoteScript, ::testing::ValuesIn(kShells),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(fs::path(info.param).filename());
                         });

TEST(RemoteScriptText, IsRefusedWhenEmpty)
{
    EXPECT_ANY_THROW(scriptInput("", {}));
    EXPECT_ANY_THROW(scriptInput(" \n", {"a"}));
}

} // namespace
