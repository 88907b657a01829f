/*
 * Runs the console session: it takes a command from the field, executes it through the service
 * inside the trust prompt, and prints the outcome to the line model. The directory reported by one
 * command is the starting point of the next. Every command start and every interrupt of a running
 * command raises a generation number, and a result is used only if its number is still current.
 * Saved commands are read once at construction and written back after each addition or removal.
 * Code that resumes after a wait first checks that the controller still exists.
 */
#include "sshconsolecontroller.h"

#include "base/store/box.h"
#include "consoleservice.h"
#include "core/router/approuter.h"
#include "core/servers/notconnectederror.h"
#include "core/trust/runwithtrustprompt.h"
#include "engine/apierror.h"
#include "l10n/l10n.h"
#include "shared/controls/qmldialogpresenter.h"
#include "shared/controls/vxsnackbar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {
// An ApiError supplies its own text; other exceptions fall back to what().
QString errorText(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}
} // namespace

// The path is read from m_inputs because the parameter has been moved from by then. This relies on
// m_inputs being declared before m_workingDirectory.
SshConsoleController::SshConsoleController(Inputs inputs, Uses uses, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_uses(std::move(uses)), m_lines(new ConsoleLineModel(this)),
      m_saved(new SavedCommandModel(this)), m_workingDirectory(m_inputs.initialPath)
{
    loadSaved();
    const ConnectionParams c = m_inputs.connection.value_or(ConnectionParams{});
    print(l10n::text("ssh_consoleBanner", {{QStringLiteral("user"), c.username},
                                           {QStringLiteral("host"), c.host},
                                           {QStringLiteral("port"), c.port}}),
          ConsoleLineType::info);
    print(qtTrId("ssh_consoleHelpText"), ConsoleLineType::info);
    print(QString(), ConsoleLineType::info);
}

SshConsoleController::~SshConsoleController() = default;

void SshConsoleController::setDialogPresenter(std::shared_ptr<DialogPresenter> presenter)
{
    m_dialogs = std::move(presenter);
}

DialogPresenter &SshConsoleController::dialogs()
{
    // The QML presenter is made only on first use, so one set beforehand takes its place.
    if (!m_dialogs) m_dialogs = std::make_shared<QmlDialogPresenter>();
    return *m_dialogs;
}

QString SshConsoleController::title() const
{
    return l10n::text("ssh_consoleHeader", {{QStringLiteral("server"), m_inputs.serverName}});
}

QString SshConsoleController::directoryText() const
{
    return m_workingDirectory.isEmpty() ? QStringLiteral("~") : m_workingDirectory;
}

void SshConsoleController::setShowSavedPanel(bool on)
{
    if (on == m_showSavedPanel) return;
    m_showSavedPanel = on;
    Q_EMIT changed();
}

void SshConsoleController::print(const QString &text, ConsoleLineType type) { m_lines->append({{text, type}}); }

void SshConsoleController::printBlock(const QString &text, ConsoleLineType type)
{
    if (text.trimmed().isEmpty()) return;
    // Trailing white space is cut but leading space stays, as it may align columns. "  a\n\nb\n"
    // gives three lines: "  a", an empty one and "b".
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    QList<ConsoleLine> lines;
    for (const QString &part : text.left(end).split(QLatin1Char('\n'))) lines.append({part, type});
    m_lines->append(lines);
}

QCoro::Task<void> SshConsoleController::executeCommand(QString command)
{
    const QString c = command.trimmed();
    if (c.isEmpty()) co_return;
    // Only a repeat of the latest entry is left out; the same command further back is added again.
    if (m_history.isEmpty() || m_history.last() != c) m_history.append(c);
    m_historyIndex = -1;
    print(QStringLiteral("$ ") + c, ConsoleLineType::command);
    // Remembered locally so that the check after the wait can tell whether a later command or an
    // interrupt has superseded this one.
    const int generation = ++m_commandGeneration;
    m_isExecuting = true;
    Q_EMIT changed();

    // The controller may be destroyed during the wait. What the action needs is therefore copied
    // into locals, and no member is touched afterwards until the guard has been checked.
    const QPointer<SshConsoleController> guard(this);
    const auto service = m_uses.service;
    const std::optional<ConnectionParams> conn = m_inputs.connection;
    const QString dir = m_workingDirectory;
    std::optional<ConsoleCommandResult> result;
    QString failure;
    try {
        // Thrown inside the try block so that a missing connection is printed like any other
        // failure.
        if (!conn) throw NotConnectedError();
        // Named before the wait: g++ 12 mishandles temporaries inside co_await.
        const QPointer<QObject> context(this);
        const std::function<QCoro::Task<ConsoleCommandResult>()> action = [service, conn, dir, c] {
            return service->execute(*conn, dir, c);
        };
        const std::shared_ptr<TrustPromptPresenter> prompt = m_uses.trustPrompt;
        result = co_await runWithTrustPrompt<ConsoleCommandResult>(context, action, prompt);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // A dropped result prints nothing and leaves the working directory alone. It must not reset
    // m_isExecuting either, since that flag may by now belong to a newer command.
    if (!guard || m_closed || generation != m_commandGeneration) co_return;
    if (result) {
        // Left unchanged when no directory was reported, so a failed cd keeps the console where it
        // was.
        if (result->newDirectory) m_workingDirectory = *result->newDirectory;
        printBlock(result->stdoutText, ConsoleLineType::stdoutLine);
        printBlock(result->stderrText, ConsoleLineType::stderrLine);
        // A non-zero exit is still a result: its output is printed first, then the code.
        if (result->exitCode != 0)
            print(QStringLiteral("Exit code: ") + QString::number(result->exitCode), ConsoleLineType::error);
    } else {
        print(QStringLiteral("Error: ") + failure, ConsoleLineType::error);
    }
    m_isExecuting = false;
    Q_EMIT changed();
    Q_EMIT focusRequested();
}

QVariant SshConsoleController::historyPrevious()
{
    if (m_history.isEmpty()) return {};
    // An index of -1 means that no entry is being browsed. With entries a, b, c, repeated calls
    // give c, b, a and then stay at a.
    if (m_historyIndex == -1)
        m_historyIndex = int(m_history.size()) - 1;
    else if (m_historyIndex > 0)
        --m_historyIndex;
    return m_history.at(m_historyIndex);
}

QVariant SshConsoleController::historyNext()
{
    if (m_historyIndex == -1) return {};
    if (m_historyIndex < m_history.size() - 1) return m_history.at(++m_historyIndex);
    // Past the newest entry, browsing ends and the empty string clears the field. This differs
    // from the invalid value above, which leaves the field as it is.
    m_historyIndex = -1;
    return QString();
}

bool SshConsoleController::interrupt(const QString &fieldText)
{
    if (m_isExecuting) {
        // This only ends the waiting: nothing is sent to the server, and the raised number makes
        // executeCommand() drop the result when it arrives. The field is kept, as it may already
        // hold the next command.
        ++m_commandGeneration;
        print(QStringLiteral("^C"), ConsoleLineType::command);
        print(qtTrId("ssh_stoppedWaiting"), ConsoleLineType::info);
        m_isExecuting = false;
        Q_EMIT changed();
        Q_EMIT focusRequested();
        return false;
    }
    // With nothing running, the abandoned text is echoed as a shell would: "ls" prints "$ ls^C".
    print(fieldText.isEmpty() ? QStringLiteral("^C") : QStringLiteral("$ ") + fieldText + QStringLiteral("^C"),
          ConsoleLineType::command);
    m_historyIndex = -1;
    Q_EMIT focusRequested();
    return true;
}

QString SshConsoleController::outputText() const
{
    QStringList texts;
    for (const ConsoleLine &l : m_lines->lines()) texts.append(l.text);
    return texts.join(QLatin1Char('\n'));
}

void SshConsoleController::copyOutput()
{
    if (auto *clipboard = QGuiApplication::clipboard()) clipboard->setText(outputText());
    VXSnackbar::instance()->show(qtTrId("ssh_outputCopied"));
    Q_EMIT notified(qtTrId("ssh_outputCopied"));
}

void SshConsoleController::clearOutput() { m_lines->clear(); }

void SshConsoleController::loadSaved()
{
    try {
        if (m_uses.box) m_box = m_uses.box();
    } catch (const std::exception &) {
        m_box.reset(); // saved commands are then neither read nor written
    }
    if (!m_box) return;
    const QVariant stored = m_box->get(QStringLiteral("saved_") + m_inputs.serverId);
    // A key that was never written gives no string, so the list stays empty.
    if (stored.typeId() != QMetaType::QString) return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return;
    QList<SavedCommand> list;
    for (const QJsonValue &v : doc.array()) {
        // One entry that is not an object discards the whole stored list, so the model is never
        // filled in part.
        if (!v.isObject()) return;
        list.append(SavedCommand::fromJson(v.toObject()));
    }
    m_saved->setCommands(list);
}

void SshConsoleController::storeSaved()
{
    // Without an open box, changes to the saved commands last only as long as this controller.
    if (!m_box || !m_box->isOpen()) return;
    QJsonArray array;
    for (const SavedCommand &c : m_saved->commands()) array.append(c.toJson());
    try {
        // The whole list is rewritten under the server's key, so each server has its own.
        m_box->put(QStringLiteral("saved_") + m_inputs.serverId,
                   QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &) {
        // A store that refuses the change keeps the old list; the console goes on.
    }
}

bool SshConsoleController::addSaved(const QString &label, const QString &command)
{
    const QString l = label.trimmed();
    if (l.isEmpty()) return false;
    QList<SavedCommand> list = m_saved->commands();
    list.append({l, command});
    // The model is updated before storing because storeSaved() reads the list back from it.
    m_saved->setCommands(list);
    storeSaved();
    return true;
}

QCoro::Task<bool> SshConsoleController::saveCurrentNow(QString fieldText)
{
    const QString command = fieldText.trimmed();
    if (command.isEmpty()) co_return false;
    const QPointer<SshConsoleController> guard(this);
    InputDialogRequest request;
    request.title = qtTrId("ssh_saveCommand");
    request.label = qtTrId("ssh_commandLabel");
    request.hint = qtTrId("ssh_commandLabelHint");
    request.initialValue = command;
    request.message = qtTrId("ssh_command") + QStringLiteral(": ") + command;
    request.confirmLabel = qtTrId("common_save");
    DialogPresenter &presenter = dialogs();
    const std::optional<QString> label = co_await presenter.input(request);
    // The guard comes first, as the controller may have gone while the dialog was open. A
    // cancelled dialog gives no label, and addSaved() turns down a blank one.
    if (!guard || !label) co_return false;
    co_return addSaved(*label, command);
}

void SshConsoleController::deleteSaved(int index)
{
    QList<SavedCommand> list = m_saved->commands();
    // The index comes from the view, so one outside the list is ignored.
    if (index < 0 || index >= list.size()) return;
    list.removeAt(index);
    m_saved->setCommands(list);
    storeSaved();
}

QString SshConsoleController::savedCommandAt(int index) const
{
    const QList<SavedCommand> &list = m_saved->commands();
    return index >= 0 && index < list.size() ? list.at(index).command : QString();
}

void SshConsoleController::close()
{
    // Set before the signal and the navigation, so a command still waiting prints nothing once the
    // console is closed.
    m_closed = true;
    Q_EMIT closed();
    if (m_uses.router) m_uses.router->popOr(QStringLiteral("/browser/") + m_inputs.serverId);
}
