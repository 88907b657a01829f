// The dashboard's wrapper, the start form and the log viewer over the real
// state holders and service, with an engine that answers each script.
#include "core/servers/serversession.h"
#include "fakeengine.h"
#include "features/nodejs/logviewercontroller.h"
#include "features/nodejs/nodejsdashboardwrapper.h"
#include "features/nodejs/nodejsnotifiers.h"
#include "features/nodejs/nodejsservice.h"
#include "features/nodejs/startprocesscontroller.h"
#include "scripteddialogpresenter.h"
#include "serverstestfixture.h"

namespace {

// Answers by the script's first word(s); records every script.
class ScriptedEngine : public FakeEngine
{
public:
    // QHash gives its keys back in no fixed order, so keys must not be prefixes of each other.
    // With both "pm2" and "pm2 logs" inserted, either one could answer a log request. Inserting an
    // existing key replaces its result, which is how a test changes an answer halfway.
    QHash<QString, SshCommandResult> answers; // script prefix -> result
    QCoro::Task<SshCommandResult> executeSshScript(ConnectionParams conn, QString script, QStringList args) override
    {
        // The row is stored before an answer is looked up, so scripts without one are recorded
        // too. The script text comes first and its positional values follow, so `$1` is at index
        // 1.
        sent.append(QStringList{script} + args);
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            if (script.startsWith(it.key())) co_return it.value();
        // Tests leave "pm2 restart", "pm2 start" and "kill" without an answer and rely on this
        // default result being taken as success. A script sent with an unexpected text therefore
        // does not fail here, only in the checks on `sent`.
        co_return SshCommandResult{};
    }
    QList<QStringList> sent;
    // The last script sent that starts with `prefix`, with its values.
    QStringList lastStarting(const QString &prefix) const
    {
        // Searching from the end finds the newest call, which matters in tests that send the same
        // script more than once.
        for (auto it = sent.crbegin(); it != sent.crend(); ++it)
            if (it->first().startsWith(prefix)) return *it;
        // With no match the list is empty, so a comparison with the expected row simply fails, and
        // a caller's `mid(1)` still works.
        return {};
    }
    bool sentStarting(const QString &prefix) const
    {
        for (const QStringList &s : sent)
            if (s.first().startsWith(prefix)) return true;
        return false;
    }
};

// Exit code 0, the text as standard output and nothing as error output. The failing start further
// down fills the same three fields with 1, nothing and a message.
SshCommandResult out(const QString &text) { return {0, text.toUtf8(), {}}; }

// Pids 11 and 12 differ from the 13 in `kPs`, so merging the two sources drops no row. Only "api"
// has a restart count, and only "worker" is not online, which gives the counts and roles checked
// below.
const QString kJlist = QStringLiteral(
    R"([{"pid":11,"name":"api","pm_id":0,"pm2_env":{"status":"online","pm_exec_path":"/srv/api.js","restart_time":6}},)"
    R"({"pid":12,"name":"worker","pm_id":1,"pm2_env":{"status":"stopped","pm_exec_path":"/srv/w.js"}}])");
const QString kPs = QStringLiteral("u 13 0.5 0.1 1 100 ? S 10:00 0:00 node /srv/plain.js\n");

class NodeDashboard : public RegistryTest
{
protected:
    // The base class runs first because the registry and the secrets used below belong to it. The
    // engine has to be registered before the session is opened, so that the connection already
    // goes through the fake.
    void SetUp() override
    {
        RegistryTest::SetUp();
        engine = std::make_shared<ScriptedEngine>();
        engine->answers.insert(QStringLiteral("node --version"), out(QStringLiteral("v20.1.0\n")));
        engine->answers.insert(QStringLiteral("npm --version"), out(QStringLiteral("10.0.0\n")));
        engine->answers.insert(QStringLiteral("pm2 --version"), out(QStringLiteral("6.0.14\n")));
        engine->answers.insert(QStringLiteral("which node"), out(QStringLiteral("/usr/bin/node\n")));
        engine->answers.insert(QStringLiteral("pm2 jlist"), out(kJlist));
        engine->answers.insert(QStringLiteral("ps aux"), out(kPs));
        // One line for each level, in the order info, warn, error, debug. The filter test depends
        // on that spread, and only the first line has its own time.
        engine->answers.insert(
            QStringLiteral("pm2 logs"),
            out(QStringLiteral("2024-06-10T09:05:03: started\nwarn: slow\nError: boom\ndebug: x\n")));
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        ServerModel s = ServerModel::create(QStringLiteral("Box"), QStringLiteral("127.0.0.1"), 22, QStringLiteral("u"),
                                            Protocol::sftp, AuthMethod::password);
        // A fixed id replaces the one from `create`, because the secret's key below ends in it and
        // the tests ask for the dashboard by it. If the two differ, the password is not found
        // under this server.
        s.id = QStringLiteral("s1");
        secrets->values.insert(QStringLiteral("varnex_server_s1"), QStringLiteral("pw"));
        ASSERT_TRUE(testing_support::await(registry.get(serverSessionProvider)->open(s)).success);
    }

    // Builds the wrapper from the same providers for any id, connected or not. Only "s1" has an
    // open session, so another id shows the unconnected case.
    std::unique_ptr<NodeJsDashboardWrapper> dashboard(const QString &id)
    {
        NodeJsDashboardWrapper::Uses uses;
        uses.capabilities = registry.get(nodeCapabilitiesProvider, id);
        uses.processes = registry.get(runningProcessesProvider, id);
        uses.actions = registry.get(processActionsProvider);
        // Logs are fetched through a function because pid and name are known only when a row is
        // opened. It captures the fixture by pointer and the id by value, so the wrapper must not
        // outlive the test.
        uses.logs = [this, id](qint64 pid, std::optional<QString> name) {
            return registry.get(processLogsProvider, ProcessLogsKey{pid, name, id});
        };
        auto w = std::make_unique<NodeJsDashboardWrapper>(id, uses);
        w->setDialogPresenter(dialogs);
        return w;
    }

    std::shared_ptr<ScriptedEngine> engine;
    std::shared_ptr<ScriptedDialogPresenter> dialogs = std::make_shared<ScriptedDialogPresenter>();
};

} // namespace

TEST_F(NodeDashboard, ShowsCapabilitiesAndProcesses)
{
    auto w = dashboard(QStringLiteral("s1"));
    // Both loads run on the event loop and finish independently, so the test waits for the two
    // states together before it reads any row.
    ASSERT_TRUE(testing_support::waitUntil([&] { return w->capabilitiesState() == 3 && w->processesState() == 3; }));
    EXPECT_EQ(w->nodeText(), "v20.1.0");
    EXPECT_TRUE(w->pm2Active());
    // Two rows come from `pm2 jlist` and one from `ps aux`. PM2's rows are listed first, which is
    // why the plain process is at index 2 here and in the restart test.
    EXPECT_EQ(w->processes()->rowCount(), 3);
    EXPECT_EQ(w->onlineCount(), 2); // api and the plain process
    const QModelIndex api = w->processes()->index(0);
    EXPECT_TRUE(api.data(ProcessListModel::IsPm2Role).toBool());
    EXPECT_TRUE(api.data(ProcessListModel::RestartsHighlightedRole).toBool());
    EXPECT_FALSE(w->processes()->index(2).data(ProcessListModel::IsPm2Role).toBool());
}

TEST_F(NodeDashboard, AnotherServerIsNotConnected)
{
    auto w = dashboard(QStringLiteral("s2"));
    // The two parts settle in different states without a session: 1 for the capabilities, 2 for
    // the processes. Waiting for both makes the check that nothing was sent meaningful.
    ASSERT_TRUE(testing_support::waitUntil([&] { return w->capabilitiesState() == 1 && w->processesState() == 2; }));
    EXPECT_EQ(w->capabilitiesError(), "Server not connected");
    EXPECT_TRUE(engine->sent.isEmpty());
}

TEST_F(NodeDashboard, RestartAndStop)
{
    auto w = dashboard(QStringLiteral("s1"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return w->processesState() == 3; }));
    QStringList notes;
    // The connection has no receiver object, so the lambda runs directly inside the emit. The text
    // is therefore in `notes` by the time an awaited action returns.
    QObject::connect(w.get(), &NodeJsDashboardWrapper::notified, [&](const QString &t, int) { notes.append(t); });

    // A plain process cannot be restarted, and nothing is sent.
    EXPECT_FALSE(testing_support::await(w->restartNow(2)));
    EXPECT_EQ(notes.last(),
              QStringLiteral("Failed to restart: ") + QLatin1String(NodeJsService::restartNotSupported()));
    EXPECT_FALSE(engine->sentStarting(QStringLiteral("pm2 restart")));

    EXPECT_TRUE(testing_support::await(w->restartNow(0)));
    EXPECT_EQ(notes.last(), "Restarting api...");
    // The name travels as a value for `$1` and is never pasted into the script, so its characters
    // cannot change the command.
    EXPECT_EQ(engine->lastStarting(QStringLiteral("pm2 restart")), (QStringList{"pm2 restart \"$1\"", "api"}));

    // The answer is scripted before the stop because the wrapper asks during the call. A refusal
    // must return false and leave the engine untouched.
    dialogs->answerConfirm(false);
    EXPECT_FALSE(testing_support::await(w->stopNow(0)));
    EXPECT_FALSE(engine->sentStarting(QStringLiteral("pm2 stop")));
    dialogs->answerConfirm(true);
    // Row 2 has no PM2 name, so stopping it means `kill` with pid 13 instead of `pm2 stop`. The
    // notice takes its name from the last part of /srv/plain.js.
    EXPECT_TRUE(testing_support::await(w->stopNow(2)));
    EXPECT_EQ(notes.last(), "Stopped plain.js");
    EXPECT_EQ(engine->lastStarting(QStringLiteral("kill")), (QStringList{"kill \"$1\"", "13"}));
}

TEST_F(NodeDashboard, StartFormValidationAndModes)
{
    auto w = dashboard(QStringLiteral("s1"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return w->capabilitiesState() == 3; }));
    // The caller owns the form that `newStartForm` returns, hence the unique_ptr. The capabilities
    // are awaited first because the PM2 switch starts on when PM2 was found.
    std::unique_ptr<StartProcessController> form(w->newStartForm());
    EXPECT_TRUE(form->usePm2());
    // npm start needs a folder.
    engine->sent.clear();
    EXPECT_FALSE(testing_support::await(form->startNow()));
    EXPECT_EQ(form->workingDirectoryError(), "Working directory is required");
    EXPECT_TRUE(engine->sent.isEmpty());
    // A node script does not; an empty folder is sent as none.
    form->setMode(StartProcessController::NodeScript);
    // Changing the mode also clears the error left by the previous mode, since the folder is no
    // longer required.
    EXPECT_EQ(form->workingDirectoryError(), "");
    EXPECT_FALSE(testing_support::await(form->startNow()));
    EXPECT_EQ(form->scriptPathError(), "Script path is required");
    form->setField("scriptPath", QStringLiteral("$(touch x).js"));
    EXPECT_TRUE(testing_support::await(form->startNow()));
    // `$2` is the process name, made from the script's file name without ".js". The quoted
    // parameters are expanded once and not evaluated again, so `$(touch x)` stays plain text
    // instead of running as a command.
    EXPECT_EQ(engine->lastStarting(QStringLiteral("pm2 start")),
              (QStringList{"pm2 start \"$1\" \"--name=$2\" -- \"${3}\" \"${4}\"", "node", "$(touch x)", "--",
                           "$(touch x).js"}));
    // With the switch off: in the background, with the log file.
    form->setUsePm2(false);
    form->setField("logFile", QStringLiteral("app.log"));
    form->setMode(StartProcessController::NpmScript);
    form->setField("workingDirectory", QStringLiteral("/srv/my app"));
    form->setField("scriptName", QStringLiteral("dev"));
    engine->answers.insert(QStringLiteral("if [ -n"), out(QStringLiteral("4321\n")));
    EXPECT_TRUE(testing_support::await(form->startNow()));
    // `mid(1)` drops the long script text and compares only its values: folder, log file, then the
    // command word by word. The script name "dev" becomes `npm run -- dev`.
    EXPECT_EQ(engine->lastStarting(QStringLiteral("if [ -n")).mid(1),
              (QStringList{"/srv/my app", "app.log", "npm", "run", "--", "dev"}));
    // A start that fails on the server stays in the form.
    engine->answers.insert(QStringLiteral("if [ -n"), SshCommandResult{1, {}, "sh: cd: can't cd to x\n"});
    EXPECT_FALSE(testing_support::await(form->startNow()));
    // The server's error output is shown without its final line break, and `starting` is false
    // again so the form can be sent once more.
    EXPECT_EQ(form->errorText(), "sh: cd: can't cd to x");
    EXPECT_FALSE(form->starting());
}

TEST_F(NodeDashboard, LogViewerFilters)
{
    auto w = dashboard(QStringLiteral("s1"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return w->processesState() == 3; }));
    std::unique_ptr<LogViewerController> logs(w->openLogs(0));
    ASSERT_TRUE(testing_support::waitUntil([&] { return logs->state() == 2; }));
    EXPECT_EQ(logs->title(), "Logs: api");
    EXPECT_EQ(logs->shownCount(), 4);
    // All levels are on at first, so each toggle here hides one. Without info and warn, two of the
    // four lines remain, and the error line moves up to index 0.
    logs->toggleLevel(int(ProcessLogLevel::info));
    logs->toggleLevel(int(ProcessLogLevel::warn));
    EXPECT_EQ(logs->shownCount(), 2);
    EXPECT_EQ(logs->entries()->index(0).data(LogEntryListModel::LevelLabelRole), "ERROR");
    logs->toggleLevel(int(ProcessLogLevel::error));
    logs->toggleLevel(int(ProcessLogLevel::debug));
    EXPECT_EQ(logs->shownCount(), 0);
    EXPECT_EQ(logs->emptyText(), "No logs match the filter");
    // The footer and `allText` ignore the filter: with nothing shown, the footer still counts 4
    // and the text still begins with the hidden info line.
    EXPECT_EQ(logs->footerText(), "4 log entries");
    EXPECT_TRUE(logs->allText().startsWith(QStringLiteral("2024-06-10 09:05:03 [INFO] started\n")));
    // The values are sent as name, then line count, although the script uses `$2` before `$1`.
    // Swapping them would ask for "api" lines of a process called 100.
    EXPECT_EQ(engine->lastStarting(QStringLiteral("pm2 logs")),
              (QStringList{"pm2 logs --lines \"$2\" --nostream -- \"$1\" 2>&1", "api", "100"}));
}
