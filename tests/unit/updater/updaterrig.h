/*
 * Builds a working updater inside a temporary folder, so that tests can run it against a feed of
 * their own and look at what it did. A test calls build() first, which writes the file to be
 * replaced, fills in the configuration and joins installer, service and notifier. After that it
 * drives the notifier or service, waits for a status, and reads the recorded actions and the files
 * left in the updates folder.
 */
#pragma once
// An updater as the composition root builds it, but pointed at the test's
// feed, with its updates folder in a temporary folder, a stand-in AppImage
// to replace, and recorded restart / open actions.
#include "features/updater/updatenotifier.h"
#include "features/updater/updateservice.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The actions set in build() capture this object's address, so it must not be moved afterwards and
// must outlive the service.
struct UpdaterRig
{
    QTemporaryDir dir;
    QStringList restarts; // program, then its arguments joined
    QStringList opened;
    // Read when a file is opened, so a test may change it after build().
    bool systemOpens = true;
    std::shared_ptr<UpdateService> service;
    std::shared_ptr<UpdateNotifier> notifier;
    // Handed over in build(), so a change made later has no effect on the notifier.
    UpdateNotifier::Timing timing = [] {
        UpdateNotifier::Timing t;
        t.upToDateShown = std::chrono::milliseconds(200);
        return t;
    }();

    QString updatesFolder() const { return dir.filePath(QStringLiteral("updates")); }
    QString appImage() const { return dir.filePath(QStringLiteral("bin/Varnex.AppImage")); }

    static QString sha256(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    void build(const QString &feedBase, std::shared_ptr<SettingsNotifier> settings,
               InstallForm form = InstallForm::appImage, QString version = QStringLiteral("1.2.10"))
    {
        // Opening a file for writing does not create its folder, so this comes first. The updates
        // folder is not created here.
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        QFile stand(appImage());
        if (stand.open(QIODevice::WriteOnly)) stand.write("#!/bin/sh\necho old\n");
        stand.close();
        stand.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        UpdateServiceConfig config;
        config.feedBase = QUrl(feedBase);
        config.version = version;
        config.buildNumber = QStringLiteral("7");
        config.platform = QStringLiteral("linux");
        config.userAgent = UpdateServiceConfig::userAgentFor(version, config.platform);
        config.updatesFolder = updatesFolder();
        config.feedTimeout = std::chrono::seconds(10);
        config.stallTimeout = std::chrono::seconds(10);
        InstallEnvironment env;
        env.form = form;
        env.appImagePath = appImage();
        env.executablePath = appImage();
        UpdateInstaller::Actions actions;
        actions.restart = [this](const QString &program, const QStringList &arguments) {
            restarts << program << arguments.join(QLatin1Char(' '));
        };
        actions.openWithSystem = [this](const QString &file) {
            opened << file;
            return systemOpens;
        };
        service = std::make_shared<UpdateService>(config, std::make_shared<UpdateInstaller>(env, actions));
        notifier = std::make_shared<UpdateNotifier>(service, std::move(settings), timing);
    }

    // Needs build() to have run, since the notifier is null until then.
    UpdateStatus status() const { return notifier->state().status; }
    // Looks at the current status, not at past ones; the result is false if the wait ends without
    // it, so callers should check it.
    bool waitFor(UpdateStatus status) const
    {
        return testing_support::waitUntil([&] { return notifier->state().status == status; });
    }
    // Hidden files are listed too, so leftovers whose names start with a dot show up. A folder
    // that does not exist gives an empty list.
    QStringList updateFiles() const { return QDir(updatesFolder()).entryList(QDir::Files | QDir::Hidden); }
};
