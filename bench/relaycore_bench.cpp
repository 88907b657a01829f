// Benchmark driver: calls the engine through its C interface.
//   relaycore_bench upload|download PROTO HOST PORT USER LOCAL REMOTE
//   relaycore_bench upload-tracked|download-tracked PROTO HOST PORT USER LOCAL REMOTE
//     (the tracked calls the transfer queue makes, from offset 0)
//   relaycore_bench many PROTO HOST PORT USER LOCALDIR REMOTEDIR THREADS
//   relaycore_bench many-down PROTO HOST PORT USER LOCALDIR REMOTEDIR THREADS
//     (downloads REMOTEDIR/<each name in LOCALDIR> into LOCALDIR.down/)
//   relaycore_bench many-call|many-call-down PROTO HOST PORT USER LOCALDIR REMOTEDIR
//     (the same files in one rc_upload_files / rc_download_files call)
// The password comes from RELAYCORE_BENCH_PASSWORD (never printed); the
// identity to trust from RELAYCORE_BENCH_TRUST ("ssh:SHA256:..." or "tls:AB:..").
// Prints one line: "seconds=<s> bytes=<n> mib_per_s=<x> peak_rss_kib=<k>".
#include "relaycore.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>
#include <vector>

// Each mode's branch leaves its byte count in total and falls through to the one result line at
// the end, while a failed transfer leaves early, so no figures are printed for a run with
// failures. The exit code is 0 after the result line, 1 when a transfer failed and 2 for too few
// arguments or an unknown mode.
int main(int argc, char **argv)
{
    if (argc < 8) {
        std::fprintf(stderr, "usage: %s upload|download|many|many-call PROTO HOST PORT USER LOCAL REMOTE [THREADS]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const char *password = std::getenv("RELAYCORE_BENCH_PASSWORD");
    // The fields follow the struct's order, not the command line's, so host and port come before
    // the protocol. The struct only borrows pointers into argv and the environment, which outlive
    // the calls. The fields not listed, use_agent and jump, are zero, so neither an agent nor a
    // bastion is used.
    rc_connection conn{argv[3], uint16_t(std::atoi(argv[4])), argv[2], argv[5], password ? password : "", nullptr,
                       nullptr};
    if (const char *t = std::getenv("RELAYCORE_BENCH_TRUST")) {
        std::string trust = t;
        // Only the first colon splits, because a fingerprint may hold colons itself: "tls:AB:CD"
        // gives kind "tls" and fingerprint "AB:CD".
        auto colon = trust.find(':');
        rc_error_free(
            rc_trust_host(argv[3], conn.port, trust.substr(0, colon).c_str(), trust.substr(colon + 1).c_str()));
    }
    // Started before the first transfer call, so any connecting and login done in it is timed, as
    // is reading the folder in the many modes.
    auto started = std::chrono::steady_clock::now();
    uint64_t total = 0;
    auto fail = [](rc_error *e) {
        std::fprintf(stderr, "failed: %s %s\n", e->code, e->message);
        rc_error_free(e);
        std::exit(1);
    };
    if (mode == "upload" || mode == "download") {
        // The download call takes the remote path first, so the arguments swap places here and the
        // command line stays LOCAL REMOTE in both directions.
        rc_error *e = mode == "upload" ? rc_upload_file(&conn, argv[6], argv[7], &total)
                                       : rc_download_file(&conn, argv[6 + 1], argv[6], &total);
        if (e) fail(e);
    } else if (mode == "upload-tracked" || mode == "download-tracked") {
        rc_error *e = mode == "upload-tracked"
                          ? rc_upload_file_tracked(&conn, argv[6], argv[7], 0, "bench", &total)
                          : rc_download_file_tracked(&conn, argv[7], argv[6], 0, "bench", &total);
        if (e) fail(e);
    } else if (mode == "many" || mode == "many-down") {
        const bool down = mode == "many-down";
        const int threads = argc > 8 ? std::atoi(argv[8]) : 3;
        std::vector<std::string> files;
        if (DIR *d = opendir(argv[6])) {
            while (dirent *ent = readdir(d))
                if (ent->d_name[0] != '.') files.push_back(ent->d_name);
            closedir(d);
        }
        // Shared work counter: each next++ claims a different index, so no file is transferred
        // twice. With 3 workers and 5 files the indexes 0 to 4 are handed out once, and a worker
        // ends when it draws 5 or more.
        std::atomic<size_t> next{0};
        std::atomic<uint64_t> bytes{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                for (size_t i = next++; i < files.size(); i = next++) {
                    std::string local = std::string(argv[6]) + (down ? ".down/" : "/") + files[i];
                    std::string remote = std::string(argv[7]) + "/" + files[i];
                    uint64_t n = 0;
                    rc_error *e = down ? rc_download_file(&conn, remote.c_str(), local.c_str(), &n)
                                       : rc_upload_file(&conn, local.c_str(), remote.c_str(), &n);
                    // A failed file is only counted and the worker goes on; fail() would end the
                    // process under the other threads.
                    if (e) {
                        std::fprintf(stderr, "failed: %s %s\n", e->code, e->message);
                        rc_error_free(e);
                        ++failures;
                    }
                    bytes += n;
                }
            });
        }
        // The workers use files and the counters by reference, so all must have ended before the
        // totals are read.
        for (auto &w : workers) w.join();
        if (failures) return 1;
        total = bytes;
    } else if (mode == "many-call" || mode == "many-call-down") {
        const bool down = mode == "many-call-down";
        std::vector<std::string> locals, remotes;
        if (DIR *d = opendir(argv[6])) {
            while (dirent *ent = readdir(d)) {
                if (ent->d_name[0] == '.') continue;
                locals.push_back(std::string(argv[6]) + (down ? ".down/" : "/") + ent->d_name);
                remotes.push_back(std::string(argv[7]) + "/" + ent->d_name);
            }
            closedir(d);
        }
        std::vector<rc_transfer_item> items;
        // The items borrow the strings' buffers, so they are built only once both lists are
        // complete: a later push_back could move the strings and leave the pointers dangling.
        for (size_t i = 0; i < locals.size(); ++i) items.push_back({locals[i].c_str(), remotes[i].c_str()});
        struct Tally
        {
            uint64_t bytes = 0;
            int failures = 0;
        } tally;
        // Captures nothing, so that it converts to the C callback type; the tally comes in through
        // user instead.
        auto done = [](const rc_file_result *r, void *user) {
            auto *t = static_cast<Tally *>(user);
            t->bytes += r->bytes;
            if (r->error) {
                std::fprintf(stderr, "failed: %s %s\n", r->error->code, r->error->message);
                ++t->failures;
            }
            return 0;
        };
        rc_error *e = down ? rc_download_files(&conn, items.data(), items.size(), "bench", done, &tally)
                           : rc_upload_files(&conn, items.data(), items.size(), "bench", done, &tally);
        // An error here means the call as a whole could not go on; failures of single files show
        // up only in the tally.
        if (e) fail(e);
        if (tally.failures) return 1;
        total = tally.bytes;
    } else {
        return 2;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // 1048576 bytes make one MiB: 52428800 bytes in 2 seconds print as 25.0.
    std::printf("seconds=%.3f bytes=%llu mib_per_s=%.1f peak_rss_kib=%ld\n", seconds, (unsigned long long)total,
                double(total) / 1048576.0 / seconds, usage.ru_maxrss);
    rc_shutdown();
    return 0;
}
