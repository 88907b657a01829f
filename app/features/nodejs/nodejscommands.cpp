/*
 * Builds shell scripts paired with the values for their positional parameters, and runs nothing
 * itself. Starting, stopping, restarting and reading logs first refuse unusable names, pids or
 * line counts by throwing NodeCommandError. pm2Start puts its script together piece by piece
 * because its number of arguments varies; the other scripts are fixed texts. nohupStart and
 * npmScript both go through background, which supplies one shared script with the folder, the log
 * file and the program.
 */
#include "nodejscommands.h"

#include <QRegularExpression>
#include <algorithm>

namespace nodejscommands {

namespace {

// The braces matter from the tenth value on: sh reads "$10" as "$1" followed by a 0.
QString positional(int n) { return QStringLiteral("\"${") + QString::number(n) + QStringLiteral("}\""); }

void checkPid(qint64 pid)
{
    // kill 0 or a negative pid would signal whole process groups.
    if (pid <= 0) throw NodeCommandError("The process id is not a positive number");
}

void checkName(const QString &name)
{
    if (name.isEmpty()) throw NodeCommandError("The PM2 name is empty");
}

// The script the background starts share: $1 folder ("" = none), $2 log
// file, then the program and its arguments.
const char *const kBackgroundScript = "if [ -n \"$1\" ]; then cd -- \"$1\" || exit 1; fi\n"
                                      "rc_log=$2\n"
                                      "shift 2\n"
                                      "nohup \"$@\" > \"$rc_log\" 2>&1 &\n"
                                      "echo $!\n";

} // namespace

QString notAnOption(const QString &path)
{
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

QList<RemoteScript> detection()
{
    // The echo after || gives an empty line and exit status 0 when a tool is absent, so a missing
    // tool does not look like a failed command.
    return {{QStringLiteral("node --version 2>/dev/null || echo \"\""), {}},
            {QStringLiteral("npm --version 2>/dev/null || echo \"\""), {}},
            {QStringLiteral("pm2 --version 2>/dev/null || echo \"\""), {}},
            {QStringLiteral("which node 2>/dev/null || echo \"\""), {}}};
}

RemoteScript pm2List() { return {QStringLiteral("pm2 jlist 2>/dev/null || echo \"[]\""), {}}; }

RemoteScript processTable()
{
    // The pattern [n]ode matches the text node but not its own spelling, which keeps this grep's
    // command line out. When no line is left the last grep ends with status 1, so an empty table
    // comes with a non-zero exit.
    return {QStringLiteral("ps aux | grep -E \"[n]ode|[n]pm\" | grep -v \"pm2\" | grep -v grep"), {}};
}

QString defaultPm2Name(const QString &script)
{
    // "/srv/api/server.js" gives "server". A path that ends in "/" gives an empty name, which
    // pm2Start then refuses.
    QString name = script.section(QLatin1Char('/'), -1);
    name.remove(QStringLiteral(".js"));
    name.remove(QStringLiteral(".mjs"));
    return name;
}

RemoteScript pm2Start(const QString &script, const std::optional<QString> &name, const std::optional<QString> &cwd,
                      const std::optional<QStringList> &args)
{
    if (script.isEmpty()) throw NodeCommandError("The script is empty");
    const QString appName = name.value_or(defaultPm2Name(script));
    checkName(appName);
    RemoteScript r;
    // "--name=VALUE" is one word: a name starting with "-" stays the value.
    r.script = QStringLiteral("pm2 start \"$1\" \"--name=$2\"");
    // PM2 runs a script whose path holds white space with `bash -c`: such a
    // script is handed to node as an argument instead, which no shell reads.
    const bool spaced = std::any_of(script.cbegin(), script.cend(), [](QChar c) { return c.isSpace(); });
    QStringList values = args.value_or(QStringList());
    // With "/srv/my app/a.js", the argument x and no folder, the values are node, a, --, the path
    // and x, and the script ends in -- "${3}" "${4}" "${5}". The first -- ends PM2's options, the
    // second ends node's.
    if (spaced) values = QStringList{QStringLiteral("--"), script} + values;
    r.args = {spaced ? QStringLiteral("node") : notAnOption(script), appName};
    // The folder must be appended before the other values: its place is fixed as $3, while theirs
    // follow from the size of the list.
    if (cwd) {
        r.args.append(*cwd);
        r.script += QStringLiteral(" \"--cwd=$3\"");
    }
    if (!values.isEmpty()) {
        r.script += QStringLiteral(" --");
        for (const QString &a : std::as_const(values)) {
            r.args.append(a);
            r.script += QLatin1Char(' ') + positional(int(r.args.size()));
        }
    }
    return r;
}

QStringList backgroundProgram(const QString &script)
{
    const bool js = script.endsWith(QLatin1String(".js")) || script.endsWith(QLatin1String(".mjs"));
    if (!js && (script == QLatin1String("npm start") || script.startsWith(QLatin1String("npm ")))) {
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        return script.split(spaces, Qt::SkipEmptyParts);
    }
    return {QStringLiteral("node"), QStringLiteral("--"), script};
}

RemoteScript background(const QStringList &program, const std::optional<QString> &cwd,
                        const std::optional<QString> &logFile, const QString &defaultLog)
{
    RemoteScript r;
    r.script = QLatin1String(kBackgroundScript);
    // An absent folder still fills $1 with an empty string, so the log file stays $2 and the
    // program is what remains after the script's shift 2.
    r.args = {cwd ? notAnOption(*cwd) : QString(), logFile.value_or(defaultLog)};
    r.args += program;
    return r;
}

RemoteScript nohupStart(const QString &script, const std::optional<QString> &cwd, const std::optional<QString> &logFile)
{
    if (script.isEmpty()) throw NodeCommandError("The script is empty");
    return background(backgroundProgram(script), cwd, logFile, QStringLiteral("nohup.out"));
}

RemoteScript npmScript(const QString &cwd, const QString &scriptName, const std::optional<QString> &logFile)
{
    if (scriptName.isEmpty()) throw NodeCommandError("The script name is empty");
    // After "--" npm reads the name as the script's, even one starting with "-".
    return background({QStringLiteral("npm"), QStringLiteral("run"), QStringLiteral("--"), scriptName}, cwd, logFile,
                      QStringLiteral("npm.log"));
}

RemoteScript stop(qint64 pid, const std::optional<QString> &pm2Name)
{
    // A given name wins over the pid, which is then neither checked nor used.
    if (pm2Name) {
        checkName(*pm2Name);
        return {QStringLiteral("pm2 stop -- \"$1\""), {*pm2Name}};
    }
    checkPid(pid);
    return {QStringLiteral("kill \"$1\""), {QString::number(pid)}};
}

RemoteScript restart(const QString &pm2Name)
{
    checkName(pm2Name);
    // PM2's restart drops every name that follows "--", so a name that
    // would read as an option cannot be given safely.
    if (pm2Name.startsWith(QLatin1Char('-')))
        throw NodeCommandError("A PM2 process whose name starts with \"-\" cannot be restarted by name");
    return {QStringLiteral("pm2 restart \"$1\""), {pm2Name}};
}

RemoteScript logs(qint64 pid, const std::optional<QString> &pm2Name, int lines)
{
    if (lines <= 0) throw NodeCommandError("The line count is not a positive number");
    if (pm2Name) {
        checkName(*pm2Name);
        return {QStringLiteral("pm2 logs --lines \"$2\" --nostream -- \"$1\" 2>&1"),
                {*pm2Name, QString::number(lines)}};
    }
    checkPid(pid);
    // fd/1 links to the process's standard output, and -f holds when it leads to a regular file. A
    // pipe or terminal takes the else branch, because tail would wait there for an end that may
    // not come.
    return {QStringLiteral("if [ -f \"/proc/$1/fd/1\" ]; then\n"
                           "  tail -n \"$2\" \"/proc/$1/fd/1\" 2>/dev/null || echo \"\"\n"
                           "else\n"
                           "  echo \"No logs available for PID $1\"\n"
                           "fi\n"),
            {QString::number(pid), QString::number(lines)}};
}

} // namespace nodejscommands
