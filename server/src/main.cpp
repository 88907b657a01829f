// varnex-accountd: reads its settings, opens the store, serves until SIGINT
// or SIGTERM.
#include "accounts/authservice.h"
#include "accounts/passwordreset.h"
#include "accounts/sessionservice.h"
#include "accounts/signinguard.h"
#include "accounts/syncservice.h"
#include "config.h"
#include "http/boundedserver.h"
#include "http/httpsupport.h"
#include "log.h"
#include "mail/mailer.h"
#include "releases/releasecommand.h"
#include "storage/sqlitestorage.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#ifndef VARNEX_VERSION
// Must be a string literal, as the start message in main joins it to its neighbours at compile
// time.
#define VARNEX_VERSION "0.0.0"
#endif

using namespace accountd;

namespace {

// Returned when a setting cannot be used, including a certificate, outbox or port file that fails.
// kExitFailure is for a store that does not open, a port that cannot be bound and a server that
// ends with an error.
constexpr int kExitBadConfig = 2;
constexpr int kExitFailure = 1;

std::string opensslError()
{
    const unsigned long code = ERR_get_error();
    if (code == 0) return "unknown TLS error";
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return buffer;
}

// Null with `error` set when the certificate or key does not load.
SSL_CTX *makeTlsContext(const Config &config, std::string &error)
{
    // On success the caller receives the context and hands it to the server; on failure it is
    // freed here.
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        error = "cannot set up TLS: " + opensslError();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(ctx, config.tlsCert.c_str()) != 1)
        error = "cannot load TLS certificate " + config.tlsCert + ": " + opensslError();
    else if (SSL_CTX_use_PrivateKey_file(ctx, config.tlsKey.c_str(), SSL_FILETYPE_PEM) != 1)
        error = "cannot load TLS key " + config.tlsKey + ": " + opensslError();
    else if (SSL_CTX_check_private_key(ctx) != 1)
        error = "TLS key " + config.tlsKey + " does not match certificate " + config.tlsCert;
    // The steps above stop at the first failure and share this exit. The caller must pass in an
    // empty error, or a context that loaded well would be freed as well.
    if (!error.empty()) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

bool writePortFile(const std::string &path, int port)
{
    // Written under a temporary name and renamed, so a reader never sees half.
    const std::string partial = path + ".partial";
    {
        // The inner scope closes the stream before the rename, so the number has left the stream's
        // buffer by the time the final name appears.
        std::ofstream out(partial, std::ios::trunc);
        out << port << "\n";
        if (!out) return false;
    }
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Handled before the normal options are read, with the arguments after the word passed on.
    // This path returns without starting a server.
    if (argc > 1 && std::string(argv[1]) == "release") {
        SystemClock clock;
        return runReleaseCommand(std::vector<std::string>(argv + 2, argv + argc),
                                 [](const char *name) { return std::getenv(name); }, clock, std::cout, std::cerr);
    }
    LoadedConfig loaded;
    try {
        loaded = loadConfig(std::vector<std::string>(argv + 1, argv + argc),
                            [](const char *name) { return std::getenv(name); });
    } catch (const ConfigError &e) {
        std::cerr << "varnex-accountd: " << e.what() << "\nTry 'varnex-accountd --help'.\n";
        return kExitBadConfig;
    }
    // Help and version return before any folder, database or thread is created.
    if (loaded.help) {
        std::cout << usageText();
        return 0;
    }
    if (loaded.version) {
        std::cout << "varnex-accountd " << VARNEX_VERSION << "\n";
        return 0;
    }
    const Config &config = loaded.config;

    // Signals are taken by one thread with sigwait; block them before any
    // other thread exists so none of those receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask from the one that creates them, so the mail worker and the
    // server's threads started later are covered.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed would otherwise end the process; now the write
    // fails with an error instead.
    signal(SIGPIPE, SIG_IGN);
    // Done while there is a single thread, before the mail worker can call curl_easy_init, because
    // global setup is not thread-safe in every libcurl build.
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::error_code ec;
    const auto databaseFolder = std::filesystem::path(config.database).parent_path();
    // A bare file name such as accounts.db has no parent folder, so there is nothing to create.
    if (!databaseFolder.empty()) {
        std::filesystem::create_directories(databaseFolder, ec);
        if (ec) {
            std::cerr << "varnex-accountd: cannot create " << databaseFolder << ": " << ec.message() << "\n";
            return kExitBadConfig;
        }
    }

    std::unique_ptr<SqliteStorage> storage;
    try {
        storage = std::make_unique<SqliteStorage>(config.database);
    } catch (const std::exception &e) {
        std::cerr << "varnex-accountd: " << e.what() << "\n";
        return kExitFailure;
    }

    std::unique_ptr<MailQueue> mail;
    try {
        auto outbox = std::make_unique<OutboxMailer>(config.outbox, config.mailFrom);
        // Without a relay the outbox is the primary mailer and there is no fallback. With one, the
        // outbox becomes the fallback and keeps what the relay did not take.
        if (config.smtpUrl.empty())
            mail = std::make_unique<MailQueue>(std::move(outbox), nullptr);
        else
            mail =
                std::make_unique<MailQueue>(std::make_unique<SmtpMailer>(SmtpSettings{
                                                config.smtpUrl, config.smtpUser, config.smtpPassword, config.mailFrom}),
                                            std::move(outbox));
    } catch (const std::exception &e) {
        std::cerr << "varnex-accountd: " << e.what() << "\n";
        return kExitBadConfig;
    }

    // Stays null when TLS is not configured and is passed to the server that way.
    SSL_CTX *tls = nullptr;
    if (config.tls()) {
        std::string tlsError;
        tls = makeTlsContext(config, tlsError);
        if (!tls) {
            std::cerr << "varnex-accountd: " << tlsError << "\n";
            return kExitBadConfig;
        }
    }
    http::ConnectionLimits limits;
    limits.threads = config.threads;
    // The settings count microseconds and the limits milliseconds: 30000000 / 1000 gives 30000, or
    // 30 seconds.
    limits.requestTimeout = std::chrono::milliseconds(config.requestTimeout / 1000);
    limits.keepAliveTimeout = std::chrono::milliseconds(config.keepAliveTimeout / 1000);
    auto server = std::make_unique<http::BoundedServer>(limits, tls);
    const int port = server->bindAndListen(config.listen, config.port);
    if (port <= 0) {
        std::cerr << "varnex-accountd: cannot listen on " << config.listen << ":" << config.port << ": "
                  << std::strerror(errno) << "\n";
        return kExitFailure;
    }
    // Uses the port that was really bound, not the configured one, so the address can be built
    // only after binding.
    const std::string base = config.baseUrl(port);

    SystemClock clock;
    const SlowHash slowHash(config.hash);
    // Built in order of need: the later services are handed the earlier ones. As locals of main
    // they are destroyed in reverse order, so the storage and the mail queue above outlast them.
    SessionService sessions(*storage, clock, TokenLifetimes{config.accessTokenTtl, config.refreshTokenTtl});
    SignInGuard guard(config.accountFailures, config.addressFailures, clock);
    AuthService auth(*storage, slowHash, sessions, guard, clock);
    SyncService sync(*storage, clock, SyncLimits{config.maxServersPerAccount});
    PasswordResetSettings resetSettings;
    resetSettings.publicBaseUrl = config.publicUrl.empty() ? base : config.publicUrl;
    resetSettings.tokenLifetime = config.resetTokenTtl;
    PasswordResetService reset(*storage, slowHash, sessions, *mail, clock, resetSettings);

    // The route handlers hold a reference to this object, so it has to live until serving has
    // ended.
    http::AppContext app{auth, sync, reset, *storage, config.trustProxy};
    http::configureServer(*server, app);

    // Written after the port is bound and the routes are set, so a reader that finds the file does
    // not get a port that could still fail to bind.
    if (!config.portFile.empty() && !writePortFile(config.portFile, port)) {
        std::cerr << "varnex-accountd: cannot write " << config.portFile << "\n";
        return kExitBadConfig;
    }

    // Sleeps in sigwait until one of the blocked signals arrives, then stops the server from
    // normal thread code, where logging and locks are allowed as they would not be in a signal
    // handler. Detached because no signal may ever come if serving ends by itself, and a join
    // would then wait forever.
    std::thread([&server, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        logInfo(std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
        server->stop();
    }).detach();

    logInfo("varnex-accountd " VARNEX_VERSION " serving " + base + "/api (database " + config.database + ", mail " +
            (config.smtpUrl.empty() ? "to outbox " + config.outbox : "via SMTP relay") + ")");
    // Blocks here while the server runs and returns after stop() or a failure, which decides the
    // exit code.
    const bool ok = server->listen_after_bind();
    // With serving over, waits for mail that requests have already queued, so its log lines come
    // before "stopped".
    mail->flush();
    logInfo("stopped");
    return ok ? 0 : kExitFailure;
}
