// Server identity checks before any credential is sent, and the ways of
// logging in (password, prompts, key files, the keys of an ssh-agent the test
// starts on its own socket), against real sshd and vsftpd.
#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace enginetest;
using namespace varnex::testpeers;

namespace {

// The last line of the private key's base64 body (the private part).
std::string keyMaterial(KeyKind kind)
{
    // Finds the newline just before the END line, then the newline before that, and returns what
    // lies between. For "A\nBCD\n-----END" the first is at 5 and the second at 1, so the result is
    // the 3 characters from position 2, "BCD". The file must have an END line with at least one
    // body line above it.
    const std::string text = readFile(keyPath(kind));
    const auto end = text.find("\n-----END");
    return text.substr(text.rfind('\n', end - 1) + 1, end - text.rfind('\n', end - 1) - 1);
}

// Starts and ends each test with an empty trusted set. The trust calls take no handle, so the set
// is shared by the whole process, and an entry left over from one test could turn an expected
// refusal in another into a success.
class Trust : public ::testing::Test
{
protected:
    void SetUp() override { rc_error_free(rc_clear_trusted_hosts()); }
    void TearDown() override { rc_error_free(rc_clear_trusted_hosts()); }
};

TEST_F(Trust, UnknownAndChangedHostKeysStopTheConnectionBeforeAnyPassword)
{
    SshServer server;
    const Conn conn = sshConn(server);

    // A refused identity is reported in the result's trustCode and details here, while ordinary
    // operations such as the listing below carry the same code in their Outcome.
    TestResult unknown = testConnection(conn);
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(unknown.trustCode, "HOST_KEY_UNKNOWN");
    EXPECT_EQ(member(unknown.details, "host"), "127.0.0.1");
    EXPECT_EQ(member(unknown.details, "port"), std::to_string(server.port()));
    EXPECT_EQ(member(unknown.details, "fingerprint"), server.hostKeyFingerprint());
    EXPECT_EQ(member(unknown.details, "keyType"), "ssh-ed25519");
    // Nothing was stored for this host and port yet, so there is no fingerprint to compare with.
    // The mismatch case further down fills this field.
    EXPECT_EQ(member(unknown.details, "expected"), "");
    // Operations fail the same way, with the details on the error.
    std::vector<Entry> entries;
    Outcome listed = list(conn, "/", entries);
    EXPECT_EQ(listed.code, "HOST_KEY_UNKNOWN");
    EXPECT_EQ(member(listed.details, "fingerprint"), server.hostKeyFingerprint());
    EXPECT_EQ(authAttempts(server.log()), 0u) << "no credential reached an unverified server";

    trust(server);
    TestResult ok = testConnection(conn);
    EXPECT_TRUE(ok.success) << ok.message;
    EXPECT_TRUE(ok.latencyMs.has_value());
    EXPECT_TRUE(ok.trustCode.empty());

    // Has to be read before the restart, because afterwards the server object reports the
    // fingerprint of its new key.
    const std::string accepted = server.hostKeyFingerprint();
    server.restartWithNewHostKey();
    // Sessions opened before stay with the old server process; new ones must fail.
    rc_shutdown();
    // The trusted login above did authenticate, so from here on the check is that the count does
    // not grow, not that it is zero.
    const size_t attemptsBefore = authAttempts(server.log());
    TestResult changed = testConnection(conn);
    EXPECT_FALSE(changed.success);
    EXPECT_EQ(changed.trustCode, "HOST_KEY_MISMATCH");
    EXPECT_EQ(member(changed.details, "expected"), accepted);
    EXPECT_EQ(member(changed.details, "fingerprint"), server.hostKeyFingerprint());
    // Guards the test itself: if the restart had kept the key, the mismatch checks would prove
    // nothing.
    EXPECT_NE(accepted, server.hostKeyFingerprint());
    // Running a command is another way into the engine and must meet the same refusal. The attempt
    // count is compared after it, so it covers both calls.
    rc_connection c = conn.c();
    rc_command_result *r = nullptr;
    EXPECT_EQ(take(rc_execute_ssh_command(&c, "true", &r)).code, "HOST_KEY_MISMATCH");
    EXPECT_EQ(authAttempts(server.log()), attemptsBefore);
}

TEST_F(Trust, TheTrustedSetIsKeptByTheTrustCalls)
{
    SshServer server;
    const Conn conn = sshConn(server);
    const std::string fp = server.hostKeyFingerprint();
    const std::string port = std::to_string(server.port());

    // The entries hold plain pointers into fp, which therefore has to outlive the array.
    const rc_trusted_host hosts[] = {
        {"127.0.0.1", server.port(), RC_KIND_HOST_KEY, fp.c_str()},
        {"", 22, RC_KIND_HOST_KEY, "SHA256:x"},             // no host: skipped
        {"example.org", 22, "bogus", "SHA256:x"},           // unknown kind: skipped
        {"example.org", 21, RC_KIND_CERTIFICATE, ""},       // no fingerprint: skipped
        {"Example.ORG", 990, RC_KIND_CERTIFICATE, "AB:CD"}, // taken
    };
    uint32_t taken = 0;
    ASSERT_TRUE(take(rc_load_trusted_hosts(hosts, 5, &taken)).ok);
    // Only the first and the last of the five entries count. A bad entry is skipped without
    // failing the load, so the good ones around it still take effect.
    EXPECT_EQ(taken, 2u);
    EXPECT_TRUE(testConnection(conn).success);

    // Forgetting also retires the pooled session that was verified with it.
    ASSERT_TRUE(take(rc_forget_trusted_host("127.0.0.1", server.port(), RC_KIND_HOST_KEY)).ok);
    std::vector<Entry> entries;
    EXPECT_EQ(list(conn, "/", entries).code, "HOST_KEY_UNKNOWN");

    ASSERT_TRUE(take(rc_trust_host("127.0.0.1", server.port(), RC_KIND_HOST_KEY, fp.c_str())).ok);
    // Leaves a working session behind on purpose. Nothing shuts the engine down before the next
    // listing, so that one fails only if clearing the set also stops the use of this session.
    EXPECT_TRUE(list(conn, "/", entries).ok);
    ASSERT_TRUE(take(rc_clear_trusted_hosts()).ok);
    EXPECT_EQ(list(conn, "/", entries).code, "HOST_KEY_UNKNOWN");
    // An empty load may pass a null array. The count still has to be written: it holds 2 from the
    // first load and must become 0.
    ASSERT_TRUE(take(rc_load_trusted_hosts(nullptr, 0, &taken)).ok);
    EXPECT_EQ(taken, 0u);

    // A single trust call rejects an unknown kind with an error, unlike the bulk load above, which
    // skips such an entry.
    EXPECT_EQ(take(rc_trust_host("h", 1, "dns", "x")).code, "INVALID_ARGUMENT");
}

TEST_F(Trust, CertificatesAreCheckedDuringTheHandshakeBeforeTheLogin)
{
    FtpServer server(FtpServer::Mode::Tls);
    const Conn conn = ftpConn(server);

    TestResult untrusted = testConnection(conn);
    EXPECT_FALSE(untrusted.success);
    EXPECT_EQ(untrusted.trustCode, "CERT_UNTRUSTED");
    EXPECT_EQ(member(untrusted.details, "fingerprint"), server.certificateFingerprint());
    // The test certificate is self-signed, so subject and issuer name the same host and the reason
    // has to say so.
    EXPECT_NE(member(untrusted.details, "subject").find("CN=127.0.0.1"), std::string::npos) << untrusted.details;
    EXPECT_NE(member(untrusted.details, "issuer").find("CN=127.0.0.1"), std::string::npos);
    EXPECT_NE(member(untrusted.details, "reason").find("self-signed"), std::string::npos) << untrusted.details;
    EXPECT_EQ(member(untrusted.details, "expected"), "");
    std::vector<Entry> entries;
    EXPECT_EQ(list(conn, "/", entries).code, "CERT_UNTRUSTED");
    // The quotation mark is part of the search text, so that only logged command lines match. USER
    // is checked as well as PASS: not even the account name may go out before the certificate is
    // accepted.
    EXPECT_EQ(countLines(server.log(), "\"USER "), 0u);
    EXPECT_EQ(countLines(server.log(), "\"PASS "), 0u);

    // Any fingerprint that is not the server's will do. It has to come back unchanged as the
    // expected value in the mismatch details.
    const std::string other =
        "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";
    rc_error_free(rc_trust_host("127.0.0.1", server.port(), RC_KIND_CERTIFICATE, other.c_str()));
    TestResult mismatch = testConnection(conn);
    EXPECT_EQ(mismatch.trustCode, "CERT_MISMATCH");
    EXPECT_EQ(member(mismatch.details, "expected"), other);
    EXPECT_EQ(member(mismatch.details, "fingerprint"), server.certificateFingerprint());
    EXPECT_EQ(countLines(server.log(), "\"PASS "), 0u);

    // The wrong fingerprint is still stored for this host and port, with no clearing in between,
    // so this also shows that trusting again replaces the old entry.
    trust(server);
    TestResult ok = testConnection(conn);
    EXPECT_TRUE(ok.success) << ok.message;
    // Counts over the server's whole log: the three refused attempts before added no PASS, and
    // this login added exactly one.
    EXPECT_EQ(countLines(server.log(), "\"PASS "), 1u);

    // Plain FTP has no identity to check.
    FtpServer plain;
    EXPECT_TRUE(testConnection(ftpConn(plain)).success);
}

// One server, trusted once, serves all tests of the suite. Its log therefore grows from test to
// test, and a check on it has to compare with a count taken beforehand. Clearing the trusted set
// in a test here would break the ones after it.
class Auth : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<SshServer>();
        trust(*server);
    }
    // The engine is shut down first, so that its pooled sessions are gone before the server they
    // lead to. The agent variable belongs to the process and would otherwise stay set for later
    // suites.
    static void TearDownTestSuite()
    {
        rc_shutdown();
        server.reset();
        ::unsetenv("SSH_AUTH_SOCK");
    }
    static std::unique_ptr<SshServer> server;
};
std::unique_ptr<SshServer> Auth::server;

TEST_F(Auth, PasswordAndKeyboardInteractiveLogins)
{
    EXPECT_TRUE(testConnection(sshConn(*server)).success);

    // A server of its own, which needs its own trust entry. Its log starts empty, so the single
    // prompt login can be checked as an absolute count of 1.
    SshServer promptOnly(SshOptions{false, true});
    trust(promptOnly);
    TestResult viaPrompt = testConnection(sshConn(promptOnly));
    EXPECT_TRUE(viaPrompt.success) << viaPrompt.message;
    EXPECT_EQ(countLines(promptOnly.log(), "Accepted keyboard-interactive"), 1u);
}

TEST_F(Auth, EveryKeyTypeAndFormatLogsIn)
{
    const auto &acc = testAccount();
    for (KeyKind kind : {KeyKind::Ed25519, KeyKind::Ed25519Passphrase, KeyKind::Ecdsa, KeyKind::EcdsaPemPassphrase,
                         KeyKind::Rsa, KeyKind::RsaPassphrase, KeyKind::RsaPem, KeyKind::RsaPemPassphrase}) {
        SCOPED_TRACE(keyKindName(kind));
        const std::string path = keyPath(kind);
        // A null pointer stands for no pass phrase, which is different from giving a wrong one.
        const char *passphrase = keyHasPassphrase(kind) ? acc.keyPassphrase.c_str() : nullptr;
        rc_test_result *r = nullptr;
        // Two results are checked: take() tells whether the call itself worked, and r->success
        // whether the login did. A refused login still gives an ok call, as the failure test below
        // relies on.
        ASSERT_TRUE(take(rc_test_connection_with_key("127.0.0.1", server->port(), acc.user.c_str(), path.c_str(),
                                                     passphrase, &r))
                        .ok);
        EXPECT_EQ(r->success, 1) << r->message;
        rc_test_result_free(r);

        // The same key through ordinary operations (no password given).
        Conn conn = sshConn(*server);
        // This server also accepts the password, so with it left in place the listing could
        // succeed without the key ever being used.
        conn.password.clear();
        conn.keyPath = path;
        if (passphrase) conn.keyPassphrase = passphrase;
        std::vector<Entry> entries;
        EXPECT_TRUE(list(conn, acc.home, entries).ok);
    }
}

TEST_F(Auth, FailuresSayWhatWasWrongWithoutTheSecret)
{
    const auto &acc = testAccount();
    const std::string where =
        "Authentication failed for user " + acc.user + " on sftp://127.0.0.1:" + std::to_string(server->port());

    Conn wrongPassword = sshConn(*server);
    wrongPassword.password = "not-" + acc.password;
    TestResult pw = testConnection(wrongPassword);
    EXPECT_FALSE(pw.success);
    EXPECT_NE(pw.message.find(where), std::string::npos) << pw.message;
    // Looks for the password that was really sent, the one with the "not-" prefix.
    EXPECT_EQ(pw.message.find(wrongPassword.password), std::string::npos);
    std::vector<Entry> entries;
    Outcome listed = list(wrongPassword, "/", entries);
    EXPECT_EQ(listed.code, "AUTH_FAILED");

    struct Case
    {
        const char *name;
        std::string key;
        // Without a value the call gets a null pointer, and the check that the secret stays out of
        // the message is skipped.
        std::optional<std::string> passphrase;
        std::string expectedText;
    };
    const std::vector<Case> cases = {
        {"wrong pass phrase", keyPath(KeyKind::Ed25519Passphrase), "wrong-" + acc.keyPassphrase, "Wrong pass phrase"},
        {"wrong pass phrase, PEM", keyPath(KeyKind::RsaPemPassphrase), "wrong-" + acc.keyPassphrase,
         "Wrong pass phrase"},
        {"no pass phrase", keyPath(KeyKind::RsaPassphrase), std::nullopt, "protected by a pass phrase"},
        {"key not authorized", keyPath(KeyKind::Stranger), std::nullopt, "refused the key"},
        {"missing key file", keyPath(KeyKind::Ed25519) + ".missing", std::nullopt, "No such file"},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        rc_test_result *r = nullptr;
        ASSERT_TRUE(take(rc_test_connection_with_key("127.0.0.1", server->port(), acc.user.c_str(), tc.key.c_str(),
                                                     tc.passphrase ? tc.passphrase->c_str() : nullptr, &r))
                        .ok);
        EXPECT_EQ(r->success, 0);
        // Copied into a string, since the checks below use it and the result is freed at the end
        // of the round.
        std::string message = r->message;
        EXPECT_NE(message.find(tc.expectedText), std::string::npos) << message;
        if (tc.passphrase) {
            EXPECT_EQ(message.find(*tc.passphrase), std::string::npos);
        }
        EXPECT_NE(message, pw.message);
        rc_test_result_free(r);
    }

    FtpServer ftp;
    Conn wrongFtp = ftpConn(ftp);
    wrongFtp.password = "not-" + acc.password;
    TestResult ftpResult = testConnection(wrongFtp);
    EXPECT_FALSE(ftpResult.success);
    // The text stops at the colon before the port, so the port number is not checked here.
    EXPECT_NE(ftpResult.message.find("Authentication failed for user " + acc.user + " on ftp://127.0.0.1:"),
              std::string::npos)
        << ftpResult.message;
    EXPECT_EQ(ftpResult.message.find(wrongFtp.password), std::string::npos);
}

TEST_F(Auth, TheAgentsKeysAreOfferedBeforeThePassword)
{
    const auto &acc = testAccount();
    struct Case
    {
        const char *name;
        std::vector<KeyKind> agentKeys; // empty: no agent at SSH_AUTH_SOCK
        bool withPassword;
        const char *code;                // "" for success
        std::vector<const char *> texts; // in the failure message
        const char *serverAccepted;      // what the server's log shows for a success
    };
    const std::vector<Case> cases = {
        {"agent holds an authorized key, no password", {KeyKind::Ed25519}, false, "", {}, "Accepted publickey"},
        {"only a refused key", {KeyKind::Stranger}, false, "AUTH_FAILED", {"ssh-agent", "no password"}, nullptr},
        {"refused agent key, then the password", {KeyKind::Stranger}, true, "", {}, "Accepted password"},
        {"no agent, correct password", {}, true, "", {}, "Accepted password"},
        {"no agent, no password", {}, false, "AUTH_FAILED", {"no ssh-agent was reachable"}, nullptr},
    };
    Collector log;
    // The engine keeps a pointer to the local collector, so it has to be unregistered before the
    // collector goes out of scope. The loop uses only EXPECT checks, so a failed one does not
    // return early past that call.
    rc_set_log_callback(&Collector::callback, &log);
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case logs in anew: a pooled session would hide the log-in.
        rc_shutdown();
        std::unique_ptr<SshAgent> agent;
        // Points the variable at a socket that does not exist, which also hides an agent inherited
        // from the environment of the test run.
        if (tc.agentKeys.empty()) {
            ::setenv("SSH_AUTH_SOCK", (localDir() + "/no-agent-here.sock").c_str(), 1);
        } else {
            // The agent lives for one round only and holds its keys before the login starts.
            agent = std::make_unique<SshAgent>();
            for (KeyKind key : tc.agentKeys) agent->add(keyPath(key));
            ::setenv("SSH_AUTH_SOCK", agent->socketPath().c_str(), 1);
        }
        Conn conn = sshConn(*server);
        conn.useAgent = true;
        if (!tc.withPassword) conn.password.clear();

        // Earlier tests and rounds logged in to the same server. With 5 "Accepted password" lines
        // before, a password case must end with exactly 6.
        const size_t acceptedBefore = tc.serverAccepted ? countLines(server->log(), tc.serverAccepted) : 0;
        std::vector<Entry> entries;
        Outcome o = list(conn, acc.home, entries);
        EXPECT_EQ(o.code, tc.code) << o.message;
        for (const char *text : tc.texts) EXPECT_NE(o.message.find(text), std::string::npos) << o.message;
        if (tc.serverAccepted) {
            EXPECT_EQ(countLines(server->log(), tc.serverAccepted), acceptedBefore + 1);
        }
    }
    rc_set_log_callback(nullptr, nullptr);
    // The two cases with an empty key list, one that succeeds by password and one that fails, each
    // log this line once.
    EXPECT_EQ(log.with({"No ssh-agent"}).size(), 2u) << "one line for each log-in without an agent";
    EXPECT_TRUE(log.with({acc.password}).empty());
    // Covers the two keys that were loaded into an agent. One line of the private part is enough
    // to notice a key in the log.
    for (KeyKind key : {KeyKind::Ed25519, KeyKind::Stranger}) EXPECT_TRUE(log.with({keyMaterial(key)}).empty());
}

} // namespace
