// Benchmark driver of the browser's listing path (not part of the test run):
// bench/run-browser-bench.sh runs it. It opens a server through the
// application's ServerSession with the real engine, lists one folder through
// FileOperationsService in batches as the browser does, hands them to the
// rows model the list view shows and searches it through the same filter,
// and prints key=value figures.
//
//   browser_bench <proto> <host> <port> <user> <remote dir> <query>
//       first_s= (first rows in the rows model) list_s= (listing read to its
//       end, every row in the rows model) search_s= (query applied)
//       entries= matches= peak_rss_kib=
//
// RELAYCORE_BENCH_PASSWORD: the password; RELAYCORE_BENCH_TRUST: "ssh:<fingerprint>".
#include "benchserver.h"
#include "core/servers/serversession.h"
#include "features/browser/fileoperationsservice.h"
#include "features/browser/filerowsfilter.h"
#include "features/browser/filerowsmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <cstdio>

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

    BenchServer bench;
    if (!bench.open(a[1], host, port, a[4])) return 3;
    const std::shared_ptr<TransferEngine> engine = bench.engine;
    const std::shared_ptr<Logger> logger = bench.logger;
    const ServerModel &server = bench.server;

    const Lazy<TransferEngine> lazyEngine = [engine] { return engine; };
    auto session = std::make_shared<ServerSession>(bench.keychain, lazyEngine);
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
    double first = -1;
    qsizetype entries = 0;
    QCoro::waitFor(files.listDirectoryInBatches(a[5], [&](QList<FileItemModel> batch) {
        entries += batch.size();
        if (first < 0) {
            rows.setFiles(std::move(batch));
            first = double(wall.nsecsElapsed()) / 1e9;
        } else {
            rows.appendFiles(batch);
        }
        return true;
    }));
    const double listed = double(wall.nsecsElapsed()) / 1e9;
    shown.setQuery(a[6]);
    const int matches = shown.rowCount();
    const double searched = double(wall.nsecsElapsed()) / 1e9;
    std::printf("first_s=%.3f list_s=%.3f search_s=%.3f entries=%lld matches=%d peak_rss_kib=%ld\n", first,
                listed, searched, static_cast<long long>(entries), matches, peakRssKib());
    return 0;
}
