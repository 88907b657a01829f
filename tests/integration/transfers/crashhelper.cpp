// The queue in a process of its own, for the crash test: it runs a batch of
// transfers from a manifest with the real engine and its state in a box store
// folder, and exits 0 once every transfer of the batch has completed. Killed
// at any moment and started again, it resumes what the last run left.
//
//   transfers_crash_helper <data folder> <manifest> <ssh port> <ssh fingerprint> <ftp port>
//
// Manifest lines: "download|upload <tab> sftp|ftp <tab> remote path <tab> local path <tab> size".
// The test account's password comes in VARNEX_CRASH_PASSWORD (never printed).
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "core/secrets/keychainservice.h"
#include "core/servers/serversrepository.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "features/transfers/transferqueueservice.h"
#include "memorysecurestore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6) return 2;
    const QString dataDir = QString::fromLocal8Bit(argv[1]);
    const QString manifestPath = QString::fromLocal8Bit(argv[2]);
    const quint16 sshPort = quint16(QByteArray(argv[3]).toUInt());
    const QString fingerprint = QString::fromLocal8Bit(argv[4]);
    const quint16 ftpPort = quint16(QByteArray(argv[5]).toUInt());
    const QString password = qEnvironmentVariable("VARNEX_CRASH_PASSWORD");
    const QString user = qEnvironmentVariable("VARNEX_CRASH_USER");

    auto logger = std::make_shared<Logger>(LogLevel::info);
    logger->addSink([](LogLevel, const QString &message, const QString &error) {
        std::fprintf(stderr, "%s%s%s\n", qPrintable(message), error.isEmpty() ? "" : ": ", qPrintable(error));
    });
    auto engine = loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()}).engine;
    if (!engine) return 3;
    auto store = std::make_shared<BoxStore>(dataDir);
    auto secrets = std::make_shared<MemorySecureStore>();
    auto keychain = std::make_shared<KeychainService>(secrets, logger);
    auto servers = std::make_shared<ServersRepository>(store->openBox(ServersRepository::boxName), keychain, logger);

    struct Setup
    {
        QString id;
        Protocol protocol;
        quint16 port;
    };
    for (const Setup &s : {Setup{QStringLiteral("sftp"), Protocol::sftp, sshPort},
                           Setup{QStringLiteral("ftp"), Protocol::ftp, ftpPort}}) {
        ServerModel m =
            ServerModel::create(s.id, QStringLiteral("127.0.0.1"), s.port, user, s.protocol, AuthMethod::password);
        m.id = s.id;
        QCoro::waitFor(servers->saveServerWithPassword(m, {password, {}}));
    }
    QCoro::waitFor(engine->trustHost(QStringLiteral("127.0.0.1"), sshPort, QStringLiteral("ssh"), fingerprint));

    TransferQueueService::Uses uses;
    uses.logger = logger;
    uses.engine = [engine] { return engine; };
    uses.servers = servers;
    uses.keychain = keychain;
    uses.box = store->openBox(TransferQueueService::boxName);
    uses.timing.retryUnitMs = 100;
    TransferQueueService queue(std::move(uses));

    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly)) return 4;
    const QList<QByteArray> lines = manifest.readAll().split('\n');
    int expected = 0;
    for (const QByteArray &line : lines) expected += line.trimmed().isEmpty() ? 0 : 1;

    if (queue.pausedTransfers().isEmpty() && queue.historyTransfers().isEmpty()) {
        for (const QByteArray &line : lines) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() != 5) continue;
            const QString remote = QString::fromUtf8(f[2]);
            const QString localPath = QString::fromUtf8(f[3]);
            if (f[0] == "download")
                queue.enqueueDownload(QString::fromUtf8(f[1]), remote, QFileInfo(localPath).path(), f[4].toLongLong());
            else
                queue.enqueueUpload(QString::fromUtf8(f[1]), localPath, QFileInfo(remote).path());
        }
    } else {
        // What the last run left: paused by the system (or by nobody) goes on;
        // a transfer that failed for good is retried, as a user would.
        for (const TransferModel &r : queue.pausedTransfers()) queue.resume(r.id);
        for (const TransferModel &r : queue.historyTransfers())
            if (r.status != TransferStatus::completed) queue.retry(r.id);
    }

    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        const QList<TransferModel> history = queue.historyTransfers();
        int completed = 0;
        for (const TransferModel &r : history) completed += r.status == TransferStatus::completed ? 1 : 0;
        if (completed == expected && queue.activeTransfers().isEmpty() && queue.queuedTransfers().isEmpty() &&
            queue.pausedTransfers().isEmpty()) {
            queue.persistNow();
            store->flush().waitForFinished();
            app.exit(0);
        }
        for (const TransferModel &r : history)
            if (r.status == TransferStatus::failed) queue.retry(r.id);
    });
    check.start(100);
    return app.exec();
}
