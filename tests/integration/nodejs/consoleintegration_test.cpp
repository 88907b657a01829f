// The SSH console against a real sshd with the real engine: the working
// directory travels as a value (never parsed by the login shell, bash or
// fish), a directory change is carried to the next command, a failing one
// keeps the directory, exit codes and large outputs come back whole.
#include "features/console/consoleservice.h"
#include "features/console/sshconsolecontroller.h"
#include "remoteshellfixture.h"

#include <filesystem>
#include <pwd.h>

using namespace varnex::testpeers;
namespace fs = std::filesystem;

namespace {

// Drives SshConsoleController through whole commands and compares what it prints and which
// directory it ends in. run() notes how many lines are already shown, executes one command to its
// end and returns the lines added since; the first of these is the echoed command, which is why
// tests drop it with mid(1). openAs has to come before console(), because the connection
// parameters are read from the open session.
class ConsoleIntegration : public remoteshell::RemoteShellTest
{
protected:
    std::unique_ptr<SshConsoleController> console(const QString &path)
    {
        SshConsoleController::Inputs in;
        in.connection = params();
        in.serverId = QStringLiteral("n1");
        in.serverName = QStringLiteral("Shell");
        in.initialPath = path;
        SshConsoleController::Uses uses;
        uses.service = registry.get(consoleServiceProvider);
        // The lambda holds the fixture's this pointer, so a controller must not outlive the test
        // that made it.
        uses.box = [this] { return registry.get(boxProvider, QStringLiteral("ssh_console")); };
        // No prompt is needed, because openAs has the engine trust the server's key before it
        // opens the session.
        uses.trustPrompt = nullptr;
        return std::make_unique<SshConsoleController>(in, uses);
    }
    // The lines printed since `from`.
    static QStringList printed(const SshConsoleController &c, qsizetype from)
    {
        QStringList t;
        const auto &lines = c.lines()->lines();
        for (qsizetype i = from; i < lines.size(); ++i) t.append(lines[i].text);
        return t;
    }
    QStringList run(SshConsoleController &c, const QString &command)
    {
        const qsizetype from = c.lines()->lines().size();
        testing_support::await(c.executeCommand(command));
        return printed(c, from);
    }
};

} // namespace

TEST_F(ConsoleIntegration, DirectoryIsCarriedAcrossCommands)
{
    openAs(testAccount());
    ScratchDir dir;
    // The name mixes a space with both kinds of quote, so quoting it carelessly on the way to the
    // shell would break at least one of them.
    const std::string quoted = dir.makeDir("it's \"here\"");
    auto c = console(QString::fromStdString(dir.path()));

    // A successful change prints nothing but the echoed command, so the shell's report of its new
    // directory must not leak into the output.
    EXPECT_EQ(run(*c, QStringLiteral("cd \"it's \\\"here\\\"\"")), (QStringList{"$ cd \"it's \\\"here\\\"\""}));
    EXPECT_EQ(c->workingDirectory(), QString::fromStdString(quoted));
    EXPECT_EQ(run(*c, QStringLiteral("pwd")).mid(1), (QStringList{QString::fromStdString(quoted)}));

    // A failing change prints the shell's error and keeps the directory.
    const QStringList failed = run(*c, QStringLiteral("cd /no/such/dir"));
    // Three lines: the echoed command, the shell's error text and the exit code.
    ASSERT_EQ(failed.size(), 3);
    EXPECT_TRUE(failed[1].contains(QLatin1String("/no/such/dir"))) << failed[1].toStdString();
    EXPECT_EQ(failed[2], "Exit code: 2"); // dash's cd
    EXPECT_EQ(c->workingDirectory(), QString::fromStdString(quoted));

    // "cd" alone: the login directory as the shell reports it.
    run(*c, QStringLiteral("cd"));
    EXPECT_EQ(c->workingDirectory(), QString::fromStdString(testAccount().home));

    // The command ran once: a counter file grows by one line.
    run(*c, QStringLiteral("cd /tmp && echo x >> ") + QString::fromStdString(dir / "count"));
    // The directory is the one in force after the whole command line, so a cd inside a compound
    // command counts too.
    EXPECT_EQ(c->workingDirectory(), "/tmp");
    EXPECT_EQ(run(*c, QStringLiteral("wc -l < ") + QString::fromStdString(dir / "count")).mid(1), (QStringList{"1"}));
}

TEST_F(ConsoleIntegration, ExitCodesAndLargeOutput)
{
    openAs(testAccount());
    auto c = console(QString());
    // The exit leaves the shell itself, yet both streams and the code 3 must still arrive, with
    // standard output printed before standard error.
    EXPECT_EQ(run(*c, QStringLiteral("echo out; echo err >&2; exit 3")),
              (QStringList{"$ echo out; echo err >&2; exit 3", "out", "err", "Exit code: 3"}));
    EXPECT_EQ(c->lines()->lines().last().type, ConsoleLineType::error);

    // Calls the service directly, so the text is checked before the controller splits it into
    // lines. The size is 5 * 1024 * 1024 bytes, and counting the letter as well as the length
    // shows that no other character got in.
    const ConsoleCommandResult big = testing_support::await(
        registry.get(consoleServiceProvider)
            ->execute(params(), QString(), QStringLiteral("head -c 5242880 /dev/zero | tr '\\0' 'a'")));
    EXPECT_EQ(big.exitCode, 0);
    EXPECT_EQ(big.stdoutText.size(), 5242880);
    EXPECT_EQ(big.stdoutText.count(QLatin1Char('a')), 5242880);
}

TEST_F(ConsoleIntegration, HostileDirectoryNamesUnderBashAndFish)
{
    std::vector<const TestAccount *> accounts{&testAccount()};
    // The suite's sshd admits the fish account under the same condition, so both checks have to
    // stay alike.
    if (::access("/usr/bin/fish", X_OK) == 0) accounts.push_back(&shellAccount("/usr/bin/fish"));
    for (const TestAccount *account : accounts) {
        SCOPED_TRACE(account->user);
        // Each account starts from an empty registry, so nothing from the previous account's
        // session is reused. The stores and the logger must be set again before openAs asks for
        // services that need them.
        registry.clear();
        ServiceRegistry::setInstance(&registry);
        registry.set(boxStoreProvider, store);
        registry.set(secureStoreProvider, SecureStoreGroups::credentials, std::shared_ptr<SecureStore>(secrets));
        registry.set(loggerProvider, logger);
        openAs(*account);
        const std::string base = account->home + "/console-" + std::to_string(::getpid());
        fs::create_directories(base);
        for (const char *name : {"$(touch pwned)", "`touch pwned`", "a'b; touch pwned", "-x", "x\"; touch pwned; \""}) {
            SCOPED_TRACE(name);
            const std::string path = base + "/" + name;
            fs::create_directories(path);
            struct passwd *pw = ::getpwnam(account->user.c_str());
            ASSERT_NE(pw, nullptr);
            // Handed to the login account so that a touch that did run inside the folder could
            // create its file; otherwise the search below might miss it.
            ASSERT_EQ(::chown(path.c_str(), pw->pw_uid, pw->pw_gid), 0);
            auto c = console(QString::fromStdString(path));
            EXPECT_EQ(run(*c, QStringLiteral("pwd")).mid(1), (QStringList{QString::fromStdString(path)}));
            // Makes the directory come back from the shell, which tests the return path as well as
            // the way there.
            run(*c, QStringLiteral("cd ."));
            EXPECT_EQ(c->workingDirectory(), QString::fromStdString(path));
        }
        bool pwned = false;
        // Searches the whole home, since a relative touch lands in whatever directory was current.
        // This has to happen before the folders are removed.
        for (const auto &e : fs::recursive_directory_iterator(account->home))
            if (e.path().filename() == "pwned") pwned = true;
        EXPECT_FALSE(pwned) << "a directory name ran as a command";
        fs::remove_all(base);
    }
}
