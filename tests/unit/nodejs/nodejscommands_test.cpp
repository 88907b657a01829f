// The remote commands: exact script texts and values, and the scripts run by
// a real local sh with stand-ins for pm2, node, npm and nohup that print the
// arguments they got: every value arrives as one argument, unchanged, and
// nothing in a value runs.
#include "features/nodejs/nodejscommands.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace nodejscommands;

namespace {

// Each value would do harm if pasted into a script: closing a quote, substituting a command,
// expanding a variable, passing as an option or starting a new line. The payloads create a file
// called pwned. Only "-rf.js" has no white space, so it alone takes the unspaced path in the test
// below.
const QStringList kHostile = {
    QStringLiteral("x\"; touch pwned; \".js"), QStringLiteral("$(touch pwned).js"),
    QStringLiteral("`touch pwned`.js"),        QStringLiteral("it's here.js"),
    QStringLiteral("$HOME and ${PATH}.js"),    QStringLiteral("-rf.js"),
    QStringLiteral("a\nb; touch pwned.js"),
};

// A folder with stand-in tools; each prints its name and then one argument a line.
class LocalShell
{
public:
    LocalShell()
    {
        for (const char *tool : {"pm2", "node", "npm"}) {
            const QString path = m_bin.filePath(QLatin1String(tool));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            // Printing each argument in angle brackets on its own line shows where it begins and
            // ends, so a value split in two would be seen.
            f.write(QByteArray("#!/bin/sh\necho \"") + tool +
                    "\"\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\n");
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // A folder with a space in its name and a subfolder with a leading dash, for the
        // background starts.
        QDir(m_work.path()).mkpath(QStringLiteral("my dir/-sub"));
    }
    // Runs the script as sh -c and returns only its standard output. The extra "sh" fills $0, so
    // the first value lands in $1; without it each value would move down by one.
    QString run(const RemoteScript &command)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), m_bin.path() + QStringLiteral(":/usr/bin:/bin"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_work.path());
        p.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), command.script, QStringLiteral("sh")} + command.args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // A file that is not there yet reads as empty text, which lets waitForFile() simply try again.
    QString workFile(const QString &name) const
    {
        QFile f(QDir(m_work.path()).filePath(name));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // The payloads use a relative name, so a command that did run would leave its file in the
    // working folder.
    bool pwned() const { return QFile::exists(QDir(m_work.path()).filePath(QStringLiteral("pwned"))); }
    QString workPath() const { return m_work.path(); }

private:
    QTemporaryDir m_bin;
    QTemporaryDir m_work;
};

QString printed(const QString &tool, const QStringList &args)
{
    QString s = tool + QLatin1Char('\n');
    for (const QString &a : args) s += QLatin1Char('<') + a + QStringLiteral(">\n");
    return s;
}

// Waits for a background start's log to hold `expected`.
bool waitForFile(const LocalShell &shell, const QString &name, const QString &expected)
{
    // Tries 100 times, 50 ms apart, so for about 5 seconds. The whole text has to match, so a
    // half-written log just means another round.
    for (int i = 0; i < 100; ++i) {
        if (shell.workFile(name) == expected) return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

TEST(NodeCommands, ExactTexts)
{
    EXPECT_EQ(pm2List().script, "pm2 jlist 2>/dev/null || echo \"[]\"");
    // The bracket in "[n]ode" keeps grep from finding itself: the pattern matches "node", but its
    // own command line holds "[n]ode".
    EXPECT_EQ(processTable().script, "ps aux | grep -E \"[n]ode|[n]pm\" | grep -v \"pm2\" | grep -v grep");
    ASSERT_EQ(detection().size(), 4);
    EXPECT_EQ(detection()[2].script, "pm2 --version 2>/dev/null || echo \"\"");

    const RemoteScript start =
        pm2Start(QStringLiteral("npm"), QStringLiteral("my app"), QStringLiteral("/srv/a b"),
                 QStringList{QStringLiteral("--"), QStringLiteral("run"), QStringLiteral("$(x)")});
    // The script holds only numbered references and the values travel apart from it. The braces
    // matter from the tenth on, as the shell reads $10 as $1 followed by a 0. The caller's own
    // "--" is an ordinary value here, $4.
    EXPECT_EQ(start.script, "pm2 start \"$1\" \"--name=$2\" \"--cwd=$3\" -- \"${4}\" \"${5}\" \"${6}\"");
    EXPECT_EQ(start.args, (QStringList{"npm", "my app", "/srv/a b", "--", "run", "$(x)"}));

    const RemoteScript spaced = pm2Start(QStringLiteral("/srv/my app.js"), std::nullopt, std::nullopt, std::nullopt);
    // A path with a space is handed to node as an argument. The name comes from the file name
    // without its ending, and with no folder given --cwd is left out and the numbering closes up.
    EXPECT_EQ(spaced.script, "pm2 start \"$1\" \"--name=$2\" -- \"${3}\" \"${4}\"");
    EXPECT_EQ(spaced.args, (QStringList{"node", "my app", "--", "/srv/my app.js"}));

    const RemoteScript plain = pm2Start(QStringLiteral("-x.mjs.js"), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(plain.script, "pm2 start \"$1\" \"--name=$2\"");
    // A leading dash gets "./" in front, so the path cannot be read as an option. The name drops
    // both endings, .js and .mjs.
    EXPECT_EQ(plain.args, (QStringList{"./-x.mjs.js", "-x"}));

    // A name takes precedence over the process id, so 0 is accepted here. "--" ends the options,
    // which keeps "-all" a name.
    EXPECT_EQ(stop(0, QStringLiteral("-all")), (RemoteScript{"pm2 stop -- \"$1\"", {"-all"}}));
    EXPECT_EQ(stop(77, std::nullopt), (RemoteScript{"kill \"$1\"", {"77"}}));
    EXPECT_EQ(restart(QStringLiteral("a'b")), (RemoteScript{"pm2 restart \"$1\"", {"a'b"}}));
    // The values are passed as target and then line count, though the script uses $2 before $1.
    // Without a name the process id is the target.
    EXPECT_EQ(logs(5, QStringLiteral("$(x)"), 100),
              (RemoteScript{"pm2 logs --lines \"$2\" --nostream -- \"$1\" 2>&1", {"$(x)", "100"}}));
    EXPECT_EQ(logs(5, std::nullopt, 100).args, (QStringList{"5", "100"}));

    // Only the npm command forms are split into words. "npm x.js" is taken as a file name and goes
    // to node whole.
    EXPECT_EQ(backgroundProgram(QStringLiteral("npm run dev")), (QStringList{"npm", "run", "dev"}));
    EXPECT_EQ(backgroundProgram(QStringLiteral("npm start")), (QStringList{"npm", "start"}));
    EXPECT_EQ(backgroundProgram(QStringLiteral("app")), (QStringList{"node", "--", "app"}));
    EXPECT_EQ(backgroundProgram(QStringLiteral("npm x.js")), (QStringList{"node", "--", "npm x.js"}));
    const RemoteScript nohup = nohupStart(QStringLiteral("app.js"), std::nullopt, std::nullopt);
    // The first two values are the folder, empty when none is given, and the log file with its
    // default name; the program and its arguments follow.
    EXPECT_EQ(nohup.args, (QStringList{"", "nohup.out", "node", "--", "app.js"}));
    EXPECT_EQ(npmScript(QStringLiteral("-d"), QStringLiteral("dev"), std::nullopt).args,
              (QStringList{"./-d", "npm.log", "npm", "run", "--", "dev"}));
}

TEST(NodeCommands, RefusedValues)
{
    // kill 0 or kill -1 would signal whole process groups.
    for (qint64 pid : {0LL, -1LL, -1234LL}) {
        EXPECT_THROW(stop(pid, std::nullopt), NodeCommandError) << pid;
        EXPECT_THROW(logs(pid, std::nullopt, 100), NodeCommandError) << pid;
    }
    // An empty name is refused and does not fall back to the process id; only nullopt means that
    // no name was given.
    EXPECT_THROW(stop(5, QString()), NodeCommandError);
    // The restart script has no "--" before its value, so a name with a leading dash could be read
    // as an option and is refused.
    EXPECT_THROW(restart(QStringLiteral("--watch")), NodeCommandError);
    EXPECT_THROW(pm2Start(QString(), std::nullopt, std::nullopt, std::nullopt), NodeCommandError);
    EXPECT_THROW(npmScript(QStringLiteral("/d"), QString(), std::nullopt), NodeCommandError);
}

TEST(NodeCommands, HostileValuesArriveWholeAndNeverRun)
{
    LocalShell shell;
    for (const QString &v : kHostile) {
        SCOPED_TRACE(v.toStdString());
        // A path with white space goes to node as an argument: PM2 itself would run it with bash -c.
        const bool spaced = v.contains(QLatin1Char(' ')) || v.contains(QLatin1Char('\n'));
        QStringList expected{QStringLiteral("start"), spaced ? QStringLiteral("node") : notAnOption(v),
                             QStringLiteral("--name=") + v, QStringLiteral("--cwd=") + v, QStringLiteral("--")};
        // The "--" before this one ends the options of pm2; this second one does the same for
        // node, and the path follows it.
        if (spaced) expected << QStringLiteral("--") << v;
        expected << v;
        EXPECT_EQ(shell.run(pm2Start(v, v, v, QStringList{v})), printed(QStringLiteral("pm2"), expected));
        EXPECT_EQ(shell.run(stop(1, v)),
                  printed(QStringLiteral("pm2"), {QStringLiteral("stop"), QStringLiteral("--"), v}));
        if (v.startsWith(QLatin1Char('-'))) {
            EXPECT_THROW(restart(v), NodeCommandError);
        } else {
            EXPECT_EQ(shell.run(restart(v)), printed(QStringLiteral("pm2"), {QStringLiteral("restart"), v}));
        }
        EXPECT_EQ(
            shell.run(logs(1, v, 100)),
            printed(QStringLiteral("pm2"), {QStringLiteral("logs"), QStringLiteral("--lines"), QStringLiteral("100"),
                                            QStringLiteral("--nostream"), QStringLiteral("--"), v}));
        // In the background, with the log file named by the value.
        const QString pid =
            shell.run(nohupStart(v, QStringLiteral("my dir/-sub"), QStringLiteral("out.log"))).trimmed();
        // The script prints the id of the background process. Text that is not a number converts
        // to 0 and fails here.
        EXPECT_GT(pid.toLongLong(), 0);
        // The same log file serves each value, so the exact match also needs every start to
        // replace the old content and not append to it.
        EXPECT_TRUE(waitForFile(shell, QStringLiteral("my dir/-sub/out.log"),
                                printed(QStringLiteral("node"), {QStringLiteral("--"), v})));
        // Checked inside the loop, so that the trace names the value that ran.
        EXPECT_FALSE(shell.pwned());
    }
    // kill is the shell's own: a real process goes away.
    QProcess sleeper;
    // The wait below lasts 5 seconds and the sleep 30, so only the kill can end the process in
    // time; if it fails, the sleep still ends by itself.
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    shell.run(stop(sleeper.processId(), std::nullopt));
    EXPECT_TRUE(sleeper.waitForFinished(5000));
    // Folder, script name and log file are all awkward at once: a space, a leading dash with a
    // command substitution, and another leading dash.
    shell.run(npmScript(QStringLiteral("my dir"), QStringLiteral("-x $(touch pwned)"), QStringLiteral("-n.log")));
    EXPECT_TRUE(waitForFile(shell, QStringLiteral("my dir/-n.log"),
                            printed(QStringLiteral("npm"), {QStringLiteral("run"), QStringLiteral("--"),
                                                            QStringLiteral("-x $(touch pwned)")})));
    EXPECT_FALSE(shell.pwned());
}

TEST(NodeCommands, BackgroundStartInAMissingFolderFails)
{
    LocalShell shell;
    QProcess p;
    const RemoteScript s = nohupStart(QStringLiteral("a.js"), QStringLiteral("no such dir"), std::nullopt);
    p.setWorkingDirectory(shell.workPath());
    // Started directly because LocalShell::run() returns only the output, and this test needs the
    // exit code.
    p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), s.script, QStringLiteral("sh")} + s.args);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_NE(p.exitCode(), 0);
    // Nothing may be printed, since the output of a start is read as a process id.
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}
