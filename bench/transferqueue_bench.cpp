// Benchmark driver of the transfer queue (not part of the test run):
// bench/run-queue-bench.sh runs it. It drives TransferQueueService with the
// real engine, its state written to a box store in a temporary folder, and
// prints key=value figures.
//
//   transferqueue_bench many <proto> <host> <port> <user> <local dir> <remote dir> <concurrency>
//       uploads every file of <local dir>: seconds=
//   transferqueue_bench one <up|down> <proto> <host> <port> <user> <local file> <remote file>
//       one file: seconds= mib_per_s= peak_rss_kib=
//   transferqueue_bench direct <up|down> <proto> <host> <port> <user> <local file> <remote file>
//       the same tracked call made on the application's engine without the
//       queue (its worker thread and parameter conversion included): seconds=
//   transferqueue_bench poll <proto> <host> <port> <user> <local file> <remote dir> <count>
//       <count> uploads of the file at once: ui_thread_cpu_percent= (the UI
//       thread's CPU time over the wall time while they run)
//
// RELAYCORE_BENCH_PASSWORD: the password; RELAYCORE_BENCH_TRUST: "ssh:<fingerprint>".
#include "benchserver.h"
#include "features/transfers/transferqueueservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <cstdio>
#include <sys/resource.h>

namespace {

double threadCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 9) {
        std::fprintf(stderr, "usage: see the head of bench/transferqueue_bench.cpp\n");
        return 2;
    }
    const QString mode = a[1];
    const int shift = mode == QLatin1String("one") || mode == QLatin1String("direct") ? 1 : 0;
    const QString protocol = a[2 + shift];
    const QString host = a[3 + shift];
    const quint16 port = quint16(a[4 + shift].toUInt());
    const QString user = a[5 + shift];

    BenchServer bench;
    if (!bench.open(protocol, host, port, user)) return 3;
    const std::shared_ptr<TransferEngine> engine = bench.engine;
    const ServerModel &server = bench.server;

    if (mode == QLatin1String("direct")) {
        ConnectionParams conn;
        conn.host = host;
        conn.port = port;
        conn.protocol = protocol;
        conn.username = user;
        conn.password = qEnvironmentVariable("RELAYCORE_BENCH_PASSWORD");
        QElapsedTimer wall;
        wall.start();
        try {
            if (a[2] == QLatin1String("up"))
                QCoro::waitFor(engine->uploadFileTracked(conn, a[7], a[8], 0, QStringLiteral("direct")));
            else
                QCoro::waitFor(engine->downloadFileTracked(conn, a[8], a[7], 0, QStringLiteral("direct")));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        std::printf("seconds=%.3f\n", double(wall.nsecsElapsed()) / 1e9);
        return 0;
    }

    TransferQueueService::Uses uses;
    uses.logger = bench.logger;
    uses.engine = [engine] { return engine; };
    uses.servers = bench.servers;
    uses.keychain = bench.keychain;
    uses.box = bench.store->openBox(TransferQueueService::boxName);
    TransferQueueService queue(std::move(uses));

    int expected = 0;
    if (mode == QLatin1String("many")) {
        queue.setMaxConcurrent(a[8].toInt());
        const QFileInfoList files = QDir(a[6]).entryInfoList(QDir::Files, QDir::Name);
        expected = int(files.size());
        for (const QFileInfo &f : files) queue.enqueueUpload(server.id, f.filePath(), a[7]);
    } else if (mode == QLatin1String("one")) {
        expected = 1;
        if (a[2] == QLatin1String("up")) {
            // The exact remote name asked for: the script removes it after each run.
            queue.enqueue(TransferModel::upload(QFileInfo(a[8]).fileName(), a[7], a[8], server.id,
                                                QFileInfo(a[7]).size()));
        } else {
            TransferModel r = TransferModel::download(QFileInfo(a[8]).fileName(), a[7], a[8], server.id, 0);
            queue.enqueue(r);
        }
    } else if (mode == QLatin1String("poll")) {
        expected = a[8].toInt();
        queue.setMaxConcurrent(std::min(expected, 10));
        for (int i = 0; i < expected; ++i) {
            TransferModel r =
                TransferModel::upload(QStringLiteral("p%1").arg(i), a[6], a[7] + QStringLiteral("/p%1").arg(i),
                                      server.id, QFileInfo(a[6]).size());
            queue.enqueue(r);
        }
    }

    QElapsedTimer wall;
    wall.start();
    const double cpu0 = threadCpuSeconds();
    // Finished transfers counted from the announcements (the history keeps 500).
    QHash<QString, TransferModel> finished;
    int exitCode = 0;
    QObject::connect(&queue, &TransferQueue::transferUpdated, &app, [&](const TransferModel &r) {
        if (!isFinished(r.status) || finished.contains(r.id)) return;
        finished.insert(r.id, r);
        if (r.status != TransferStatus::completed) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(r.fileName), qPrintable(r.errorMessage.value_or(QString())));
            exitCode = 1;
        }
        if (finished.size() < expected) return;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        if (mode == QLatin1String("many")) {
            std::printf("seconds=%.3f\n", seconds);
        } else if (mode == QLatin1String("one")) {
            std::printf("seconds=%.3f mib_per_s=%.1f peak_rss_kib=%ld\n", seconds,
                        double(r.transferredBytes) / 1048576.0 / seconds, peakRssKib());
        } else {
            std::printf("seconds=%.3f ui_thread_cpu_percent=%.2f\n", seconds,
                        (threadCpuSeconds() - cpu0) / seconds * 100.0);
        }
        app.exit(exitCode);
    });
    return app.exec();
}
