#pragma once
// The remote commands of the Node.js service. Each is a POSIX sh script run
// through the engine's script path: every value (script, name, folder, log
// file, pid) is one of its positional parameters "$1", "$2", ..., never part
// of a command line, so no shell (the login shell may be fish or tcsh) reads
// a value as code. Values that would start with "-" are passed as "./-..." or
// after "--", so none becomes an option; a pid is checked to be a positive
// number before it is used.
#include <QStringList>
#include <optional>
#include <stdexcept>

struct RemoteScript
{
    QString script;
    QStringList args;
    bool operator==(const RemoteScript &) const = default;
};

// A value the commands refuse (a pid that is not a positive number, an
// empty script or name). Its what() is the message shown to the user.
class NodeCommandError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

namespace nodejscommands {

// node, npm and PM2 versions and the path of node, in this order.
QList<RemoteScript> detection();
RemoteScript pm2List();
RemoteScript processTable();

// The PM2 name used when none is given: the script's last "/"-separated
// component without ".js" and then without ".mjs".
QString defaultPm2Name(const QString &script);

// `pm2 start SCRIPT --name=NAME [--cwd=DIR] [-- ARGS...]`; a script path with
// white space starts as `pm2 start node ... -- -- SCRIPT ARGS...` (PM2 would
// hand such a path to `bash -c`).
RemoteScript pm2Start(const QString &script, const std::optional<QString> &name, const std::optional<QString> &cwd,
                      const std::optional<QStringList> &args);
// The program started in the background for `script`: "npm ..." runs npm
// with the script's further words as its arguments, anything else runs
// `node -- SCRIPT`.
QStringList backgroundProgram(const QString &script);
// Starts `program` under nohup in `cwd` (none: the login folder) with its
// output in `logFile` (none: `defaultLog`); prints the pid.
RemoteScript background(const QStringList &program, const std::optional<QString> &cwd,
                        const std::optional<QString> &logFile, const QString &defaultLog);
RemoteScript nohupStart(const QString &script, const std::optional<QString> &cwd,
                        const std::optional<QString> &logFile);
RemoteScript npmScript(const QString &cwd, const QString &scriptName, const std::optional<QString> &logFile);

RemoteScript stop(qint64 pid, const std::optional<QString> &pm2Name);
RemoteScript restart(const QString &pm2Name);
RemoteScript logs(qint64 pid, const std::optional<QString> &pm2Name, int lines);

// "./" before a value that starts with "-" (a path then still names the same file).
QString notAnOption(const QString &path);

} // namespace nodejscommands
