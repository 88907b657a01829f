// The service as an operator runs it: configuration errors, TLS, token
// lifetimes, per-address limits, and what ends up in its database file.
#include "accountdprocess.h"
#include "fakesmtpserver.h"
#include "tokens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using nlohmann::json;
namespace fs = std::filesystem;

TEST(AccountdProcess, HelpAndBadConfigurationExitClearly)
{
    const ExitResult help = AccountdProcess::runToExit({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("Usage: varnex-accountd"), std::string::npos);

    // Command lines that must be refused at startup, each with a part of the message that tells
    // the operator why.
    struct Case
    {
        std::vector<std::string> args;
        const char *expected;
    } cases[] = {
        {{"--listen", "0.0.0.0", "--port", "0"}, "only allowed on a loopback address"},
        {{"--tls-cert", "/etc/hostname"}, "both --tls-cert and --tls-key"},
        {{"--port", "-1"}, "invalid value for port"},
        {{"--frobnicate"}, "unknown option"},
    };
    for (const auto &c : cases) {
        // runToExit() waits without a time limit, so an argument list that the service accepted
        // would hang the test here instead of failing it.
        const ExitResult r = AccountdProcess::runToExit(c.args);
        // A crash is reported as -1, so it cannot pass for an orderly refusal with code 2.
        EXPECT_EQ(r.code, 2) << c.expected;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }
}

TEST(AccountdProcess, ServesHttpsWithTheConfiguredCertificate)
{
    AccountdProcess service({}, true);
    httplib::SSLClient client("127.0.0.1", service.port());
    // The fixture's certificate is self-signed, so the client takes it as the authority too.
    // Verification stays on, which also checks that it names 127.0.0.1.
    client.set_ca_cert_path(service.certificate().c_str());
    client.enable_server_certificate_verification(true);
    const auto result = client.Get("/api/updates/latest?platform=linux&current=0.1.0");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    // Plain HTTP to the TLS port gets nowhere.
    httplib::Client plain("127.0.0.1", service.port());
    plain.set_read_timeout(5);
    const auto refused = plain.Get("/api/updates/latest");
    // Either a transport error or some status other than 200 will do, since how a TLS port reacts
    // to plain text is not the point.
    EXPECT_TRUE(!refused || refused->status != 200);
}

TEST(AccountdProcess, MismatchedCertificateAndKeyAreRefused)
{
    const fs::path folder = AccountdProcess::makeTempFolder("accountd-tls-");
    // Two independent pairs, each valid in itself. Combining a.pem with b.key gives files that can
    // both be read and are wrong only together.
    writeSelfSignedCertificate(folder / "a.pem", folder / "a.key");
    writeSelfSignedCertificate(folder / "b.pem", folder / "b.key");
    // The database lies in the test's own folder, so a run that got further than expected would
    // not touch a default location.
    const ExitResult r =
        AccountdProcess::runToExit({"--port", "0", "--database", (folder / "db.sqlite").string(), "--tls-cert",
                                    (folder / "a.pem").string(), "--tls-key", (folder / "b.key").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("cannot load TLS key"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("mismatch"), std::string::npos) << r.output;
    // No AccountdProcess object owns this folder, so the test has to remove it.
    fs::remove_all(folder);
}

TEST(AccountdProcess, ExpiredAccessTokensAreRefusedAndRefreshRenewsThem)
{
    AccountdProcess service({"--access-token-ttl", "300ms"});
    auto client = service.client();
    const Reply reg = postJson(client, "/api/auth/register-e2ee",
                               {{"email", "ttl@example.com"},
                                {"auth_hash", accountd::randomToken()},
                                {"encrypted_symmetric_key", accountd::randomToken(60)}});
    ASSERT_EQ(reg.status, 201) << reg.raw;
    const std::string access = reg.body["data"]["access_token"];
    // The lifetime is given in whole seconds, so 300 ms comes out as 0.
    EXPECT_EQ(reg.body["data"]["expires_in"], 0); // under one second
    // Short steps until the token has run out.
    int status = 200;
    // Polls instead of sleeping a fixed 300 ms, which might end just before the expiry. 500 steps
    // of 20 ms allow at least 10 s, and any status other than 200 ends the loop.
    for (int i = 0; i < 500 && status == 200; ++i) {
        status = getJson(client, "/api/auth/me", access).status;
        if (status == 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(status, 401);
    // The short lifetime applies to the access token only: the refresh token must still be
    // accepted after the access token has expired.
    const Reply renewed = postJson(client, "/api/auth/refresh", {{"refresh_token", reg.body["data"]["refresh_token"]}});
    ASSERT_EQ(renewed.status, 200) << renewed.raw;
    // The new token lives for 300 ms as well, so it is used right away.
    EXPECT_EQ(getJson(client, "/api/auth/me", renewed.body["data"]["access_token"]).status, 200);
}

TEST(AccountdProcess, FailuresFromOneAddressAreRateLimitedAcrossAccounts)
{
    AccountdProcess service({"--max-failures-per-address", "3"});
    auto client = service.client();
    // Each guess names another account, none of them registered, so every account has a single
    // failure while the address collects three. An unknown account gets the same 401 as a wrong
    // hash.
    for (int i = 0; i < 3; ++i) {
        const Reply r = postJson(client, "/api/auth/login-e2ee",
                                 {{"email", "user" + std::to_string(i) + "@example.com"}, {"auth_hash", "guess"}});
        EXPECT_EQ(r.status, 401);
    }
    // This address has no failures of its own, so only the count for the client's address can
    // explain the 429.
    const Reply blocked =
        postJson(client, "/api/auth/login-e2ee", {{"email", "fresh@example.com"}, {"auth_hash", "guess"}});
    EXPECT_EQ(blocked.status, 429);
    EXPECT_TRUE(blocked.body["error"].is_string());
}

TEST(AccountdProcess, DatabaseHoldsNoSecretSentInTheClear)
{
    AccountdProcess service;
    auto client = service.client();
    const std::string email = "secrets@example.com";
    // The secrets are random, so finding one in the files later cannot be a coincidence.
    const std::string authHash = accountd::randomToken() + "=";
    const std::string recoveryHash = accountd::randomToken() + "=";
    const Reply reg =
        postJson(client, "/api/auth/register-e2ee",
                 {{"email", email}, {"auth_hash", authHash}, {"encrypted_symmetric_key", accountd::randomToken(60)}});
    ASSERT_EQ(reg.status, 201);
    const std::string access = reg.body["data"]["access_token"];
    const std::string refreshToken = reg.body["data"]["refresh_token"];
    // Adds the recovery hash to what the service has to store, so that the search below covers it
    // too.
    ASSERT_EQ(postJson(client, "/api/auth/setup-recovery-key",
                       {{"current_auth_hash", authHash},
                        {"recovery_key_hash", recoveryHash},
                        {"recovery_encrypted_vault_key", accountd::randomToken(60)}},
                       access)
                  .status,
              200);

    // Through the reset path, where the password itself arrives once.
    ASSERT_EQ(postJson(client, "/api/email/forgot-password", {{"email", email}}).status, 200);
    std::string token;
    // The mail may be written after the request has been answered, so the outbox is polled for
    // about 5 s.
    for (int i = 0; i < 500 && token.empty(); ++i) {
        // The folder may not exist yet, and listing a missing one would throw. The empty prefix
        // takes in every file, whatever its name.
        const std::string mail = fs::exists(service.outbox()) ? readAllFiles(service.outbox(), "") : std::string();
        const auto at = mail.find("token=");
        if (at != std::string::npos)
            token = mail.substr(at + 6, 43);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stops here if no mail arrived, since everything that follows needs the token.
    ASSERT_EQ(token.size(), 43u);
    const std::string password = "Plain-Password-" + accountd::randomToken(6);
    ASSERT_EQ(
        client
            .Post("/reset-password", httplib::Params{{"token", token}, {"password", password}, {"confirm", password}})
            ->status,
        200);
    const std::string newAuthHash = accountd::randomToken() + "=";
    // Exchanges the password for a new hash and vault key. The answer carries new tokens, which
    // join the list of secrets.
    const Reply reset = postJson(client, "/api/auth/reset-login",
                                 {{"email", email},
                                  {"password", password},
                                  {"auth_hash", newAuthHash},
                                  {"encrypted_symmetric_key", accountd::randomToken(60)}});
    ASSERT_EQ(reset.status, 200) << reset.raw;
    const std::string newAccess = reset.body["data"]["access_token"];
    const std::string newRefresh = reset.body["data"]["refresh_token"];

    const std::vector<std::string> secrets = {authHash, recoveryHash, password,  newAuthHash, token,
                                              access,   refreshToken, newAccess, newRefresh};
    const auto check = [&](const std::string &bytes, const char *when) {
        // Without this, a wrong folder or prefix would read nothing and the search would succeed
        // for lack of anything to search.
        ASSERT_FALSE(bytes.empty());
        for (const auto &secret : secrets)
            EXPECT_EQ(bytes.find(secret), std::string::npos) << when << ": a secret is stored in the clear";
    };
    // While running (WAL included) and after a clean stop.
    check(readAllFiles(service.folder(), "accountd.sqlite"), "running");
    // On a clean close SQLite moves the write-ahead log into the main file, so the second check
    // sees the data in its final place.
    EXPECT_EQ(service.stop(), 0);
    check(readAllFiles(service.folder(), "accountd.sqlite"), "stopped");
    // Neither does the log.
    const std::string log = service.log();
    for (const auto &secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the log";
}

TEST(AccountdProcess, UpdateFeedOffersReleasesPublishedWithTheReleaseCommand)
{
    AccountdProcess service;
    // A SHA-256 digest in hex has 64 characters.
    const std::string digest(64, 'c');
    // Published while the service runs, into its database.
    const ExitResult added = AccountdProcess::runToExit(
        {"release", "add", "--database", service.database().string(), "--version", "0.2.0", "--platform", "linux",
         "--url", "https://example.com/Varnex-0.2.0.AppImage", "--size", "2048", "--sha256", digest, "--notes",
         "Faster listings", "--date", "2024-06-01T00:00:00Z"});
    ASSERT_EQ(added.code, 0) << added.output;
    auto client = service.client();
    Reply r = getJson(client, "/api/updates/latest?platform=linux&current=0.1.0&channel=stable&build=7");
    ASSERT_EQ(r.status, 200) << r.raw;
    // Comparing the whole body also catches missing or extra fields. The command names no channel,
    // so "stable" and the false `mandatory` are defaults, and the date comes back with
    // milliseconds added.
    EXPECT_EQ(r.body, json({{"update_available", true},
                            {"version", "0.2.0"},
                            {"download_url", "https://example.com/Varnex-0.2.0.AppImage"},
                            {"release_date", "2024-06-01T00:00:00.000Z"},
                            {"mandatory", false},
                            {"sha256", digest},
                            {"channel", "stable"},
                            {"file_size", 2048},
                            {"release_notes", "Faster listings"}}));
    // The first query already has the newest version; the second asks for a platform without a
    // release. Both answers hold the one field and nothing about 0.2.0.
    for (const char *query : {"platform=linux&current=0.2.0", "platform=windows&current=0.1.0"})
        EXPECT_EQ(getJson(client, std::string("/api/updates/latest?") + query).body,
                  json({{"update_available", false}}))
            << query;
    // Each query breaks one rule and expects the exact message for it, so changing a text in the
    // service means changing it here.
    struct Case
    {
        const char *query;
        const char *expected;
    } bad[] = {
        {"current=0.1.0", "platform must be one of linux, windows, macos"},
        {"platform=linux", "current must be a version such as 1.4.0"},
        {"platform=linux&current=0.1.0&channel=nightly", "channel must be one of stable, beta, dev"},
    };
    for (const auto &c : bad) {
        r = getJson(client, std::string("/api/updates/latest?") + c.query);
        EXPECT_EQ(r.status, 400) << c.query;
        EXPECT_EQ(r.body["error"], c.expected) << r.raw;
    }
}

TEST(AccountdProcess, KeepsItsDataAcrossRestarts)
{
    // Kept outside the fixture's own folder, which is deleted along with the first service.
    const fs::path folder = AccountdProcess::makeTempFolder("accountd-restart-");
    const std::string db = (folder / "data.sqlite").string();
    const std::string authHash = accountd::randomToken();
    {
        // The fixture already passes a --database of its own, so the test relies on the later
        // option winning. The inner block ends this service before the second one opens the file.
        AccountdProcess service({"--database", db});
        auto client = service.client();
        ASSERT_EQ(
            postJson(client, "/api/auth/register-e2ee",
                     {{"email", "restart@example.com"}, {"auth_hash", authHash}, {"encrypted_symmetric_key", "k"}})
                .status,
            201);
    }
    AccountdProcess service({"--database", db});
    auto client = service.client();
    // Only the hash registered before the restart is sent, so a 200 means that the account was
    // read back from the file.
    EXPECT_EQ(
        postJson(client, "/api/auth/login-e2ee", {{"email", "restart@example.com"}, {"auth_hash", authHash}}).status,
        200);
    fs::remove_all(folder);
}

TEST(AccountdProcess, ResetMailGoesThroughTheSmtpRelayAndFallsBackToTheOutbox)
{
    // Declared outside the block so that it outlives the service that connects to it.
    FakeSmtpServer relay;
    {
        // The public URL ends in a slash, yet the link expected below has only one before
        // "reset-password", so the service must join the two without doubling it.
        AccountdProcess service({"--smtp-url", "smtp://127.0.0.1:" + std::to_string(relay.port()), "--mail-from",
                                 "Varnex <no-reply@example.com>", "--public-url", "https://accounts.example.com/"});
        auto client = service.client();
        ASSERT_EQ(postJson(client, "/api/auth/register-e2ee",
                           {{"email", "relay@example.com"},
                            {"auth_hash", accountd::randomToken()},
                            {"encrypted_symmetric_key", "k"}})
                      .status,
                  201);
        ASSERT_EQ(postJson(client, "/api/email/forgot-password", {{"email", "relay@example.com"}}).status, 200);
        // Delivery may still be under way when the request returns, so this waits up to about 10 s
        // for the relay to finish.
        for (int i = 0; i < 1000 && !relay.done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string mail = relay.received();
        // The envelope takes the bare address; the display name from --mail-from must not appear
        // in it.
        EXPECT_NE(mail.find("MAIL FROM:<no-reply@example.com>"), std::string::npos) << mail;
        EXPECT_NE(mail.find("RCPT TO:<relay@example.com>"), std::string::npos) << mail;
        EXPECT_NE(mail.find("https://accounts.example.com/reset-password?token="), std::string::npos) << mail;
        // A mail that the relay accepted must not be kept as a file too. Both a missing and an
        // empty outbox are fine.
        EXPECT_FALSE(fs::exists(service.outbox()) && !fs::is_empty(service.outbox()));

        // The relay is gone now: the next mail is kept in the outbox instead.
        ASSERT_EQ(postJson(client, "/api/email/forgot-password", {{"email", "relay@example.com"}}).status, 200);
        std::string kept;
        // The service has to fail at the relay before it writes the file, so the outbox is polled
        // with the same limit.
        for (int i = 0; i < 1000 && kept.empty(); ++i) {
            if (fs::exists(service.outbox())) kept = readAllFiles(service.outbox(), "");
            if (kept.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(kept.find("https://accounts.example.com/reset-password?token="), std::string::npos) << service.log();
    }
}
