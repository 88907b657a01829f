#pragma once
// Holds the updater's state for the banner, the dialog and the settings
// screen (as their UpdateCheck): checks (single flight; silent ones hide
// their failures), the automatic checks 5 seconds after start and every
// 6 hours while the setting allows them, the download with its progress,
// and the install.
#include "core/updates/updatecheck.h"
#include "updateinfo.h"

#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class SettingsNotifier;
class UpdateService;
class QQmlEngine;
class QJSEngine;

// When the automatic checks run, and how long "Up to Date" stays.
struct UpdateTiming
{
    std::chrono::milliseconds firstCheck{5000};
    std::chrono::milliseconds period{std::chrono::hours(6)};
    std::chrono::milliseconds upToDateShown{3000};
};

// One running check that later callers share.
class UpdateCheckFlight : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::optional<UpdateInfo> result;
Q_SIGNALS:
    void finished();
};

class UpdateNotifier : public UpdateCheck
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Updater)
    QML_SINGLETON
    // idle, checking, available, downloading, readyToInstall, installing, error, upToDate
    Q_PROPERTY(QString status READ statusText NOTIFY stateChanged)
    // The banner shows while an offered update waits.
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY stateChanged)
    Q_PROPERTY(bool hasUpdateInfo READ hasUpdateInfo NOTIFY stateChanged)
    Q_PROPERTY(QString version READ version NOTIFY stateChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY stateChanged)
    Q_PROPERTY(bool mandatory READ mandatory NOTIFY stateChanged)
    // The download's size in the UI's byte format; empty when unknown.
    Q_PROPERTY(QString downloadSizeText READ downloadSizeText NOTIFY stateChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY stateChanged)
    // "12.0 MB / 40.0 MB", "..." before the first progress.
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY stateChanged)
    // The error, or the catalogue's unknown error.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // False when a package system updates this program: the dialog then
    // offers no download and says so.
    Q_PROPERTY(bool installsUpdates READ installsUpdates CONSTANT)
    // Set when the downloaded file must be opened by the user.
    Q_PROPERTY(QString manualInstallPath READ manualInstallPath NOTIFY stateChanged)

public:
    using Timing = UpdateTiming;

    UpdateNotifier(std::shared_ptr<UpdateService> service, std::shared_ptr<SettingsNotifier> settings,
                   Timing timing = {}, QObject *parent = nullptr);
    ~UpdateNotifier() override;

    const UpdateState &state() const { return m_state; }

    // Starts the automatic checks (not in a sandbox).
    void startAutomaticChecks();

    QCoro::Task<std::optional<UpdateInfo>> checkForUpdates(bool silent = false);
    QCoro::Task<void> downloadUpdate();
    QCoro::Task<void> installUpdate();
    Q_INVOKABLE void dismissUpdate();
    Q_INVOKABLE void clearError() override;

    // For QML: fire and forget.
    Q_INVOKABLE void checkNow();
    Q_INVOKABLE void startDownload();
    Q_INVOKABLE void startInstall();
    Q_INVOKABLE void requestDialog() { Q_EMIT dialogRequested(); }

    // UpdateCheck
    bool updatesSectionShown() const override;
    QCoro::Task<bool> checkManually() override;
    bool inErrorState() const override { return m_state.status == UpdateStatus::error; }
    void openDialog(QObject *context) override;

    QString statusText() const { return updateStatusName(m_state.status); }
    bool bannerVisible() const { return m_state.status == UpdateStatus::available && m_state.updateInfo.has_value(); }
    bool hasUpdateInfo() const { return m_state.updateInfo.has_value(); }
    QString version() const;
    QString currentVersion() const;
    QString releaseNotes() const;
    bool mandatory() const;
    QString downloadSizeText() const;
    double progressFraction() const;
    QString progressText() const;
    QString percentText() const;
    QString errorText() const;
    bool installsUpdates() const;
    QString manualInstallPath() const { return m_manualInstallPath; }

    static UpdateNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void stateChanged();
    // Somebody asked for the update dialog (the banner, the settings screen).
    void dialogRequested();

private:
    void setState(UpdateState next);
    QCoro::Task<std::optional<UpdateInfo>> runCheck(bool silent);
    void automaticCheck();

    std::shared_ptr<UpdateService> m_service;
    std::shared_ptr<SettingsNotifier> m_settings;
    Timing m_timing;
    UpdateState m_state;
    std::shared_ptr<UpdateCheckFlight> m_flight;
    QTimer m_firstTimer;
    QTimer m_periodicTimer;
    QTimer m_upToDateTimer;
    quint64 m_downloadRun = 0;
    QString m_manualInstallPath;
};
