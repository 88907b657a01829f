#pragma once
// The updater's network and file work: asks the update feed, downloads the
// offered file into the updates folder while hashing it, checks its SHA-256
// and installs it through the UpdateInstaller.
//
// Nothing is downloaded without a SHA-256 digest from the feed, nothing is
// installed unless the file on disk still matches it, and the feed and the
// file are fetched only over HTTPS (plain http only to a loopback host, also
// after redirects).
#include "updateinfo.h"
#include "updateinstaller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

struct UpdateServiceConfig
{
    QUrl feedBase;       // the account service's base URL; "/updates/latest" is added
    QString feedBaseError; // why the configured address was refused; empty when usable
    QString version;     // the running version ("0.0.0" when empty)
    std::optional<QString> buildNumber;
    QString platform;    // "linux", "windows", "macos"
    QString userAgent;
    QString updatesFolder;
    std::chrono::milliseconds feedTimeout{10000};
    // A download that receives nothing for this long fails.
    std::chrono::milliseconds stallTimeout{60000};

    // "Varnex/<version> (<platform>; <the running system>)".
    static QString userAgentFor(const QString &version, const QString &platform);
    // This build's version and build number (none when empty).
    static QString runningVersion();
    static std::optional<QString> runningBuild();
    // "updates" inside the application support folder.
    static QString defaultUpdatesFolder();
};

// Wakes a waiting download when its reply has news or it is cancelled.
class DownloadActivity : public QObject
{
    Q_OBJECT
public:
    bool cancelled = false;
Q_SIGNALS:
    void activity();
};

class UpdateService : public QObject
{
    Q_OBJECT
public:
    UpdateService(UpdateServiceConfig config, std::shared_ptr<UpdateInstaller> installer, QObject *parent = nullptr);
    ~UpdateService() override;

    const QString &currentVersion() const { return m_config.version; }
    const UpdateInstaller &installer() const { return *m_installer; }

    // The feed's offer for `channel`, or none. Throws UpdateFailure.
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdates(QString channel);

    // Downloads into the updates folder, calling `onProgress` for every chunk
    // (and once more at the end); when it returns false the download stops.
    // True when the whole file arrived and matched its digest; false when
    // stopped (the partial file is removed). Throws UpdateFailure; the
    // partial file is removed then too.
    QCoro::Task<bool> downloadUpdate(UpdateInfo info, std::function<bool(const UpdateProgress &)> onProgress);
    // Stops the running download at once (as if onProgress said false).
    void cancelDownload();

    // Where `info`'s download goes.
    QString targetPath(const UpdateInfo &info) const;
    // The downloaded file, when it exists.
    std::optional<QString> getDownloadedUpdate(const UpdateInfo &info) const;

    // Verifies the downloaded file against the digest once more and hands it
    // to the installer. Throws UpdateFailure.
    QCoro::Task<InstallOutcome> installUpdate(UpdateInfo info);

private:
    QNetworkReply *get(const QUrl &url);

    UpdateServiceConfig m_config;
    std::shared_ptr<UpdateInstaller> m_installer;
    QNetworkAccessManager *m_network;
    QPointer<DownloadActivity> m_activeDownload;
};
