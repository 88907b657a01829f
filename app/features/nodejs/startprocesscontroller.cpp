/*
 * Turns the start dialog's form into one call on ProcessActions. Changes to the form are announced
 * through changed(), and the error getters stay empty until the first startNow() sets m_validated.
 * startNow() then picks one of six calls by mode and withPm2(), with m_starting keeping a second
 * start out. The dialog may be gone before the call ends, so members are touched afterwards only
 * behind a QPointer check.
 */
#include "startprocesscontroller.h"

#include "nodejsnotifiers.h"

#include <QPointer>

namespace {
// An empty field means "not given". A field of spaces is passed on as typed.
std::optional<QString> orNone(const QString &field)
{
    return field.isEmpty() ? std::nullopt : std::optional<QString>(field);
}
} // namespace

// PM2 begins switched on exactly when it is available. Switching it on without that has no effect
// on withPm2().
StartProcessController::StartProcessController(QString serverId, bool pm2Available,
                                               std::shared_ptr<ProcessActions> actions, QObject *parent)
    : QObject(parent), m_serverId(std::move(serverId)), m_pm2Available(pm2Available), m_actions(std::move(actions)),
      m_usePm2(pm2Available)
{}

void StartProcessController::setMode(int mode)
{
    // The range check relies on NpmStart being the first Mode and NodeScript the last.
    if (mode < NpmStart || mode > NodeScript || mode == m_mode) return;
    m_mode = mode;
    Q_EMIT changed();
}

QString StartProcessController::modeDescription() const
{
    switch (m_mode) {
    case NpmScript: return qtTrId("nodejs_modeNpmScriptDesc");
    case NodeScript: return qtTrId("nodejs_modeNodeScriptDesc");
    default: return qtTrId("nodejs_modeNpmStartDesc");
    }
}

void StartProcessController::setUsePm2(bool on)
{
    if (m_usePm2 == on) return;
    m_usePm2 = on;
    Q_EMIT changed();
}

QString StartProcessController::workingDirectoryError() const
{
    // Before the first start attempt this is empty, later it follows the field as it is edited.
    if (!m_validated || !workingDirectoryRequired() || !m_workingDirectory.isEmpty()) return {};
    return qtTrId("nodejs_workingDirRequired");
}

QString StartProcessController::scriptNameError() const
{
    if (!m_validated || m_mode != NpmScript || !m_scriptName.isEmpty()) return {};
    return qtTrId("nodejs_scriptNameRequired");
}

QString StartProcessController::scriptPathError() const
{
    if (!m_validated || m_mode != NodeScript || !m_scriptPath.isEmpty()) return {};
    return qtTrId("nodejs_scriptPathRequired");
}

bool StartProcessController::valid() const
{
    return workingDirectoryError().isEmpty() && scriptNameError().isEmpty() && scriptPathError().isEmpty();
}

QCoro::Task<bool> StartProcessController::startNow()
{
    if (m_starting) co_return false;
    // Must be set before valid(), because the error getters return "" until then and an empty form
    // would pass.
    m_validated = true;
    if (!valid()) {
        Q_EMIT changed();
        co_return false;
    }
    // Becomes null if the controller is destroyed during the wait.
    const QPointer<StartProcessController> guard(this);
    m_starting = true;
    m_error.clear();
    Q_EMIT changed();
    // Local copies keep ProcessActions alive and the values fixed while the call runs, whatever
    // happens to the form.
    const auto actions = m_actions;
    const QString server = m_serverId;
    const auto name = orNone(m_processName);
    const auto log = orNone(m_logFile);
    const auto dir = orNone(m_workingDirectory);
    // Every value is named before the wait: g++ 12 mishandles temporaries inside co_await.
    const QString npm = QStringLiteral("npm");
    const std::optional<QStringList> startArgs = QStringList{QStringLiteral("--"), QStringLiteral("start")};
    // With the script name "build" the arguments are "--", "run", "build", and npm is the script
    // given to PM2.
    const std::optional<QStringList> runArgs = QStringList{QStringLiteral("--"), QStringLiteral("run"), m_scriptName};
    const std::optional<QStringList> noArgs;
    const QString npmStart = QStringLiteral("npm start");
    const QString scriptName = m_scriptName;
    const QString scriptPath = m_scriptPath;
    const QString workingDirectory = m_workingDirectory;
    const bool pm2 = withPm2();
    const int mode = m_mode;
    try {
        if (mode == NpmStart && pm2)
            co_await actions->startProcess(npm, name, dir, server, startArgs);
        else if (mode == NpmStart)
            co_await actions->startProcessNohup(npmStart, dir, log, server);
        else if (mode == NpmScript && pm2)
            co_await actions->startProcess(npm, name, dir, server, runArgs);
        else if (mode == NpmScript)
            co_await actions->startNpmScript(workingDirectory, scriptName, log, server);
        else if (pm2)
            co_await actions->startProcess(scriptPath, name, dir, server, noArgs);
        else
            co_await actions->startProcessNohup(scriptPath, dir, log, server);
    } catch (const std::exception &e) {
        if (!guard) co_return false;
        m_starting = false;
        m_error = nodeErrorText(e);
        Q_EMIT changed();
        co_return false;
    }
    // The process did start, so the result is true even with the dialog gone, but no signal is
    // sent.
    if (!guard) co_return true;
    m_starting = false;
    // m_starting is already false here, so receivers of both signals see the start as over.
    Q_EMIT changed();
    Q_EMIT finished(true);
    co_return true;
}
