#pragma once
// Runs the console's commands: one non-interactive SSH command each, through
// the engine's script path. The console's working directory reaches the
// server as a value ("$1"), never as shell text; the user's command text
// ("$2") is run by `sh -c` (POSIX sh on the server, whatever the login shell
// is). For a directory change the same shell then prints its new working
// directory after a random marker, so the command runs once and the new
// directory is only taken when it exited with 0.
#include "base/lifetimes/lazy.h"
#include "engine/enginerecords.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class TransferEngine;

struct ConsoleCommandResult
{
    int exitCode = 0;
    QString stdoutText; // without the marker and directory line
    QString stderrText;
    // The directory the command left the shell in (directory changes that exited with 0).
    std::optional<QString> newDirectory;
};

class ConsoleService
{
public:
    explicit ConsoleService(Lazy<TransferEngine> engine);

    // The trimmed command is "cd" or starts with "cd" and white space.
    static bool isDirectoryChange(const QString &command);
    // The script and its values for `command` run in `workingDirectory` ("":
    // the login directory); `marker` is set for directory changes only.
    static QString script(bool directoryChange);
    static QStringList values(const QString &workingDirectory, const QString &command, const QString &marker);
    // Separates the marker line from what the command printed.
    static ConsoleCommandResult split(const SshCommandResult &raw, const QString &marker);
    static QString newMarker();

    QCoro::Task<ConsoleCommandResult> execute(ConnectionParams conn, QString workingDirectory, QString command);

private:
    Lazy<TransferEngine> m_engine;
};
