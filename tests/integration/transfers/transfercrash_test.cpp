// The queue killed with SIGKILL again and again in the middle of a batch of
// downloads and uploads over SFTP and FTP (a helper process runs it), then
// left to finish: every destination equals its source, and the stored queue
// holds each transfer exactly once, completed.
//
// The CI run is small; a bigger manual run:
//   VARNEX_CRASH_FILES=20 VARNEX_CRASH_MAX_MIB=64 VARNEX_CRASH_KILLS=40 ctest -R transfers_crash_test -V
#include "base/store/boxstore.h"
#include "features/transfers/transferqueueservice.h"
#include "peers.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace varnex::testpeers;

namespace {

int envInt(const char *name, int fallback)
{
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

QByteArray sha256Of(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

long long sizeOf(const std::string &path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : 0;
}

struct Item
{
    bool download;
    std::string protocol;
    std::string source;
    std::string destination;
    long long size;
};

pid_t spawnHelper(const std::vector<std::string> &args, const std::string &log)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 2);
            ::dup2(fd, 1);
        }
        std::vector<char *> argv;
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

TEST(TransferCrash, KilledAgainAndAgainLosesNothing)
{
    const int files = envInt("VARNEX_CRASH_FILES", 12);
    const int maxMib = envInt("VARNEX_CRASH_MAX_MIB", 8);
    const int kills = std::max(20, envInt("VARNEX_CRASH_KILLS", 20));

    SshServer ssh;
    FtpServer ftp;
    ScratchDir scratch;
    QTemporaryDir local, data;
    ASSERT_TRUE(local.isValid() && data.isValid());
    std::mt19937 gen(20240610);

    std::vector<Item> items;
    std::ofstream manifest(data.filePath(QStringLiteral("manifest")).toStdString());
    for (int i = 0; i < files; ++i) {
        const bool download = i % 2 == 0;
        const std::string protocol = (i / 2) % 2 == 0 ? "sftp" : "ftp";
        const long long size = (1LL << 20) + (long long)(gen() % (unsigned long long)((maxMib - 1) * (1LL << 20) + 1));
        std::string content(size_t(size), '\0');
        for (auto &c : content) c = char(gen() & 0xff);
        const std::string name = "f" + std::to_string(i) + ".bin";
        Item item{download, protocol, "", "", size};
        if (download) {
            item.source = scratch.writeFile(name, content);
            item.destination = local.filePath(QString::fromStdString(name)).toStdString();
        } else {
            QDir(local.path()).mkpath(QStringLiteral("up"));
            item.source = local.filePath(QString::fromStdString("up/" + name)).toStdString();
            std::ofstream(item.source, std::ios::binary) << content;
            item.destination = scratch / name;
        }
        manifest << (download ? "download" : "upload") << '\t' << protocol << '\t'
                 << (download ? item.source : item.destination) << '\t' << (download ? item.destination : item.source)
                 << '\t' << size << '\n';
        items.push_back(item);
    }
    manifest.close();

    const std::string helper = std::string(VARNEX_BINARY_DIR) + "/tests/bin/transfers_crash_helper";
    const std::vector<std::string> args = {helper,
                                           data.path().toStdString(),
                                           data.filePath(QStringLiteral("manifest")).toStdString(),
                                           std::to_string(ssh.port()),
                                           ssh.hostKeyFingerprint(),
                                           std::to_string(ftp.port())};
    // SFTP transfers of 2 MiB and more go in 4 parallel segments, as over a
    // slow link: a kill then leaves gaps inside part files and remote files.
    ::setenv("RELAYCORE_TEST_SEGMENTS", "4,2097152", 1);
    ::setenv("VARNEX_CRASH_PASSWORD", testAccount().password.c_str(), 1);
    ::setenv("VARNEX_CRASH_USER", testAccount().user.c_str(), 1);
    const std::string log = data.filePath(QStringLiteral("helper.log")).toStdString();

    // Bytes at the destinations so far (a download's part file included).
    auto present = [&] {
        long long total = 0;
        for (const Item &item : items) total += sizeOf(item.destination) + sizeOf(item.destination + ".part");
        return total;
    };

    // Each run is killed once it has moved a random amount, so the batch
    // needs many runs; a run that finishes the batch by itself ends the loop.
    int killed = 0;
    bool finishedEarly = false;
    std::chrono::milliseconds longestKilledRun{0};
    for (int k = 0; k < kills * 3 && killed < kills; ++k) {
        const long long before = present();
        const long long step = (128LL << 10) + (long long)(gen() % (1u << 20));
        const pid_t pid = spawnHelper(args, log);
        ASSERT_GT(pid, 0);
        int status = 0;
        bool exited = false;
        const auto started = std::chrono::steady_clock::now();
        const auto deadline = started + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            if (present() - before >= step) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (exited) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "helper failed, see " << log;
            finishedEarly = true;
            break;
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ++killed;
        longestKilledRun = std::max(longestKilledRun, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now() - started));
    }
    EXPECT_GE(killed, kills) << "the batch finished after " << killed << " kills; make it bigger";

    // The last run goes to the end.
    if (!finishedEarly) {
        const pid_t pid = spawnHelper(args, log);
        int status = 0;
        bool exited = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
        while (std::chrono::steady_clock::now() < deadline && !exited) {
            exited = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!exited) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(exited && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "last run failed, see " << log;
    }

    for (const Item &item : items) {
        SCOPED_TRACE(item.destination);
        EXPECT_EQ(sha256Of(item.destination), sha256Of(item.source));
        EXPECT_EQ(sizeOf(item.destination + ".part"), 0);
    }

    BoxStore store(data.path());
    const QJsonArray stored =
        QJsonDocument::fromJson(
            store.openBox(TransferQueueService::boxName)->get(TransferQueueService::listKey).toString().toUtf8())
            .array();
    QSet<QString> ids, paths;
    for (const QJsonValue &v : stored) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o.value(QStringLiteral("status")).toString(), QStringLiteral("completed"));
        ids.insert(o.value(QStringLiteral("id")).toString());
        paths.insert(o.value(QStringLiteral("remotePath")).toString());
    }
    EXPECT_EQ(stored.size(), files);
    EXPECT_EQ(ids.size(), files);
    EXPECT_EQ(paths.size(), files);

    QFile logFile(QString::fromStdString(log));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray text = logFile.readAll();
    const int resumed = int(text.count("Resuming download ") + text.count("Resuming upload "));
    std::cout << "[crash] " << killed << " kills, " << resumed << " resumed attempts, " << files << " files up to "
              << maxMib << " MiB" << std::endl;
    // The queue writes its state at most 2 s after a change: only a run that
    // lived past that leaves a stored transfer to resume. On a fast machine
    // every run is killed sooner, and each restart begins its files at byte
    // 0 (nothing is lost either way: the checks above hold).
    if (longestKilledRun >= std::chrono::milliseconds(2500)) {
        EXPECT_GT(resumed, 0);
    }
    std::cout << "[crash] longest killed run " << longestKilledRun.count() << " ms" << std::endl;
    EXPECT_FALSE(text.contains(QByteArray::fromStdString(testAccount().password))) << "the password was logged";
}

} // namespace
