#pragma once
// What the application-level benchmark drivers share: the real engine loaded
// from beside the driver, the server's identity trusted from
// RELAYCORE_BENCH_TRUST ("ssh:<fingerprint>"), and one saved server profile
// "bench" whose password (RELAYCORE_BENCH_PASSWORD) sits in a memory secure
// store, in a box store of a temporary folder.
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "core/secrets/keychainservice.h"
#include "core/servers/serversrepository.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "memorysecurestore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

// The process's peak resident memory in KiB (0 where /proc is missing).
inline long peakRssKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

struct BenchServer
{
    // BENCH_LOG=debug shows every step with its time (development builds print the log).
    std::shared_ptr<Logger> logger = std::make_shared<Logger>(
        qEnvironmentVariable("BENCH_LOG") == QLatin1String("debug") ? LogLevel::debug : LogLevel::warning);
    std::shared_ptr<TransferEngine> engine;
    QTemporaryDir data;
    std::shared_ptr<BoxStore> store;
    std::shared_ptr<KeychainService> keychain;
    std::shared_ptr<ServersRepository> servers;
    ServerModel server;

    // false (and a line on stderr) when the engine did not load.
    bool open(const QString &protocol, const QString &host, quint16 port, const QString &user)
    {
        engine =
            loadEngine({QCoreApplication::applicationDirPath() + QLatin1Char('/') + engineLibraryFileName()}).engine;
        if (!engine) {
            std::fprintf(stderr, "engine not loaded\n");
            return false;
        }
        const QString trust = qEnvironmentVariable("RELAYCORE_BENCH_TRUST");
        if (trust.startsWith(QLatin1String("ssh:")))
            QCoro::waitFor(engine->trustHost(host, port, QStringLiteral("ssh"), trust.mid(4)));
        store = std::make_shared<BoxStore>(data.path());
        keychain = std::make_shared<KeychainService>(std::make_shared<MemorySecureStore>(), logger);
        servers = std::make_shared<ServersRepository>(store->openBox(ServersRepository::boxName), keychain, logger);
        server = ServerModel::create(QStringLiteral("bench"), host, port, user,
                                     protocol == QLatin1String("ftp") ? Protocol::ftp : Protocol::sftp,
                                     AuthMethod::password);
        server.id = QStringLiteral("bench");
        QCoro::waitFor(
            servers->saveServerWithPassword(server, {qEnvironmentVariable("RELAYCORE_BENCH_PASSWORD"), {}}));
        return true;
    }
};
