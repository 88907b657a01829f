/*
 * Runs the updater's state machine: checking, downloading and installing each move m_state on, and
 * the UI properties are read from it. State changes go through setState(), which signals them and
 * keeps the "up to date" timer and the manual install path in step. The network and file work is
 * awaited from UpdateService, whose failures become the error status or, for a silent check, idle.
 * The notifier can be destroyed or its state changed during an await, so the coroutines check a
 * QPointer, and downloads also a run number, before touching members again.
 */
#include "updatenotifier.h"

#include "updatefailure.h"
#include "updateservice.h"

#include "base/lifetimes/qmlsingleton.h"
#include "base/utils/byteformat.h"
#include "base/utils/signalwait.h"
#include "core/settings/settingsnotifier.h"
#include "l10n/l10n.h"

UpdateNotifier::UpdateNotifier(std::shared_ptr<UpdateService> service, std::shared_ptr<SettingsNotifier> settings,
                               Timing timing, QObject *parent)
    : UpdateCheck(parent), m_service(std::move(service)), m_settings(std::move(settings)), m_timing(timing)
{
    m_firstTimer.setSingleShot(true);
    m_upToDateTimer.setSingleShot(true);
    connect(&m_firstTimer, &QTimer::timeout, this, &UpdateNotifier::automaticCheck);
    connect(&m_periodicTimer, &QTimer::timeout, this, &UpdateNotifier::automaticCheck);
    connect(&m_upToDateTimer, &QTimer::timeout, this, [this] {
        if (m_state.status == UpdateStatus::upToDate) setState(m_state.with(UpdateStatus::idle));
    });
}

// The timers stop with their owner; running coroutines see the notifier gone.
UpdateNotifier::~UpdateNotifier() = default;

UpdateNotifier *UpdateNotifier::create(QQmlEngine *, QJSEngine *) { return QmlSingleton<UpdateNotifier>::create(); }

void UpdateNotifier::startAutomaticChecks()
{
    if (!m_service->installer().checksForUpdates()) return;
    m_firstTimer.start(m_timing.firstCheck);
    // Both timers start now, so with the defaults the checks come after 5 seconds and then at 6,
    // 12 and 18 hours from this call.
    m_periodicTimer.start(m_timing.period);
}

void UpdateNotifier::automaticCheck()
{
    // Read at each tick, so changing the setting takes effect without restarting the timers.
    if (!m_settings->state().checkForUpdates) return;
    // Dropping the task does not stop the coroutine: a QCoro task runs on by itself, and its
    // outcome arrives through the state.
    auto check = checkForUpdates(true);
    Q_UNUSED(check);
}

void UpdateNotifier::setState(UpdateState next)
{
    // An equal state emits nothing, so bindings are not evaluated again for no change.
    if (next == m_state) return;
    // Leaving upToDate ends its display time; a timer left running could cut a later "up to date"
    // message short.
    if (next.status != UpdateStatus::upToDate) m_upToDateTimer.stop();
    // The path belongs to one finished download, so a new offer, a new download or a dismissal
    // drops it. readyToInstall keeps it, because that is the status in which it is shown.
    if (next.status == UpdateStatus::idle || next.status == UpdateStatus::available ||
        next.status == UpdateStatus::downloading)
        m_manualInstallPath.clear();
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

QCoro::Task<std::optional<UpdateInfo>> UpdateNotifier::checkForUpdates(bool silent)
{
    // A check would overwrite the status of the running download or install, so the update already
    // known is returned.
    if (m_state.status == UpdateStatus::downloading || m_state.status == UpdateStatus::installing)
        co_return m_state.updateInfo;
    // The caller that started the check has set its silent flag; those who join it share that
    // choice. The local shared_ptr keeps the flight alive after m_flight is reset.
    if (m_flight) {
        // A check already runs: its result is everybody's.
        std::shared_ptr<UpdateCheckFlight> flight = m_flight;
        if (!flight->done) {
            auto waiting = SignalWait::nextEmission(flight.get(), &UpdateCheckFlight::finished);
            co_await std::move(waiting);
        }
        co_return flight->result;
    }
    auto flight = std::make_shared<UpdateCheckFlight>();
    // Set before runCheck() starts: the coroutine runs at once and emits stateChanged, and a
    // handler that asks for a check must find this flight.
    m_flight = flight;
    QPointer<UpdateNotifier> self(this);
    auto running = runCheck(silent);
    std::optional<UpdateInfo> result = co_await std::move(running);
    // The result and done are set before finished() wakes the waiters, who read them right away.
    // m_flight is reset before that too, so a check started by a waiter is a new one.
    flight->result = result;
    flight->done = true;
    if (self && self->m_flight == flight) self->m_flight.reset();
    Q_EMIT flight->finished();
    co_return result;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateNotifier::runCheck(bool silent)
{
    QPointer<UpdateNotifier> self(this);
    setState(m_state.with(UpdateStatus::checking));
    const QString channel = m_settings->state().updateChannel;
    std::optional<UpdateInfo> info;
    std::optional<QString> failure;
    try {
        auto asking = m_service->checkForUpdates(channel);
        info = co_await std::move(asking);
    } catch (const UpdateFailure &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // After the await the notifier may be gone, so no member is touched before this test.
    if (!self) co_return std::nullopt;
    if (failure) {
        setState(silent ? m_state.with(UpdateStatus::idle) : m_state.with(UpdateStatus::error, failure));
        co_return std::nullopt;
    }
    // An offer older than the running version counts as no update: with 1.3.0 running, 1.2.9 ends
    // in the branch below.
    if (info && isOffered(*info)) {
        UpdateState next = m_state.with(UpdateStatus::available);
        next.updateInfo = info;
        // Progress left from an earlier download must not show beside the new offer.
        next.progress.reset();
        setState(std::move(next));
        co_return info;
    }
    if (silent) {
        setState(m_state.with(UpdateStatus::idle));
    } else {
        setState(m_state.with(UpdateStatus::upToDate));
        m_upToDateTimer.start(m_timing.upToDateShown);
    }
    co_return std::nullopt;
}

QCoro::Task<void> UpdateNotifier::downloadUpdate()
{
    if (!m_state.updateInfo || m_state.status == UpdateStatus::downloading) co_return;
    if (!installsUpdates()) co_return;
    QPointer<UpdateNotifier> self(this);
    // The status alone cannot tell two downloads apart. If run 1 is dismissed and run 2 started,
    // the status is downloading again, but 1 no longer equals m_downloadRun, so run 1 stops and
    // leaves the state alone.
    const quint64 run = ++m_downloadRun;
    // A copy, because a state change during the await may replace updateInfo.
    const UpdateInfo info = *m_state.updateInfo;
    UpdateState next = m_state.with(UpdateStatus::downloading);
    next.progress = UpdateProgress{0, 0};
    setState(std::move(next));

    const auto stillThisDownload = [self, run] {
        return self && self->m_downloadRun == run && self->m_state.status == UpdateStatus::downloading;
    };
    std::optional<QString> failure;
    bool completed = false;
    try {
        auto downloading = m_service->downloadUpdate(info, [self, stillThisDownload](const UpdateProgress &p) {
            // A dismissed or cancelled download stops at its next chunk.
            if (!stillThisDownload()) return false;
            // Copies the current state and changes its progress alone, so setState() can compare
            // and signal. Returning false makes the service discard its partial file.
            UpdateState progressed = self->m_state;
            progressed.progress = p;
            self->setState(std::move(progressed));
            return true;
        });
        completed = co_await std::move(downloading);
    } catch (const UpdateFailure &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // A dismissed or superseded download ends here, and its late result or failure is not shown.
    if (!stillThisDownload()) co_return;
    if (failure) {
        setState(m_state.with(UpdateStatus::error, failure));
    } else if (completed) {
        setState(m_state.with(UpdateStatus::readyToInstall));
    }
}

QCoro::Task<void> UpdateNotifier::installUpdate()
{
    if (!m_state.updateInfo || !installsUpdates()) co_return;
    if (m_state.status == UpdateStatus::installing) co_return;
    QPointer<UpdateNotifier> self(this);
    const UpdateInfo info = *m_state.updateInfo;
    // Set before the await, so a second call returns at the check above and dismissUpdate() leaves
    // the install alone.
    setState(m_state.with(UpdateStatus::installing));
    std::optional<QString> failure;
    InstallOutcome outcome = InstallOutcome::handedToSystem;
    try {
        auto installing = m_service->installUpdate(info);
        outcome = co_await std::move(installing);
    } catch (const UpdateFailure &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (failure) {
        setState(m_state.with(UpdateStatus::error, failure));
    } else if (outcome == InstallOutcome::manual) {
        // The file stays where it is; the dialog tells the user to open it.
        setState(m_state.with(UpdateStatus::readyToInstall));
        // The path is not part of UpdateState, so setState() cannot notice it change; the extra
        // signal makes the bindings read it.
        m_manualInstallPath = m_service->targetPath(info);
        Q_EMIT stateChanged();
    } else {
        // The program ends after a restart; should it go on, nothing waits.
        setState(m_state.with(UpdateStatus::idle));
    }
}

void UpdateNotifier::dismissUpdate()
{
    // Wakes the download even if it is waiting for data; otherwise it would notice the dismissal
    // at its next chunk or when it stalls.
    if (m_state.status == UpdateStatus::downloading) m_service->cancelDownload();
    if (m_state.status == UpdateStatus::installing) return;
    setState(m_state.with(UpdateStatus::idle));
}

void UpdateNotifier::clearError()
{
    // Without an error nothing happens, so this call cannot reset a running download or a waiting
    // offer to idle.
    if (m_state.status != UpdateStatus::error && !m_state.error) return;
    setState(m_state.with(UpdateStatus::idle));
}

void UpdateNotifier::checkNow()
{
    auto check = checkForUpdates(false);
    Q_UNUSED(check);
}

void UpdateNotifier::startDownload()
{
    auto download = downloadUpdate();
    Q_UNUSED(download);
}

void UpdateNotifier::startInstall()
{
    auto install = installUpdate();
    Q_UNUSED(install);
}

bool UpdateNotifier::updatesSectionShown() const { return m_service->installer().checksForUpdates(); }

QCoro::Task<bool> UpdateNotifier::checkManually()
{
    auto check = checkForUpdates(false);
    const std::optional<UpdateInfo> info = co_await std::move(check);
    // Also true while a known update is being downloaded or installed, because checkForUpdates()
    // then returns that one.
    co_return info.has_value();
}

void UpdateNotifier::openDialog(QObject *) { Q_EMIT dialogRequested(); }

QString UpdateNotifier::version() const { return m_state.updateInfo ? m_state.updateInfo->version : QString(); }

QString UpdateNotifier::currentVersion() const { return m_service->currentVersion(); }

QString UpdateNotifier::releaseNotes() const
{
    return m_state.updateInfo ? m_state.updateInfo->releaseNotes.value_or(QString()) : QString();
}

bool UpdateNotifier::mandatory() const { return m_state.updateInfo && m_state.updateInfo->isMandatory; }

QString UpdateNotifier::downloadSizeText() const
{
    if (!m_state.updateInfo || !m_state.updateInfo->fileSizeBytes) return {};
    return ByteFormat::size(double(*m_state.updateInfo->fileSizeBytes));
}

double UpdateNotifier::progressFraction() const { return m_state.progress ? m_state.progress->fraction() : 0.0; }

QString UpdateNotifier::progressText() const
{
    // 0 of 0 is what downloadUpdate() sets before the first chunk arrives.
    if (!m_state.progress || (m_state.progress->bytesReceived == 0 && m_state.progress->totalBytes == 0))
        return QStringLiteral("...");
    return ByteFormat::size(double(m_state.progress->bytesReceived)) + QStringLiteral(" / ") +
           ByteFormat::size(double(m_state.progress->totalBytes));
}

QString UpdateNotifier::percentText() const
{
    return m_state.progress ? m_state.progress->percentText() : UpdateProgress{}.percentText();
}

QString UpdateNotifier::errorText() const
{
    // There is text here even without an error, so the status, not this text, tells whether one
    // occurred.
    return m_state.error && !m_state.error->isEmpty() ? *m_state.error : l10n::text("updater_unknownError");
}

bool UpdateNotifier::installsUpdates() const { return m_service->installer().installsUpdates(); }
