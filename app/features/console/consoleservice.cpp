/*
 * Builds a shell script and its positional values for one console command, sends them through the
 * engine and converts the raw result. A directory change also gets a fresh marker, which the
 * script prints before the final directory and split() then looks for. The same marker must
 * therefore go to values() and split(). No shell outlives a command, so the caller passes the
 * working directory each time.
 */
#include "consoleservice.h"

#include "engine/transferengine.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// An empty "$1" skips the cd. When cd fails, exit ends the script with the status of cd, so the
// command never runs in the wrong directory.
const char *const kEnterDirectory = "if [ -n \"$1\" ]; then cd -- \"$1\" || exit; fi\n";

// The last word becomes "$0" of the inner shell.
const char *const kRun = "sh -c \"$2\" sh\n";

// The command runs in its own sh; only after a success does that shell print
// where it ended up.
const char *const kRunAndReport =
    "sh -c 'rc_cmd=$1; rc_mark=$2; shift 2\n"
    "eval \"$rc_cmd\"\n"
    "rc_status=$?\n"
    "if [ \"$rc_status\" -eq 0 ]; then printf \"\\n%s%s\\n\" \"$rc_mark\" \"$(pwd)\"; fi\n"
    "exit \"$rc_status\"' sh \"$2\" \"$3\"\n";

} // namespace

ConsoleService::ConsoleService(Lazy<TransferEngine> engine) : m_engine(std::move(engine)) {}

bool ConsoleService::isDirectoryChange(const QString &command)
{
    // "cd" and "cd /tmp" match, "cdrom" does not. A cd later in the line, as in "ls; cd /tmp",
    // does not count either.
    static const QRegularExpression cd(QStringLiteral("^cd(\\s|$)"));
    return cd.match(command.trimmed()).hasMatch();
}

QString ConsoleService::script(bool directoryChange)
{
    return QLatin1String(kEnterDirectory) + QLatin1String(directoryChange ? kRunAndReport : kRun);
}

QStringList ConsoleService::values(const QString &workingDirectory, const QString &command, const QString &marker)
{
    // "cd -- -x" would still read "-" as the previous directory.
    const QString dir =
        workingDirectory.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + workingDirectory : workingDirectory;
    // The order fixes the numbering in the script: "$1" directory, "$2" command, "$3" marker.
    QStringList v{dir, command};
    if (!marker.isEmpty()) v.append(marker);
    return v;
}

QString ConsoleService::newMarker()
{
    const quint64 a = QRandomGenerator::system()->generate64();
    const quint64 b = QRandomGenerator::system()->generate64();
    // Zero padding keeps each half at 16 hex digits, so the marker's length is constant.
    return QStringLiteral("__varnex_pwd_%1%2__").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0'));
}

ConsoleCommandResult ConsoleService::split(const SshCommandResult &raw, const QString &marker)
{
    ConsoleCommandResult r;
    r.exitCode = raw.exitCode;
    r.stdoutText = QString::fromUtf8(raw.stdoutData);
    r.stderrText = QString::fromUtf8(raw.stderrData);
    if (marker.isEmpty()) return r;
    // The last match is taken because the script prints its marker after the command's own output.
    // With marker M, "hi\n\nM/tmp\n" matches at 3: the text is cut back to "hi\n" and the tail
    // becomes "/tmp".
    const qsizetype at = r.stdoutText.lastIndexOf(QLatin1Char('\n') + marker);
    if (at < 0) return r;
    const QString tail = r.stdoutText.mid(at + 1 + marker.size()).trimmed();
    r.stdoutText.truncate(at);
    if (raw.exitCode == 0 && !tail.isEmpty()) r.newDirectory = tail.section(QLatin1Char('\n'), -1);
    return r;
}

QCoro::Task<ConsoleCommandResult> ConsoleService::execute(ConnectionParams conn, QString workingDirectory,
                                                          QString command)
{
    const bool change = isDirectoryChange(command);
    const QString marker = change ? newMarker() : QString();
    // Named before the wait: g++ 12 mishandles temporaries inside co_await.
    const QString text = script(change);
    const QStringList args = values(workingDirectory, command, marker);
    const std::shared_ptr<TransferEngine> engine = m_engine();
    const SshCommandResult raw = co_await engine->executeSshScript(conn, text, args);
    co_return split(raw, marker);
}
