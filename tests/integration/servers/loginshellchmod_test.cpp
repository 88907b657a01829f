// The browser's chmod with the real engine against a real sshd whose user's
// login shell is dash, bash, fish or tcsh: hostile names get the mode asked
// for, and nothing in a name ever runs.
#include "core/servers/serversession.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "features/browser/fileoperationsservice.h"
#include "peers.h"
#include "serverstestfixture.h"
#include "shell/compositionroot.h"

#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnex::testpeers;
namespace fs = std::filesystem;

namespace {

// Runs the same chmod test once for each path in kShells. Suite setup loads the engine and starts
// one SshServer with an account for each shell found on the machine. SetUp then opens a session as
// the account of the shell under test, and chmod goes through FileOperationsService on that
// session. Results are read straight from the local disk, so the server and the test must share a
// file system. Handing files to the accounts with chown needs root rights.
const char *const kShells[] = {"/bin/dash", "/bin/bash", "/usr/bin/fish", "/bin/tcsh"};

// Each ran an injected `touch pwned` under fish or tcsh when the path was
// quoted into the exec text.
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
};

// The mask keeps the setuid, setgid and sticky bits, so 04711 is compared whole. A file that can't
// be read gives 0, a mode no case asks for, so it fails the comparison.
mode_t modeOf(const std::string &path)
{
    struct stat st
    {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

bool anyFileNamed(const fs::path &root, const std::string &name)
{
    std::error_code ec;
    // The error_code overloads keep a folder that can't be read from throwing inside TearDown; a
    // root that can't be opened gives false.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        if (it->path().filename() == name) return true;
    }
    return false;
}

class LoginShellChmod : public RegistryTest, public ::testing::WithParamInterface<const char *>
{
protected:
    static void SetUpTestSuite()
    {
        const EngineLoadResult loaded =
            loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()});
        engine = loaded.engine;
        SshOptions options;
        // The accounts must be collected before the server is built from the options. SetUp makes
        // the same access check, so a shell left out here is a skipped test there.
        for (const char *shell : kShells)
            if (::access(shell, X_OK) == 0) options.extraUsers.push_back(shellAccount(shell).user);
        server = std::make_unique<SshServer>(options);
    }
    static void TearDownTestSuite()
    {
        engine.reset();
        server.reset();
    }

    void SetUp() override
    {
        RegistryTest::SetUp();
        ASSERT_TRUE(engine);
        // Skipping returns from SetUp while work is still empty. TearDown runs all the same and
        // uses that to leave its checks out.
        if (::access(GetParam(), X_OK) != 0) GTEST_SKIP() << GetParam() << " is not installed";
        account = &shellAccount(GetParam());
        struct passwd *pw = ::getpwnam(account->user.c_str());
        ASSERT_NE(pw, nullptr);
        uid = pw->pw_uid;
        gid = pw->pw_gid;
        // A pwned file left by an earlier run would fail the search in TearDown.
        fs::remove(account->home + "/pwned");
        work = account->home + "/c-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fs::remove_all(work);
        fs::create_directories(work);
        ASSERT_EQ(::chown(work.c_str(), uid, gid), 0);

        registry.set(transferEngineProvider, engine);
        // Trusting the server's own fingerprint beforehand keeps the host key from stopping
        // open(): no prompt is scripted here.
        testing_support::await(engine->trustHost(QString::fromStdString(server->host()), server->port(),
                                                 QStringLiteral("ssh"),
                                                 QString::fromStdString(server->hostKeyFingerprint())));
        ServerModel s =
            ServerModel::create(QStringLiteral("Shell"), QString::fromStdString(server->host()), server->port(),
                                QString::fromStdString(account->user), Protocol::sftp, AuthMethod::password);
        s.id = QStringLiteral("41");
        secrets->values.insert(QStringLiteral("varnex_server_41"), QString::fromStdString(account->password));
        ASSERT_TRUE(testing_support::await(registry.get(serverSessionProvider)->open(s)).success);
        files = registry.get(fileOperationsServiceProvider);
    }
    void TearDown() override
    {
        if (!work.empty()) {
            // The search covers the whole home, since a command run by the login shell would start
            // there and not in work. It has to come before work is deleted.
            EXPECT_FALSE(anyFileNamed(account->home, "pwned")) << "a name ran as a command";
            fs::remove_all(work);
        }
        RegistryTest::TearDown();
    }

    std::string userFile(const std::string &path)
    {
        {
            std::ofstream(path) << "x";
        }
        // The account must own the file, or its chmod would be refused. The 0644 set next is none
        // of the modes the test asks for, so a chmod that does nothing is noticed.
        EXPECT_EQ(::chown(path.c_str(), uid, gid), 0);
        ::chmod(path.c_str(), 0644);
        return path;
    }

    static inline std::shared_ptr<TransferEngine> engine;
    static inline std::unique_ptr<SshServer> server;
    static inline int counter = 0;
    const TestAccount *account = nullptr;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string work;
    std::shared_ptr<FileOperationsService> files;
};

TEST_P(LoginShellChmod, HostileNamesGetTheModeAndNothingRuns)
{
    const int modes[] = {0600, 0640, 0755, 04711, 0400};
    int i = 0;
    for (const std::string &name : kHostile) {
        SCOPED_TRACE(name);
        const std::string path = userFile(work + "/" + name);
        // Ten names share five modes, so each mode is used twice: the first and the sixth name
        // both get 0600.
        const int mode = modes[i++ % std::size(modes)];
        EXPECT_TRUE(testing_support::await(files->chmod(QString::fromStdString(path), mode)));
        EXPECT_EQ(modeOf(path), mode_t(mode));
    }

    // A relative name starting with "-" (from the login folder) is a name,
    // not an option.
    const std::string dashed = "-c" + work.substr(work.rfind('/') + 2);
    // For a work folder ending in "/c-123-0" the name is "-c-123-0". The file lies in the home
    // itself, where a relative name is looked up, so it is removed by hand below.
    const std::string dashedPath = userFile(account->home + "/" + dashed);
    EXPECT_TRUE(testing_support::await(files->chmod(QString::fromStdString(dashed), 0604)));
    EXPECT_EQ(modeOf(dashedPath), mode_t(0604));
    fs::remove(dashedPath);

    // chmod's own failure is false.
    EXPECT_FALSE(testing_support::await(files->chmod(QString::fromStdString(work + "/missing"), 0600)));
}

INSTANTIATE_TEST_SUITE_P(Shells, LoginShellChmod, ::testing::ValuesIn(kShells),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // Test names can't hold slashes, so "/usr/bin/fish" becomes "fish".
                             return std::string(fs::path(info.param).filename());
                         });

} // namespace
