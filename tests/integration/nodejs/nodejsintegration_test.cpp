// The Node.js service against a real sshd with the machine's node and npm and
// the pinned PM2: detection, a PM2 process listed with its pid, memory and
// restarts, its logs, restart and stop; a background start seen in the
// process table and stopped; hostile script names start or fail cleanly and
// never run anything.
#include "features/nodejs/nodejsservice.h"
#include "remoteshellfixture.h"

#include <QThread>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnex::testpeers;
namespace fs = std::filesystem;

namespace {

// Starts real node scripts through NodeJsService, under PM2 or in the background, and reads the
// outcome back from the service's own listing and logs. A process may appear or change state some
// time after the call that caused it returns, so checks poll with waitFor, which repeats find;
// find also keeps the rows it read as text for failure messages. SetUp opens the server before
// taking the service, and TearDown ends the PM2 daemon and checks for the marker file that hostile
// names try to create.
const char *const kPwned = "/tmp/varnex-pwned";

// Gives the log checks one time-stamped line on standard output, cut to whole seconds, and one
// warning on standard error. The ticks, from "tick 0" on, come every 500 ms and keep the process
// alive until it is stopped.
const char *const kScript = "let n = 0;\n"
                            "const stamp = () => new Date().toISOString().slice(0, 19);\n"
                            "console.log(stamp() + ': Server started');\n"
                            "console.error('Warning: disk almost full');\n"
                            "setInterval(() => console.log('tick ' + (n++)), 500);\n";

class NodeIntegration : public remoteshell::RemoteShellTest
{
protected:
    void SetUp() override
    {
        RemoteShellTest::SetUp();
        // A marker left by an earlier run would make this test fail in TearDown.
        fs::remove(kPwned);
        openAs(testAccount());
        // Taken only after openAs has put the engine into the registry.
        service = registry.get(nodeJsServiceProvider);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early, so service may still be null.
        if (service && pm2Installed) {
            // The user's PM2 daemon goes with the test.
            const ConnectionParams conn = params();
            testing_support::await(engine->executeSshScript(conn, QStringLiteral("pm2 kill >/dev/null 2>&1"), {}));
        }
        // An expectation rather than an assertion, so the marker is removed and the base class
        // torn down even when it fails.
        EXPECT_FALSE(fs::exists(kPwned)) << "a script name ran as a command";
        fs::remove(kPwned);
        RemoteShellTest::TearDown();
    }
    // Returns a copy of the first process that matches, or nothing. Each call lists the processes
    // anew.
    std::optional<ProcessInfo> find(const std::function<bool(const ProcessInfo &)> &match)
    {
        const ConnectionParams conn = params();
        lastListing.clear();
        for (const ProcessInfo &p : testing_support::await(service->listProcesses(conn))) {
            lastListing += QStringLiteral("%1 %2 %3 %4 %5\n")
                               .arg(p.pid)
                               .arg(p.pm2Name.value_or(QStringLiteral("-")), processStatusName(p.status))
                               .arg(p.memory)
                               .arg(p.script)
                               .toStdString();
            // Returning here leaves lastListing with the rows up to the match. After a miss it
            // holds the complete listing, which is the case the failure messages need.
            if (match(p)) return p;
        }
        return std::nullopt;
    }
    // Polls the listing until `match` finds a process (bounded).
    std::optional<ProcessInfo> waitFor(const std::function<bool(const ProcessInfo &)> &match)
    {
        // 40 rounds with 250 ms between them give about 10 seconds, plus the time the listings
        // take.
        for (int i = 0; i < 40; ++i) {
            if (auto p = find(match)) return p;
            QThread::msleep(250);
        }
        return std::nullopt;
    }
    std::shared_ptr<NodeJsService> service;
    std::string lastListing; // for failure messages
};

// A script file of the test user's, with any name.
QString userScript(const ScratchDir &dir, const std::string &name)
{
    const std::string path = dir / name;
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before any process can start it.
    std::ofstream(path) << kScript;
    struct stat st
    {};
    ::stat(dir.path().c_str(), &st);
    // The test process created the file, so it is given the owner of the scratch folder, whose ids
    // were read just above.
    EXPECT_EQ(::chown(path.c_str(), st.st_uid, st.st_gid), 0);
    return QString::fromStdString(path);
}

} // namespace

TEST_F(NodeIntegration, DetectsNodeNpmAndPm2)
{
    const NodeCapabilities caps = testing_support::await(service->detectCapabilities(params()));
    EXPECT_TRUE(caps.detectionSuccessful);
    ASSERT_TRUE(caps.nodeVersion);
    EXPECT_TRUE(caps.nodeVersion->startsWith(QLatin1Char('v')));
    EXPECT_TRUE(caps.npmVersion);
    EXPECT_EQ(caps.nodePath, "/usr/bin/node");
    // Skipped only at this point, so the node and npm checks still count on a machine without PM2.
    if (!pm2Installed) GTEST_SKIP() << "PM2 could not be installed with npm";
    EXPECT_TRUE(caps.pm2Available);
    EXPECT_EQ(caps.pm2Version, QLatin1String(remoteshell::kPm2Version));
}

TEST_F(NodeIntegration, Pm2StartListLogsRestartStop)
{
    if (!pm2Installed) GTEST_SKIP() << "PM2 could not be installed with npm";
    ScratchDir dir;
    const std::string script = userScript(dir, "app server.js").toStdString();
    // The process name itself holds a command substitution. If a shell expanded it anywhere on the
    // way, the marker file would exist in TearDown.
    const QString name = QStringLiteral("api $(touch /tmp/varnex-pwned)");
    testing_support::await(service->startProcess(params(), QString::fromStdString(script), name,
                                                 QString::fromStdString(dir.path()), std::nullopt));
    const auto started = waitFor([&](const ProcessInfo &p) {
        // Being online is not enough: the pid is used for the calls below, so the entry has to
        // carry a real one, and a memory figure too.
        return p.pm2Name == name && p.status == ProcessStatus::online && p.pid > 0 && p.memory > 0;
    });
    ASSERT_TRUE(started) << lastListing;
    // A path with a space runs under node (see pm2Start).
    EXPECT_EQ(started->script, "/usr/bin/node");
    EXPECT_EQ(started->cwd, QString::fromStdString(dir.path()));
    EXPECT_EQ(started->restarts, 0);
    EXPECT_TRUE(started->uptime);
    // Listed once, as the PM2 process (not again from the process table).
    int same = 0;
    for (const ProcessInfo &p : testing_support::await(service->listProcesses(params())))
        if (p.pid == started->pid) ++same;
    EXPECT_EQ(same, 1);

    QList<LogEntry> logs;
    for (int i = 0; i < 40; ++i) {
        logs = testing_support::await(service->getProcessLogs(params(), started->pid, name));
        bool seen = false;
        // "tick 1" is the second tick, due about a second after the start, so by then the two
        // opening lines have been written as well.
        for (const LogEntry &e : logs) seen = seen || e.message.contains(QLatin1String("tick 1"));
        if (seen) break;
        QThread::msleep(250);
    }
    bool started_ = false, warned = false;
    for (const LogEntry &e : logs) {
        // Only the end is compared, because the script puts a time stamp before the text.
        if (e.message.endsWith(QLatin1String("Server started"))) started_ = true;
        // The script wrote this to standard error, but its text makes it a warning, not an error.
        if (e.level == ProcessLogLevel::warn && e.message.contains(QLatin1String("disk almost full"))) warned = true;
    }
    EXPECT_TRUE(started_);
    EXPECT_TRUE(warned);

    testing_support::await(service->restartProcess(params(), started->pid, name));
    // A new process under the same name (PM2 counts only its own restarts in restart_time).
    EXPECT_TRUE(waitFor([&](const ProcessInfo &p) {
        // Asking for a different pid keeps a listing that still shows the old process from
        // passing.
        return p.pm2Name == name && p.pid > 0 && p.pid != started->pid && p.status == ProcessStatus::online;
    })) << lastListing;

    // The pid is the one from before the restart and no longer belongs to the process, so the stop
    // can work only if the name decides.
    testing_support::await(service->stopProcess(params(), started->pid, name));
    // A stopped PM2 process stays in the listing with its new status, while a background process
    // disappears from it.
    EXPECT_TRUE(waitFor([&](const ProcessInfo &p) { return p.pm2Name == name && p.status == ProcessStatus::stopped; }));
}

TEST_F(NodeIntegration, BackgroundStartSeenInTheProcessTable)
{
    ScratchDir dir;
    dir.writeFile("worker.js", kScript);
    // The script name is relative and is found through the folder given as working directory. The
    // log name has a space, so it has to survive quoting too.
    const std::optional<qint64> pid = testing_support::await(service->startProcessNohup(
        params(), QStringLiteral("worker.js"), QString::fromStdString(dir.path()), QStringLiteral("out log.txt")));
    ASSERT_TRUE(pid);
    const auto seen = waitFor([&](const ProcessInfo &p) { return p.pid == *pid; });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, "worker");
    // Without a PM2 name the entry can only have come from the process table.
    EXPECT_FALSE(seen->pm2Name);
    const QList<LogEntry> logs = testing_support::await(service->getProcessLogs(params(), *pid, std::nullopt));
    bool startedLine = false;
    // The whole message is compared, so the time stamp must have been split off the line.
    for (const LogEntry &e : logs) startedLine = startedLine || e.message == QLatin1String("Server started");
    EXPECT_TRUE(startedLine);
    testing_support::await(service->stopProcess(params(), *pid, std::nullopt));
    bool gone = false;
    for (int i = 0; i < 40 && !gone; ++i) {
        // The listing is asked again for up to about 10 seconds, since the process may need a
        // moment to end after the stop returns.
        gone = !find([&](const ProcessInfo &p) { return p.pid == *pid; });
        if (!gone) QThread::msleep(250);
    }
    EXPECT_TRUE(gone);
    // A folder that does not exist fails the start.
    EXPECT_THROW(testing_support::await(service->startProcessNohup(params(), QStringLiteral("worker.js"),
                                                                   QStringLiteral("/no/such dir"), std::nullopt)),
                 NodeStartFailed);
}

TEST_F(NodeIntegration, HostileScriptNamesNeverRun)
{
    ScratchDir dir;
    // Names with "/" cannot be files: their starts fail cleanly.
    const std::vector<std::string> names = {"x\"; touch /tmp/varnex-pwned; \".js", "$(touch /tmp/varnex-pwned).js",
                                            "`touch varnex-pwned`.js", "a b; touch varnex-pwned.js", "-e.js"};
    for (const std::string &n : names) {
        SCOPED_TRACE(n);
        // The first two names contain "/tmp/", so no file can carry them and the path handed over
        // leads nowhere. The other three become real scripts.
        const bool file = n.find('/') == std::string::npos;
        const QString script = file ? userScript(dir, n) : QString::fromStdString(dir / n);
        const QString log = QString::fromStdString(dir / "bg.log");
        const auto pid = testing_support::await(service->startProcessNohup(params(), script, std::nullopt, log));
        // A pid is expected even for the names without a file, so it does not prove that the
        // script runs. That is why only real files are looked for in the listing.
        ASSERT_TRUE(pid);
        if (file) {
            EXPECT_TRUE(waitFor([&](const ProcessInfo &p) { return p.pid == *pid; })) << lastListing;
            testing_support::await(service->stopProcess(params(), *pid, std::nullopt));
        }
        if (pm2Installed) {
            // With PM2 and the name itself as the process name.
            const QString name = QString::fromStdString(n);
            bool started = true;
            try {
                testing_support::await(service->startProcess(params(), script, name, std::nullopt, std::nullopt));
            } catch (const NodeStartFailed &) {
                // Refusing the name is an accepted outcome under PM2. Any other exception still
                // fails the test.
                started = false;
            }
            if (started) {
                const auto listed = waitFor([&](const ProcessInfo &p) { return p.pm2Name == name; });
                EXPECT_TRUE(listed) << lastListing;
                if (file && listed) {
                    EXPECT_TRUE(waitFor([&](const ProcessInfo &p) {
                        return p.pm2Name == name && p.status == ProcessStatus::online;
                    })) << lastListing;
                    // For a path with a space, this field showed the program that was started,
                    // /usr/bin/node. Bash here would mean that a shell was given the name.
                    EXPECT_NE(listed->script, "/usr/bin/bash");
                }
                // The pid is 0, so the name has to select the process. The logs are not looked at:
                // what counts is that a request carrying the hostile name runs nothing.
                testing_support::await(service->getProcessLogs(params(), 0, name));
                testing_support::await(service->stopProcess(params(), 0, name));
            }
        }
        // Gives a command that did slip through time to create its file before the checks for
        // absence.
        QThread::msleep(300);
        EXPECT_FALSE(fs::exists(kPwned));
        // Two of the names touch a relative path, which would land in the script's folder or, from
        // a fresh login, in the home directory.
        EXPECT_FALSE(fs::exists(dir / "varnex-pwned"));
        EXPECT_FALSE(fs::exists(testAccount().home + "/varnex-pwned"));
    }
    // A relative name starting with "-" is a file, not an option of node.
    const auto pid = testing_support::await(service->startProcessNohup(
        params(), QStringLiteral("-e.js"), QString::fromStdString(dir.path()), std::nullopt));
    ASSERT_TRUE(pid);
    EXPECT_TRUE(waitFor([&](const ProcessInfo &p) { return p.pid == *pid; })) << lastListing;
    testing_support::await(service->stopProcess(params(), *pid, std::nullopt));
}
