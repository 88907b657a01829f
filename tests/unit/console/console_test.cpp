// The console's logic over a scripted engine: what reaches the server,
// directory changes, history, interrupt, output lines and saved commands.
#include "base/store/box.h"
#include "core/servers/serversession.h"
#include "fakeengine.h"
#include "features/console/consoleservice.h"
#include "features/console/sshconsolecontroller.h"
#include "scripteddialogpresenter.h"
#include "serverstestfixture.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QTimer>

namespace {

// Answers each script with a result made from its values ($1 folder, $2 command, $3 marker).
class ConsoleEngine : public FakeEngine
{
public:
    // The default answer is an empty result, so a test that only looks at what was sent need not
    // script one. Tests replace it between commands, and each call uses the function in place when
    // it starts.
    std::function<SshCommandResult(const QStringList &values)> answer = [](const QStringList &) {
        return SshCommandResult{};
    };
    // The script text sits at index 0, so $1, the folder, is at index 1, and a command sent
    // without a marker makes an entry of three strings.
    QList<QStringList> sent; // script, values...
    QCoro::Task<SshCommandResult> executeSshScript(ConnectionParams conn, QString script, QStringList args) override
    {
        // The call is recorded and its answer computed before any waiting, so a test can inspect
        // the request while the command still runs, and changing the answer meanwhile has no
        // effect on it.
        sent.append(QStringList{script} + args);
        const SshCommandResult r = answer(args);
        // The timer suspends the coroutine for 50 ms and gives control back to the caller, which
        // leaves a window for an interrupt. Without it the call completes without ever suspending.
        if (slow) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(50);
            co_await timer;
        }
        co_return r;
    }
    bool slow = false;
};

class Console : public RegistryTest
{
protected:
    // Builds a new controller over the fixture's shared engine, dialogs and "ssh_console" box. Two
    // controllers made here share no list in memory, so what the second one finds from the first
    // must have come through the box.
    std::unique_ptr<SshConsoleController> console(const QString &serverId, const QString &path = {})
    {
        SshConsoleController::Inputs in;
        in.connection = ConnectionParams{
            QStringLiteral("h"), 2222,        QStringLiteral("sftp"), QStringLiteral("me"), QStringLiteral("pw"),
            std::nullopt,        std::nullopt};
        in.serverId = serverId;
        in.serverName = QStringLiteral("Box");
        in.initialPath = path;
        SshConsoleController::Uses uses;
        // The lambda holds its own shared pointer to the engine and hands it out as the base type
        // when the service asks for it.
        uses.service = std::make_shared<ConsoleService>([e = engine] { return std::shared_ptr<TransferEngine>(e); });
        uses.box = [this] { return registry.get(boxProvider, QStringLiteral("ssh_console")); };
        auto c = std::make_unique<SshConsoleController>(in, uses);
        c->setDialogPresenter(dialogs);
        return c;
    }
    // Returns the output texts without the first three lines, which a new console already holds.
    // Index 0 here is therefore index 3 in lines(), and the offset must change if the banner
    // grows.
    static QStringList texts(const SshConsoleController &c, int from = 3)
    {
        QStringList t;
        const auto &lines = c.lines()->lines();
        for (int i = from; i < lines.size(); ++i) t.append(lines[i].text);
        return t;
    }
    std::shared_ptr<ConsoleEngine> engine = std::make_shared<ConsoleEngine>();
    std::shared_ptr<ScriptedDialogPresenter> dialogs = std::make_shared<ScriptedDialogPresenter>();
};

} // namespace

TEST(ConsoleServiceText, DirectoryChangesAndMarker)
{
    // Only the first word counts: leading blanks are skipped, a tab separates as well as a space,
    // and whatever follows the folder does not matter.
    for (const char *c : {"cd", "cd /tmp", "  cd\t..", "cd /a && ls"})
        EXPECT_TRUE(ConsoleService::isDirectoryChange(QLatin1String(c))) << c;
    // A longer word that starts with "cd" is not a match, nor is a cd that comes later in the
    // command.
    for (const char *c : {"cdx", "ls; cd /", "echo cd /"})
        EXPECT_FALSE(ConsoleService::isDirectoryChange(QLatin1String(c))) << c;
    // An empty marker adds no third value. The quote in the folder stays unescaped, because the
    // folder travels as a value of its own and not as part of the script text.
    EXPECT_EQ(ConsoleService::values(QStringLiteral("/var/www/it's"), QStringLiteral("ls"), {}),
              (QStringList{"/var/www/it's", "ls"}));
    // A folder that starts with a dash gets "./" in front, as cd would otherwise read it as an
    // option.
    EXPECT_EQ(ConsoleService::values(QStringLiteral("-x"), QStringLiteral("ls"), QStringLiteral("M")),
              (QStringList{"./-x", "ls", "M"}));
    EXPECT_NE(ConsoleService::newMarker(), ConsoleService::newMarker());

    const QString m = QStringLiteral("__m__");
    // The line break directly before the marker is removed with it: "a\nb\n\n__m__..." leaves
    // "a\nb\n", so the command's own final line break survives. The folder runs to the end of its
    // line, spaces included.
    auto r = ConsoleService::split({0, "a\nb\n\n__m__/srv/x y\n", "e"}, m);
    EXPECT_EQ(r.stdoutText, "a\nb\n");
    EXPECT_EQ(r.newDirectory, "/srv/x y");
    EXPECT_EQ(r.stderrText, "e");
    // A failed change reports no directory, even if a marker-like line appears.
    EXPECT_FALSE(ConsoleService::split({1, "\n__m__/tmp\n", {}}, m).newDirectory);
    // Success alone is not enough: without a marker in the output there is no new folder.
    EXPECT_FALSE(ConsoleService::split({0, "no marker", {}}, m).newDirectory);
}

TEST_F(Console, BannerCommandAndOutputLines)
{
    auto c = console(QStringLiteral("s1"), QStringLiteral("/var/www/it's"));
    EXPECT_EQ(c->lines()->lines().at(0).text, "--- SSH Console: me@h:2222 ---");
    EXPECT_EQ(c->title(), "SSH Console — Box");
    engine->answer = [](const QStringList &) { return SshCommandResult{3, "one\ntwo\n\n\n", "warn\n"}; };
    testing_support::await(c->executeCommand(QStringLiteral("  ls -l  ")));
    ASSERT_EQ(engine->sent.size(), 1);
    // mid(1) drops the script. Two values remain, so a command that is no directory change is sent
    // without a marker, and the blanks around it are gone.
    EXPECT_EQ(engine->sent[0].mid(1), (QStringList{"/var/www/it's", "ls -l"}));
    // The order is fixed: the prompt line, standard output, standard error, then the exit code.
    // The blank lines that end "one\ntwo\n\n\n" are dropped.
    EXPECT_EQ(texts(*c), (QStringList{"$ ls -l", "one", "two", "warn", "Exit code: 3"}));
    // Index 6 is the fourth text above, "warn" (3 + 3), and index 7 is the exit code line.
    EXPECT_EQ(c->lines()->lines().at(6).type, ConsoleLineType::stderrLine);
    EXPECT_EQ(c->lines()->lines().at(7).type, ConsoleLineType::error);
    // Only white space prints nothing.
    engine->answer = [](const QStringList &) { return SshCommandResult{0, "  \n\n", " "}; };
    testing_support::await(c->executeCommand(QStringLiteral("true")));
    // The prompt line is still the last one, so an exit code of 0 is not printed either.
    EXPECT_EQ(texts(*c).last(), "$ true");
    testing_support::await(c->executeCommand(QStringLiteral("   ")));
    // The count stays at the two earlier commands: a blank command never reaches the engine.
    EXPECT_EQ(engine->sent.size(), 2);
}

TEST_F(Console, DirectoryChanges)
{
    auto c = console(QStringLiteral("s1"));
    // Without an initial path the console shows the home folder as "~".
    EXPECT_EQ(c->directoryText(), "~");
    // The values arrive here without the script, so v[2] is the marker. The result has the form
    // that split() expects: a line break, the marker and the new folder.
    engine->answer = [](const QStringList &v) { return SshCommandResult{0, ("\n" + v[2] + "/tmp\n").toUtf8(), {}}; };
    testing_support::await(c->executeCommand(QStringLiteral("cd /tmp")));
    EXPECT_EQ(c->workingDirectory(), "/tmp");
    EXPECT_EQ(texts(*c), (QStringList{"$ cd /tmp"})); // the marker line is not shown
    // The command was sent once, with the marker as its own value.
    EXPECT_EQ(engine->sent.size(), 1);
    // The four entries are script, folder, command and marker.
    EXPECT_EQ(engine->sent[0].size(), 4);
    // A failing change keeps the folder.
    engine->answer = [](const QStringList &) { return SshCommandResult{1, {}, "sh: 1: cd: can't cd to /nope\n"}; };
    testing_support::await(c->executeCommand(QStringLiteral("cd /nope")));
    EXPECT_EQ(c->workingDirectory(), "/tmp");
    EXPECT_EQ(texts(*c).mid(1), (QStringList{"$ cd /nope", "sh: 1: cd: can't cd to /nope", "Exit code: 1"}));
    // Index 1 is the folder the failing command was sent with, which shows that the earlier change
    // to /tmp is carried into the next command.
    EXPECT_EQ(engine->sent.last()[1], "/tmp");
}

TEST_F(Console, History)
{
    auto c = console(QStringLiteral("s1"));
    // With nothing to recall the result is an invalid value, which differs from an empty text.
    EXPECT_FALSE(c->historyPrevious().isValid());
    for (const char *cmd : {"ls", "ls", "pwd"}) testing_support::await(c->executeCommand(QLatin1String(cmd)));
    // A command equal to the one just before it is not added again, so ls, ls, pwd is kept as ls,
    // pwd.
    EXPECT_EQ(c->history(), (QStringList{"ls", "pwd"}));
    // Moving forward before any move back also gives an invalid value, since no browsing has
    // begun.
    EXPECT_FALSE(c->historyNext().isValid());
    EXPECT_EQ(c->historyPrevious(), "pwd");
    EXPECT_EQ(c->historyPrevious(), "ls");
    EXPECT_EQ(c->historyPrevious(), "ls"); // stays on the first
    EXPECT_EQ(c->historyNext(), "pwd");
    EXPECT_EQ(c->historyNext(), ""); // past the last: empty field, not browsing
    EXPECT_EQ(c->historyIndex(), -1);
    testing_support::await(c->executeCommand(QStringLiteral("ls")));
    // The second "ls" is kept because only the newest entry is compared, and that is "pwd".
    EXPECT_EQ(c->history(), (QStringList{"ls", "pwd", "ls"}));
}

TEST_F(Console, InterruptDropsTheLateResult)
{
    auto c = console(QStringLiteral("s1"));
    engine->slow = true;
    engine->answer = [](const QStringList &) { return SshCommandResult{0, "late\n", {}}; };
    // The task is kept and not awaited yet. It runs up to the engine's timer and returns, so the
    // next lines see a command in progress.
    auto running = c->executeCommand(QStringLiteral("sleep 5"));
    EXPECT_TRUE(c->executing());
    // The result is false while a command is running and true when the console is idle, as further
    // down.
    EXPECT_FALSE(c->interrupt(QString()));
    EXPECT_FALSE(c->executing());
    // The engine's answer arrives during this wait. Ending the test sooner would not show that
    // "late" is dropped, and would destroy the controller under a running task.
    testing_support::await(std::move(running));
    EXPECT_EQ(texts(*c), (QStringList{"$ sleep 5", "^C",
                                      "Stopped waiting for the command. It may still be running on the server."}));
    EXPECT_TRUE(c->interrupt(QStringLiteral("half")));
    EXPECT_EQ(texts(*c).last(), "$ half^C");
}

TEST_F(Console, NoOpenConnection)
{
    SshConsoleController::Inputs in;
    // The connection is left unset while the engine stays available, so the refusal comes from the
    // missing connection.
    in.serverId = QStringLiteral("s1");
    SshConsoleController::Uses uses;
    uses.service = std::make_shared<ConsoleService>([e = engine] { return std::shared_ptr<TransferEngine>(e); });
    SshConsoleController c(in, uses);
    testing_support::await(c.executeCommand(QStringLiteral("ls")));
    // The failure shows up as an output line, and the awaited call itself ends normally.
    EXPECT_EQ(texts(c).last(), "Error: Bad state: Not connected to any server");
    EXPECT_TRUE(engine->sent.isEmpty());
}

TEST_F(Console, SavedCommandsPerServer)
{
    {
        auto c = console(QStringLiteral("s1"));
        // A label of blanks is refused and adds nothing, so the indexes below are not shifted.
        EXPECT_FALSE(c->addSaved(QStringLiteral("  "), QStringLiteral("ls")));
        // The reply must be queued before saveCurrentNow() asks for a label.
        dialogs->answerInput({QStringLiteral(" List ")});
        EXPECT_TRUE(testing_support::await(c->saveCurrentNow(QStringLiteral(" ls -la "))));
        EXPECT_EQ(dialogs->inputRecords().last().request.initialValue, "ls -la");
        EXPECT_TRUE(c->addSaved(QStringLiteral("Disk"), QStringLiteral("df -h")));
        // Index 0 is the command saved first, through the dialog, so only "Disk" remains.
        c->deleteSaved(0);
    }
    // The list is read after the controller is gone, under a key made of "saved_" and the server
    // id.
    const QVariant stored = registry.get(boxProvider, QStringLiteral("ssh_console"))->get(QStringLiteral("saved_s1"));
    // Both sides are parsed before comparison, so key order and spacing in the stored text do not
    // matter.
    EXPECT_EQ(QJsonDocument::fromJson(stored.toString().toUtf8()).toVariant(),
              QJsonDocument::fromJson(R"([{"label":"Disk","command":"df -h"}])").toVariant());
    EXPECT_EQ(console(QStringLiteral("s1"))->savedCommands()->rowCount(), 1);
    EXPECT_EQ(console(QStringLiteral("s2"))->savedCommands()->rowCount(), 0);
    // Unreadable stored text leaves the list empty.
    registry.get(boxProvider, QStringLiteral("ssh_console"))->put(QStringLiteral("saved_s3"), QStringLiteral("[{"));
    EXPECT_EQ(console(QStringLiteral("s3"))->savedCommands()->rowCount(), 0);
}
