// The updater end to end: the operator publishes releases with
// `varnex-accountd release add`, the real service answers the feed, the
// files come from a loopback server, and the install replaces a stand-in
// AppImage (the restart is recorded, not carried out).
#include "accountdaemon.h"
#include "l10n/applocalizations.h"
#include "serverstestfixture.h"
#include "updaterrig.h"

#include "core/settings/settingsnotifier.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using testing_support::await;

namespace {

// Not uniform, so a shifted or truncated copy never matches.
QByteArray releaseBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The i / 7 term breaks the 256-byte cycle that i * 131 alone would have: byte 0 is 0, while
    // byte 256 is 36. The product stays within int up to about 16 million bytes, well above the 4
    // MiB used here.
    for (int i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

// Serves files over loopback HTTP in slices a few milliseconds apart, as a
// distant server would, so the client sees the download progress.
class SlicedFileServer
{
public:
    SlicedFileServer()
    {
        // Port 0 lets the system pick a free port, which add then puts into the address.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) serve(socket);
        });
    }
    // The key is the exact path a client will request, so serve can look it up without further
    // parsing. Adding a name again replaces its content.
    QString add(const QString &name, const QByteArray &bytes)
    {
        m_files.insert("/files/" + name.toUtf8(), bytes);
        return QStringLiteral("http://127.0.0.1:%1/files/%2").arg(m_server.serverPort()).arg(name);
    }

private:
    // Runs on the test's own event loop, so nothing is served unless the test is waiting in await.
    // The socket deletes itself on disconnect, along with what hangs on it.
    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            // A request can arrive in pieces, so they are gathered until the blank line that ends
            // the headers.
            if (!request->contains("\r\n\r\n")) return;
            // The second word of a request line such as "GET /files/a HTTP/1.1" is the path. With
            // fewer words, value gives an empty array, which leads to the 404 answer.
            const QByteArray path = request->split(' ').value(1);
            request->clear();
            const auto it = m_files.constFind(path);
            if (it == m_files.constEnd()) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          QByteArray::number(it->size()) + "\r\nConnection: close\r\n\r\n");
            // Owned by the socket, so a client that leaves in the middle of a download also ends
            // the sending.
            auto timer = new QTimer(socket);
            auto offset = std::make_shared<qsizetype>(0);
            // A shared copy of the bytes, so the transfer does not depend on the table's entry
            // staying in place.
            const QByteArray body = *it;
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, offset, body] {
                constexpr qsizetype slice = 256 * 1024;
                // mid stops at the end of the body, so the last slice may be shorter. A body of 3
                // MiB and 17 bytes goes out as twelve full slices and one of 17 bytes.
                socket->write(body.mid(*offset, slice));
                *offset += slice;
                if (*offset >= body.size()) {
                    timer->stop();
                    // Closes only after the data already written has been sent.
                    socket->disconnectFromHost();
                }
            });
            timer->start(5);
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_files;
};

// Each test publishes a release, builds the rig against the daemon's address and then drives the
// notifier. The rig is declared last, so it is destroyed before the daemon and file server it
// talks to.
class UpdaterEndToEnd : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // The tests compare messages with their English text, so the locale must not come from the
        // machine.
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        settings = registry.get(settingsProvider);
        ASSERT_TRUE(daemon.start()) << daemon.output().toStdString();
    }

    QString serve(const QString &name, const QByteArray &bytes) { return files.add(name, bytes); }

    // Runs `varnex-accountd release add` on the service's database.
    std::pair<int, QString> publish(const QStringList &args)
    {
        // Blocks this thread until the command ends, so the file server cannot answer in the
        // meantime. Both output channels are merged, so the text of a refusal is found in the
        // returned output too.
        QProcess command;
        command.setProcessChannelMode(QProcess::MergedChannels);
        command.start(AccountDaemon::binary(),
                      QStringList{"release", "add", "--database", daemon.databasePath()} + args);
        command.waitForFinished(30000);
        return {command.exitCode(), QString::fromUtf8(command.readAll())};
    }

    AccountDaemon daemon;
    SlicedFileServer files;
    std::shared_ptr<SettingsNotifier> settings;
    UpdaterRig rig;
};

} // namespace

TEST_F(UpdaterEndToEnd, APublishedReleaseIsOfferedDownloadedVerifiedAndReplacesTheAppImage)
{
    // The extra 17 bytes keep the size from being a multiple of the slice, so the short last piece
    // is tested as well.
    const QByteArray bytes = releaseBytes(3 * 1024 * 1024 + 17);
    const QString url = serve("Varnex-9.0.0.AppImage", bytes);
    const auto [code, output] = publish({"--version", "9.0.0", "--platform", "linux", "--url", url, "--size",
                                         QString::number(bytes.size()), "--sha256", UpdaterRig::sha256(bytes),
                                         "--notes", "Faster listings"});
    ASSERT_EQ(code, 0) << output.toStdString();
    rig.build(daemon.url(), settings);

    const auto offered = await(rig.notifier->checkForUpdates(false));
    ASSERT_TRUE(offered) << rig.notifier->errorText().toStdString();
    EXPECT_EQ(rig.status(), UpdateStatus::available);
    EXPECT_TRUE(rig.notifier->bannerVisible());
    EXPECT_EQ(rig.notifier->version(), u"9.0.0");
    EXPECT_EQ(rig.notifier->releaseNotes(), u"Faster listings");
    EXPECT_EQ(offered->fileSizeBytes, bytes.size());
    EXPECT_FALSE(rig.notifier->downloadSizeText().isEmpty());

    QList<UpdateProgress> seen;
    // The signal also fires for other changes of state, so only downloading states that carry
    // progress are kept.
    QObject::connect(rig.notifier.get(), &UpdateNotifier::stateChanged, [&] {
        const auto &state = rig.notifier->state();
        if (state.status == UpdateStatus::downloading && state.progress) seen.append(*state.progress);
    });
    await(rig.notifier->downloadUpdate());
    ASSERT_EQ(rig.status(), UpdateStatus::readyToInstall) << rig.notifier->errorText().toStdString();
    ASSERT_GE(seen.size(), 3); // the start and at least two chunks
    // Progress may repeat a value but must never go back, and the total has to stay at the
    // published size.
    for (int i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].bytesReceived, seen[i - 1].bytesReceived);
        EXPECT_EQ(seen[i].totalBytes, bytes.size());
    }
    EXPECT_EQ(seen.last().bytesReceived, bytes.size());

    await(rig.notifier->installUpdate());
    EXPECT_EQ(rig.status(), UpdateStatus::idle) << rig.notifier->errorText().toStdString();
    // Guards the index below. The first entry must be the AppImage's own path, so that the restart
    // picks up the replaced file under its old name.
    ASSERT_EQ(rig.restarts.size(), 2);
    EXPECT_EQ(rig.restarts[0], rig.appImage());
    QFile replaced(rig.appImage());
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
    EXPECT_TRUE(replaced.readAll() == bytes);
    // A freshly written file is not executable by default, so the install has to see to this bit
    // or the restart could not run it.
    EXPECT_TRUE(replaced.permissions() & QFileDevice::ExeOwner);
    // No temporary copy is left beside it, and the download is gone.
    EXPECT_EQ(QDir(rig.dir.filePath("bin")).entryList(QDir::Files | QDir::Hidden), QStringList{"Varnex.AppImage"});
    EXPECT_TRUE(rig.updateFiles().isEmpty());
}

TEST_F(UpdaterEndToEnd, AWrongDigestIsRefusedTheFileRemovedAndNothingInstalled)
{
    const QByteArray bytes = releaseBytes(512 * 1024);
    const QString url = serve("Varnex-9.1.0.AppImage", bytes);
    // The digest is well formed but belongs to other content, so publishing succeeds and the
    // mismatch can only come to light after the download.
    ASSERT_EQ(publish({"--version", "9.1.0", "--platform", "linux", "--url", url, "--sha256",
                       UpdaterRig::sha256("something else")})
                  .first,
              0);
    rig.build(daemon.url(), settings);
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    await(rig.notifier->downloadUpdate());
    EXPECT_EQ(rig.status(), UpdateStatus::error);
    EXPECT_EQ(rig.notifier->errorText(), u"Checksum verification failed");
    EXPECT_TRUE(rig.updateFiles().isEmpty());
    await(rig.notifier->installUpdate());
    EXPECT_TRUE(rig.restarts.isEmpty());
    QFile standIn(rig.appImage());
    ASSERT_TRUE(standIn.open(QIODevice::ReadOnly));
    EXPECT_EQ(standIn.readAll(), "#!/bin/sh\necho old\n");
}

TEST_F(UpdaterEndToEnd, TheServiceRefusesReleasesWithoutADigestOrOverPlainHttpElsewhere)
{
    const QString url = serve("Varnex-9.2.0.AppImage", releaseBytes(1024));
    struct Case
    {
        // Each case breaks one rule only. The first uses a loopback address, which the other tests
        // publish without trouble, but has no digest; the second has a digest of the right length
        // but a plain http address on another host.
        QStringList args;
        const char *expected;
    } cases[] = {
        {{"--version", "9.2.0", "--platform", "linux", "--url", url}, "needs --sha256"},
        {{"--version", "9.2.0", "--platform", "linux", "--url", "http://downloads.example.com/x.AppImage", "--sha256",
          QString(64, 'a')},
         "url must be an https://"},
    };
    for (const auto &c : cases) {
        const auto [code, output] = publish(c.args);
        EXPECT_EQ(code, 2) << output.toStdString();
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.expected))) << output.toStdString();
    }
    rig.build(daemon.url(), settings);
    // Neither refused release may have been stored, so the feed has nothing to offer.
    EXPECT_FALSE(await(rig.notifier->checkForUpdates(false)));
    EXPECT_EQ(rig.status(), UpdateStatus::upToDate);
}

TEST_F(UpdaterEndToEnd, ADebianPackageIsHandedToTheDesktopsInstaller)
{
    const QByteArray bytes = releaseBytes(256 * 1024);
    const QString url = serve("varnex_9.3.0_amd64.deb", bytes);
    ASSERT_EQ(publish({"--version", "9.3.0", "--platform", "linux", "--url", url, "--sha256", UpdaterRig::sha256(bytes),
                       "--mandatory"})
                  .first,
              0);
    rig.build(daemon.url(), settings, InstallForm::ownFolder);
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    EXPECT_TRUE(rig.notifier->mandatory());
    await(rig.notifier->downloadUpdate());
    ASSERT_EQ(rig.status(), UpdateStatus::readyToInstall) << rig.notifier->errorText().toStdString();
    await(rig.notifier->installUpdate());
    // The package goes to the system's opener from the updates folder, and no restart follows
    // because the app does not replace itself here.
    EXPECT_EQ(rig.opened, QStringList{QDir(rig.updatesFolder()).filePath("varnex_9.3.0_amd64.deb")});
    EXPECT_TRUE(rig.restarts.isEmpty());
    EXPECT_EQ(rig.status(), UpdateStatus::idle);

    // When nothing takes the package, the user is told where it is.
    rig.systemOpens = false;
    // The first install ended in idle, so the release has to be offered and downloaded again
    // before the second attempt.
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    await(rig.notifier->downloadUpdate());
    await(rig.notifier->installUpdate());
    // The state stays ready, not idle, so the downloaded package is still on offer along with its
    // path.
    EXPECT_EQ(rig.status(), UpdateStatus::readyToInstall);
    EXPECT_EQ(rig.notifier->manualInstallPath(), QDir(rig.updatesFolder()).filePath("varnex_9.3.0_amd64.deb"));
}

TEST_F(UpdaterEndToEnd, DismissingAfterPartOfTheFileArrivedRemovesThePartialFile)
{
    const QByteArray bytes = releaseBytes(4 * 1024 * 1024);
    const QString url = serve("Varnex-9.4.0.AppImage", bytes);
    ASSERT_EQ(publish({"--version", "9.4.0", "--platform", "linux", "--url", url, "--sha256", UpdaterRig::sha256(bytes)})
                  .first,
              0);
    rig.build(daemon.url(), settings);
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    QStringList filesWhileDownloading;
    QObject::connect(rig.notifier.get(), &UpdateNotifier::stateChanged, [&] {
        const auto &state = rig.notifier->state();
        // Waits for the first real bytes, since progress is also reported at the start. The
        // emptiness check keeps the block from running again on later signals, including those
        // that the dismissal itself may raise.
        if (state.status == UpdateStatus::downloading && state.progress && state.progress->bytesReceived > 0 &&
            filesWhileDownloading.isEmpty()) {
            // Listed before the dismissal, which removes the file.
            filesWhileDownloading = rig.updateFiles();
            rig.notifier->dismissUpdate();
        }
    });
    // The wait has to end even though the download was given up from within a signal handler.
    await(rig.notifier->downloadUpdate());
    EXPECT_EQ(rig.status(), UpdateStatus::idle);
    EXPECT_EQ(filesWhileDownloading.size(), 1); // the partial file existed
    EXPECT_TRUE(rig.updateFiles().isEmpty());
    EXPECT_FALSE(rig.notifier->bannerVisible());
}
