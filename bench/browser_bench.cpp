// Benchmark driver of the browser's listing path (not part of the test run):
// bench/run-browser-bench.sh runs it. It opens a server through the
// application's ServerSession with the real engine, lists one folder through
// FileOperationsService, hands it to the rows model the list view shows and
// searches it through the same filter, and prints key=value figures.
//
//   browser_bench <proto> <host> <port> <user> <remote dir> <query>
//       list_s= (listing received and converted) rows_s= (rows model filled)
//       search_s= (query applied) entries= matches= peak_rss_kib=
//
// RELAYCORE_BENCH_PASSWORD: the password; RELAYCORE_BENCH_TRUST: "ssh:<fingerprint>".
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "core/secrets/keychainservice.h"
#include "core/servers/serversession.h"
#include "core/servers/serversrepository.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "features/browser/fileoperationsservice.h"
#include "features/browser/filerowsfilter.h"
#include "features/browser/filerowsmodel.h"
#include "memorysecurestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

namespace {

long peakRssKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 7) {
        std::fprintf(stderr, "usage: see the head of bench/browser_bench.cpp\n");
        return 2;
    }
    const QString host = a[2];
    const quint16 port = quint16(a[3].toUInt());

    auto logger = std::make_shared<Logger>(LogLevel::warning);
    auto engine =
        loadEngine({QCoreApplication::applicationDirPath() + QLatin1Char('/') + engineLibraryFileName()}).engine;
    if (!engine) {
        std::fprintf(stderr, "engine not loaded\n");
        return 3;
    }
    const QString trust = qEnvironmentVariable("RELAYCORE_BENCH_TRUST");
    if (trust.startsWith(QLatin1String("ssh:")))
        QCoro::waitFor(engine->trustHost(host, port, QStringLiteral("ssh"), trust.mid(4)));

    QTemporaryDir data;
    auto store = std::make_shared<BoxStore>(data.path());
    auto keychain = std::make_shared<KeychainService>(std::make_shared<MemorySecureStore>(), logger);
    ServersRepository servers(store->openBox(ServersRepository::boxName), keychain, logger);
    ServerModel server =
        ServerModel::create(QStringLiteral("bench"), host, port, a[4],
                            a[1] == QLatin1String("ftp") ? Protocol::ftp : Protocol::sftp, AuthMethod::password);
    server.id = QStringLiteral("bench");
    QCoro::waitFor(servers.saveServerWithPassword(server, {qEnvironmentVariable("RELAYCORE_BENCH_PASSWORD"), {}}));

    const Lazy<TransferEngine> lazyEngine = [engine] { return engine; };
    auto session = std::make_shared<ServerSession>(keychain, lazyEngine);
    const engine::ConnectionTestResult opened = QCoro::waitFor(session->open(server));
    if (!opened.success) {
        std::fprintf(stderr, "could not open the server\n");
        return 4;
    }
    FileOperationsService files(logger, session, lazyEngine);
    QSet<QString> selection;
    FileRowsModel rows;
    FileRowsFilter shown(selection);
    shown.setSourceModel(&rows);

    QElapsedTimer wall;
    wall.start();
    const QList<FileItemModel> listing = QCoro::waitFor(files.listDirectory(a[5]));
    const double listed = double(wall.nsecsElapsed()) / 1e9;
    rows.setFiles(listing);
    const double filled = double(wall.nsecsElapsed()) / 1e9;
    shown.setQuery(a[6]);
    const int matches = shown.rowCount();
    const double searched = double(wall.nsecsElapsed()) / 1e9;
    std::printf("list_s=%.3f rows_s=%.3f search_s=%.3f entries=%lld matches=%d peak_rss_kib=%ld\n", listed, filled,
                searched, static_cast<long long>(listing.size()), matches, peakRssKib());
    return 0;
}
