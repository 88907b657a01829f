// The account service over HTTP, as the client uses it.
#include "accountdprocess.h"
#include "timeutil.h"
#include "tokens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Values shaped like the client's: 44-character Base64 hashes and 80-character
// wrapped keys; random so that tests never share accounts.
std::string fakeHash() { return accountd::randomToken(32) + "="; }
// Sixty random bytes make twenty groups of three, so 80 Base64 characters with no padding. The 32
// bytes in fakeHash make only 43, so it appends one "=" to reach 44.
std::string fakeBlob() { return accountd::randomToken(60); }
// The domain has capital letters, so a test that compares the address with a server answer must
// lower-case it first.
std::string uniqueEmail(const std::string &tag) { return tag + "-" + accountd::randomToken(6) + "@Example.com"; }

// What a test keeps of one registered user: the values it sent and the tokens it got back at
// registration. Later sign-ins do not update the tokens here, so they stand for the first session.
struct Account
{
    std::string email;
    std::string authHash;
    std::string vaultKey;
    std::string accessToken;
    std::string refreshToken;
};

// One service process serves the whole suite while each test gets its own HTTP client. Accounts
// therefore outlive the test that made them, and tests stay apart only because each registers
// random addresses.
class AccountdHttpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The account limit is low so that a test can reach it with three wrong sign-ins. The
        // address limit is high because the tests share one service, and their failures would
        // otherwise add up and block unrelated tests. A test that needs a good sign-in must make
        // fewer than three wrong ones for that account beforehand.
        service = new AccountdProcess({"--max-failures-per-account", "3", "--max-failures-per-address", "1000"});
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    void SetUp() override { client = std::make_unique<httplib::Client>(service->client()); }

    // The body is taken by value, so the caller's JSON stays as it was and can be sent again or
    // altered between requests.
    json device(json body, const std::string &deviceId = "device-a")
    {
        body["device_id"] = deviceId;
        body["device_name"] = "Linux PC";
        body["platform"] = "linux";
        return body;
    }

    // Registers through the real endpoint and returns an account that is already signed in on
    // device-a, so a test needs no separate login to get a working access token.
    Account registerAccount(const std::string &tag)
    {
        Account a{uniqueEmail(tag), fakeHash(), fakeBlob(), {}, {}};
        const Reply r = postJson(*client, "/api/auth/register-e2ee",
                                 device({{"email", a.email},
                                         {"auth_hash", a.authHash},
                                         {"encrypted_symmetric_key", a.vaultKey},
                                         {"key_salt", "c2FsdA=="},
                                         {"name", "Tester"}}));
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns an Account. The raw reply is printed to show why a registration
        // failed.
        EXPECT_EQ(r.status, 201) << r.raw;
        a.accessToken = r.body["data"]["access_token"];
        a.refreshToken = r.body["data"]["refresh_token"];
        return a;
    }

    // Returns the reply unchecked, since many tests want a refusal. A different device id gives a
    // test a second session beside the one from registration.
    Reply login(const std::string &email, const std::string &authHash, const std::string &deviceId = "device-a")
    {
        return postJson(*client, "/api/auth/login-e2ee", device({{"email", email}, {"auth_hash", authHash}}, deviceId));
    }

    // Sends no access token: the refresh token alone has to be enough.
    Reply refresh(const std::string &refreshToken)
    {
        return postJson(*client, "/api/auth/refresh", {{"refresh_token", refreshToken}});
    }

    // Used throughout as the probe for whether a session is alive: 200 while the access token
    // works, 401 once its session has ended.
    Reply me(const std::string &accessToken) { return getJson(*client, "/api/auth/me", accessToken); }

    // The reply sorts the pushed uuids into lists under "data", such as "updated", "unchanged" and
    // "deleted", and the sync tests read the outcome for each profile from there.
    Reply push(const Account &a, const json &servers, const std::string &deviceId = "device-a")
    {
        return postJson(*client, "/api/sync/servers", {{"servers", servers}, {"device_id", deviceId}}, a.accessToken);
    }

    // Builds one profile as a client would push it. updatedAt decides which copy wins, and name
    // lets a test tell afterwards which one was kept. encrypted_data is random on each call, so
    // two profiles with the same uuid and time still differ in content.
    static json server(const std::string &uuid, const std::string &updatedAt, const std::string &name = "box")
    {
        return {{"uuid", uuid},
                {"name", name},
                {"protocol", "sftp"},
                {"auth_method", "password"},
                {"last_path", nullptr},
                {"is_favorite", false},
                {"created_at", "2024-01-01T00:00:00.000"},
                {"updated_at", updatedAt},
                {"encrypted_data", fakeBlob()}};
    }

    // Takes both list forms the sync endpoints return: plain uuid strings, as in "updated", and
    // whole profiles, as in a fetch. An object without a uuid becomes an empty string instead of
    // being skipped, so it makes the comparison fail.
    static std::vector<std::string> uuidsOf(const json &list)
    {
        std::vector<std::string> out;
        for (const auto &item : list)
            out.push_back(item.is_string() ? item.get<std::string>() : item.value("uuid", ""));
        // Sorting makes the comparison independent of the server's order. Duplicates are kept, so
        // a uuid listed twice is noticed.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Static because the suite-wide set-up runs without a fixture object; inline lets it be
    // defined inside the class.
    static inline AccountdProcess *service = nullptr;
    std::unique_ptr<httplib::Client> client;
};

// Waits in short steps for a file to appear in the outbox.
std::vector<fs::path> waitForMail(const fs::path &outbox, std::size_t count)
{
    std::vector<fs::path> files;
    // 500 rounds with a 10 ms pause give the service about five seconds. On a timeout the files
    // found so far are returned without an error, so the caller has to check how many it got.
    for (int i = 0; i < 500 && files.size() < count; ++i) {
        // Each round lists the directory from the start; without clearing, a file seen in an
        // earlier round would be counted twice.
        files.clear();
        // The iterator throws on a directory that does not exist, so this check must come first.
        if (fs::exists(outbox))
            for (const auto &entry : fs::directory_iterator(outbox))
                if (entry.path().filename().string().front() != '.') // still being written
                    files.push_back(entry.path());
        if (files.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return files;
}

// Returns the token of the first reset link in the mail, or an empty string if there is none,
// which the caller must test for.
std::string resetTokenFrom(const fs::path &mail)
{
    std::ifstream in(mail);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch match;
    // The group accepts only URL-safe Base64 characters, so the token ends at the first space,
    // line break or other sign after it.
    if (!std::regex_search(text, match, std::regex("/reset-password\\?token=([A-Za-z0-9_-]+)"))) return {};
    // The match points into the local text, so the token has to be copied into the returned string
    // here.
    return match[1];
}

} // namespace

TEST_F(AccountdHttpTest, RegisterLoginAndMeUseTheShapesTheClientReads)
{
    const Account a = registerAccount("shape");
    const Reply r = login(a.email, a.authHash);
    // ASSERT stops the test at this point, because the checks below read fields that an error
    // reply does not have.
    ASSERT_EQ(r.status, 200) << r.raw;
    const json &data = r.body["data"];
    EXPECT_TRUE(data["access_token"].is_string());
    EXPECT_TRUE(data["refresh_token"].is_string());
    // Signing in again, even with the same device id, hands out a new access token.
    EXPECT_NE(data["access_token"], a.accessToken);
    EXPECT_EQ(data["e2ee"]["encrypted_symmetric_key"], a.vaultKey);
    EXPECT_EQ(data["e2ee"]["key_salt"], "c2FsdA==");
    // Addresses are compared trimmed and in lower case.
    std::string lower = a.email;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(data["user"]["email"], lower);
    EXPECT_EQ(data["user"]["name"], "Tester");
    // Adds spaces around the lower-case address, so trimming and case folding are both needed for
    // this sign-in to succeed.
    EXPECT_EQ(login("  " + lower + " ", a.authHash).status, 200);

    const Reply user = me(data["access_token"]);
    ASSERT_EQ(user.status, 200) << user.raw;
    EXPECT_EQ(user.body["data"]["email"], lower);
    EXPECT_TRUE(user.body["data"]["id"].is_string());
    EXPECT_TRUE(accountd::parseIso8601(user.body["data"]["created_at"].get<std::string>()));

    // Registering the same address again is refused.
    const Reply again =
        postJson(*client, "/api/auth/register-e2ee",
                 device({{"email", lower}, {"auth_hash", fakeHash()}, {"encrypted_symmetric_key", fakeBlob()}}));
    EXPECT_EQ(again.status, 409);
    EXPECT_TRUE(again.body["error"].is_string());
}

TEST_F(AccountdHttpTest, WrongOrUnknownCredentialsGetTheSameAnswer)
{
    const Account a = registerAccount("wrong");
    const Reply wrong = login(a.email, fakeHash());
    const Reply unknown = login(uniqueEmail("nobody"), fakeHash());
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(unknown.status, 401);
    // Comparing the whole bodies matters: any difference would tell a caller whether an address is
    // registered.
    EXPECT_EQ(wrong.body, unknown.body);
    EXPECT_EQ(wrong.body["error"], "Invalid email or password");
}

TEST_F(AccountdHttpTest, BadRequestsAreAnsweredWithAnErrorText)
{
    // Each row is sent as raw text, not through postJson, because the first one is not JSON at
    // all. The others cover a non-object, a missing field, a malformed address, a field of the
    // wrong type and an unknown path.
    struct Case
    {
        std::string path;
        std::string body;
        int status;
    } cases[] = {
        {"/api/auth/login-e2ee", "not json", 400},
        {"/api/auth/login-e2ee", "[1,2]", 400},
        {"/api/auth/login-e2ee", R"({"email":"a@b.cd"})", 400},
        {"/api/auth/login-e2ee", R"({"email":"no-at-sign","auth_hash":"x"})", 400},
        {"/api/auth/register-e2ee", R"({"email":"a@b.cd","auth_hash":5,"encrypted_symmetric_key":"k"})", 400},
        {"/api/no/such/endpoint", "{}", 404},
    };
    for (const auto &c : cases) {
        const auto result = client->Post(c.path.c_str(), c.body, "application/json");
        // A request without a response gives an empty result, which must not be dereferenced
        // below.
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path << " " << c.body;
        // With these arguments a parse error gives a discarded value instead of an exception.
        // is_object() is then false, so the check below fails cleanly and prints the reply.
        const auto body = json::parse(result->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body["error"].is_string()) << result->body;
    }
}

TEST_F(AccountdHttpTest, MissingOrUnknownAccessTokensAreRefused)
{
    for (const std::string &token : {std::string(), std::string("made-up-token"), accountd::randomToken()}) {
        const Reply r = me(token);
        EXPECT_EQ(r.status, 401) << token;
        EXPECT_TRUE(r.body["error"].is_string());
        // Checks a sync endpoint as well as the account one, since both must demand a valid token.
        EXPECT_EQ(getJson(*client, "/api/sync/servers", token).status, 401);
    }
}

TEST_F(AccountdHttpTest, RefreshRotatesAndRefusesAnExchangedToken)
{
    const Account a = registerAccount("refresh");
    const Reply first = refresh(a.refreshToken);
    ASSERT_EQ(first.status, 200) << first.raw;
    const std::string access = first.body["data"]["access_token"];
    const std::string next = first.body["data"]["refresh_token"];
    EXPECT_NE(next, a.refreshToken);
    // This has to run before the old token is replayed below; afterwards the same access token is
    // expected to fail.
    EXPECT_EQ(me(access).status, 200);

    const Reply reused = refresh(a.refreshToken);
    EXPECT_EQ(reused.status, 401);
    EXPECT_TRUE(reused.body["error"].is_string());
    // A replayed token means it leaked: the session it belonged to is over.
    EXPECT_EQ(refresh(next).status, 401);
    // The access token from the exchange dies too, although only a refresh token was replayed.
    EXPECT_EQ(me(access).status, 401);
    EXPECT_EQ(refresh("never-issued").status, 401);
}

TEST_F(AccountdHttpTest, LogoutRevokesTheSession)
{
    const Account a = registerAccount("logout");
    // A second session of the same account, needed to show that signing out ends one session and
    // not the whole account.
    const Reply other = login(a.email, a.authHash, "device-b");
    ASSERT_EQ(other.status, 200);
    const Reply out = postJson(*client, "/api/auth/logout", {{"refresh_token", a.refreshToken}}, a.accessToken);
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.body["success"], true);
    EXPECT_EQ(me(a.accessToken).status, 401);
    EXPECT_EQ(refresh(a.refreshToken).status, 401);
    // The other device stays signed in.
    EXPECT_EQ(me(other.body["data"]["access_token"]).status, 200);
    // With an expired or missing access token, the refresh token alone ends its session.
    const Reply out2 = postJson(*client, "/api/auth/logout", {{"refresh_token", other.body["data"]["refresh_token"]}});
    EXPECT_EQ(out2.status, 200);
    // The access token was not part of that request, so its session was found through the refresh
    // token.
    EXPECT_EQ(me(other.body["data"]["access_token"]).status, 401);
}

TEST_F(AccountdHttpTest, SignInFailuresPerAccountAreRateLimited)
{
    const Account a = registerAccount("limit");
    // Three failures are exactly the --max-failures-per-account value the suite starts the service
    // with.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(login(a.email, fakeHash()).status, 401);
    // The hash is the right one this time, so the 429 shows that the limit outranks a correct
    // sign-in.
    const Reply blocked = login(a.email, a.authHash);
    EXPECT_EQ(blocked.status, 429);
    EXPECT_NE(blocked.body["error"].get<std::string>().find("Too many attempts"), std::string::npos);
    // Recovery-key guesses count against the same account.
    EXPECT_EQ(
        postJson(*client, "/api/auth/get-recovery-vault-key", {{"email", a.email}, {"recovery_key_hash", fakeHash()}})
            .status,
        429);
    // Other accounts are not affected.
    const Account b = registerAccount("unaffected");
    // Both accounts sign in from the same machine, so this also shows that the block is tied to
    // the account and not to the address.
    EXPECT_EQ(login(b.email, b.authHash).status, 200);
}

TEST_F(AccountdHttpTest, PasswordResetMailThenVaultReset)
{
    const Account a = registerAccount("reset");
    // A recovery key is set up first so that the end of the test can show that the vault reset
    // removes it.
    ASSERT_EQ(postJson(*client, "/api/auth/setup-recovery-key",
                       {{"current_auth_hash", a.authHash},
                        {"recovery_key_hash", fakeHash()},
                        {"recovery_encrypted_vault_key", fakeBlob()}},
                       a.accessToken)
                  .status,
              200);
    const fs::path outbox = service->outbox();
    const std::size_t before = waitForMail(outbox, 0).size();

    // Unknown addresses get the same answer, and no mail.
    const Reply unknown = postJson(*client, "/api/email/forgot-password", {{"email", uniqueEmail("ghost")}});
    const Reply known = postJson(*client, "/api/email/forgot-password", {{"email", a.email}});
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.body, known.body);
    EXPECT_EQ(known.body["success"], true);
    auto mails = waitForMail(outbox, before + 1);
    ASSERT_EQ(mails.size(), before + 1);
    // Directory order is unspecified, so the files are sorted by write time and the newest ends up
    // last.
    std::sort(mails.begin(), mails.end(),
              [](const fs::path &x, const fs::path &y) { return fs::last_write_time(x) < fs::last_write_time(y); });
    const std::string token = resetTokenFrom(mails.back());
    ASSERT_FALSE(token.empty());
    // The log names the file, never the link.
    EXPECT_EQ(service->log().find(token), std::string::npos);

    // Opening the page does not use up the link: the form posts below still send the same token.
    const auto page = client->Get(("/reset-password?token=" + token).c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<form"), std::string::npos);
    // The token is part of the page's address, and this header keeps browsers from passing that
    // address on to other sites.
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");

    const std::string newPassword = "new password " + accountd::randomToken(4);
    const httplib::Params mismatch{{"token", token}, {"password", newPassword}, {"confirm", "other"}};
    // A mismatch is refused without spending the token, as the next post with the same token
    // succeeds.
    EXPECT_EQ(client->Post("/reset-password", mismatch)->status, 400);
    const httplib::Params form{{"token", token}, {"password", newPassword}, {"confirm", newPassword}};
    const auto done = client->Post("/reset-password", form);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200) << done->body;
    // The link works once; sessions from before the reset are over.
    EXPECT_EQ(client->Post("/reset-password", form)->status, 400);
    EXPECT_EQ(me(a.accessToken).status, 401);

    // Any sign-in now asks for the vault reset.
    const Reply conflict = login(a.email, a.authHash);
    // The old auth hash is sent here, yet the answer is 409 and not 401, so a client can tell a
    // pending vault reset from a wrong password.
    EXPECT_EQ(conflict.status, 409);
    EXPECT_EQ(conflict.body, json({{"error", "E2EE_RESET_REQUIRED"}}));

    const std::string newHash = fakeHash();
    const std::string newKey = fakeBlob();
    // Not const, because the same request is sent first with a wrong password and then with the
    // one set on the page.
    json resetBody = device({{"email", a.email},
                             {"password", "not the password"},
                             {"auth_hash", newHash},
                             {"encrypted_symmetric_key", newKey},
                             {"key_salt", "c2FsdA=="}});
    // A wrong password leaves the pending reset in place, so the corrected request below still
    // works.
    EXPECT_EQ(postJson(*client, "/api/auth/reset-login", resetBody).status, 401);
    resetBody["password"] = newPassword;
    const Reply reset = postJson(*client, "/api/auth/reset-login", resetBody);
    ASSERT_EQ(reset.status, 200) << reset.raw;
    EXPECT_TRUE(reset.body["data"]["access_token"].is_string());
    EXPECT_EQ(reset.body["data"]["e2ee"]["encrypted_symmetric_key"], newKey);
    // The old recovery key wrapped the previous vault key: it is gone.
    EXPECT_EQ(reset.body["data"]["e2ee"]["has_recovery_key"], false);
    // The plain password did its job once.
    EXPECT_EQ(postJson(*client, "/api/auth/reset-login", resetBody).status, 401);

    // Back to ordinary sign-in: the new auth hash opens the account and returns the new wrapped
    // key, while the old hash is refused.
    const Reply after = login(a.email, newHash);
    ASSERT_EQ(after.status, 200) << after.raw;
    EXPECT_EQ(after.body["data"]["e2ee"]["encrypted_symmetric_key"], newKey);
    EXPECT_EQ(login(a.email, a.authHash).status, 401);
}

TEST_F(AccountdHttpTest, ResetPageRefusesUnknownLinks)
{
    const auto page = client->Get("/reset-password?token=not-a-real-token");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 400);
    // Without a form, nobody is asked to type a new password that could not be saved.
    EXPECT_EQ(page->body.find("<form"), std::string::npos);
}

TEST_F(AccountdHttpTest, RecoveryKeyUnlocksTheVaultAndSetsANewPassword)
{
    const Account a = registerAccount("recover");
    const std::string recoveryHash = fakeHash();
    const std::string recoveryBlob = fakeBlob();
    ASSERT_EQ(postJson(*client, "/api/auth/setup-recovery-key",
                       {{"current_auth_hash", a.authHash},
                        {"recovery_key_hash", recoveryHash},
                        {"recovery_encrypted_vault_key", recoveryBlob}},
                       a.accessToken)
                  .status,
              200);
    EXPECT_EQ(me(a.accessToken).body["data"]["has_recovery_key"], true);

    // One wrong guess stays under the limit of three, so the correct request that follows is not
    // blocked.
    const Reply wrong =
        postJson(*client, "/api/auth/get-recovery-vault-key", {{"email", a.email}, {"recovery_key_hash", fakeHash()}});
    EXPECT_EQ(wrong.status, 401);
    const Reply key = postJson(*client, "/api/auth/get-recovery-vault-key",
                               {{"email", a.email}, {"recovery_key_hash", recoveryHash}});
    ASSERT_EQ(key.status, 200) << key.raw;
    // The wrapped key comes back exactly as it was stored during set-up.
    EXPECT_EQ(key.body["data"]["recovery_encrypted_vault_key"], recoveryBlob);

    const std::string newHash = fakeHash();
    const std::string newKey = fakeBlob();
    const Reply recovered = postJson(*client, "/api/auth/recover-with-key",
                                     device({{"email", a.email},
                                             {"recovery_key_hash", recoveryHash},
                                             {"new_auth_hash", newHash},
                                             {"new_encrypted_sym_key", newKey},
                                             {"key_salt", "c2FsdA=="}}));
    ASSERT_EQ(recovered.status, 200) << recovered.raw;
    EXPECT_EQ(recovered.body["data"]["e2ee"]["encrypted_symmetric_key"], newKey);
    // Recovery signs the device in directly; its new token works while the one from registration
    // is refused below.
    EXPECT_EQ(me(recovered.body["data"]["access_token"]).status, 200);
    EXPECT_EQ(me(a.accessToken).status, 401); // sessions under the old password end
    EXPECT_EQ(login(a.email, a.authHash).status, 401);
    EXPECT_EQ(login(a.email, newHash).status, 200);
}

TEST_F(AccountdHttpTest, ChangingKeysKeepsThisSessionAndEndsOthers)
{
    const Account a = registerAccount("rekey");
    // This second session, opened before the change, is the one that must end; the change itself
    // is made with the token from registration.
    const Reply other = login(a.email, a.authHash, "device-b");
    const std::string newHash = fakeHash();
    const std::string newKey = fakeBlob();
    const Reply changed = postJson(
        *client, "/api/auth/update-e2ee-keys",
        {{"current_auth_hash", a.authHash}, {"new_auth_hash", newHash}, {"new_encrypted_symmetric_key", newKey}},
        a.accessToken);
    ASSERT_EQ(changed.status, 200) << changed.raw;
    EXPECT_EQ(me(a.accessToken).status, 200);
    EXPECT_EQ(me(other.body["data"]["access_token"]).status, 401);
    EXPECT_EQ(login(a.email, a.authHash).status, 401);
    // The device that was signed out gets back in with the new hash and receives the newly wrapped
    // key.
    const Reply relogin = login(a.email, newHash, "device-b");
    ASSERT_EQ(relogin.status, 200);
    EXPECT_EQ(relogin.body["data"]["e2ee"]["encrypted_symmetric_key"], newKey);
}

TEST_F(AccountdHttpTest, DeletingTheAccountNeedsTheAuthHash)
{
    Account a = registerAccount("delete");
    ASSERT_EQ(push(a, json::array({server("gone-1", "2024-01-01T00:00:00Z")})).status, 200);
    // The field is called "password" but carries the auth hash, as in the accepted request below.
    const Reply wrong = postJson(*client, "/api/profile/delete", {{"password", fakeHash()}}, a.accessToken);
    // 403 and not 401, because the access token itself is valid; the next line shows that the
    // session goes on.
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(me(a.accessToken).status, 200);
    const Reply gone = postJson(*client, "/api/profile/delete", {{"password", a.authHash}}, a.accessToken);
    EXPECT_EQ(gone.status, 200);
    EXPECT_EQ(me(a.accessToken).status, 401);
    EXPECT_EQ(login(a.email, a.authHash).status, 401);
    // The address can be registered again, with nothing of the old account.
    a = registerAccount("delete-again");
    EXPECT_EQ(getJson(*client, "/api/sync/servers", a.accessToken).body["data"], json::array());
}

TEST_F(AccountdHttpTest, SyncKeepsTheNewerCopyPerUuid)
{
    const Account a = registerAccount("sync");
    Reply r = push(a, json::array({server("s-1", "2024-05-01T10:00:00.000001Z", "first"),
                                   server("s-2", "2024-05-01T10:00:00Z", "second")}));
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(uuidsOf(r.body["data"]["updated"]), (std::vector<std::string>{"s-1", "s-2"}));
    EXPECT_EQ(r.body["data"]["deleted"], json::array());
    EXPECT_EQ(r.body["data"]["errors"], json::array());
    EXPECT_TRUE(accountd::parseIso8601(r.body["timestamp"].get<std::string>()));

    // Same time and older are kept out; a microsecond newer gets in.
    r = push(a,
             json::array({server("s-1", "2024-05-01T10:00:00.000001Z", "same"),
                          server("s-2", "2024-05-01T09:00:00Z", "older")}),
             "device-b");
    // Both kinds of loser are reported alike: s-1 with an equal time and s-2, which is an hour
    // older than the stored copy.
    EXPECT_EQ(uuidsOf(r.body["data"]["unchanged"]), (std::vector<std::string>{"s-1", "s-2"}));
    r = push(a, json::array({server("s-1", "2024-05-01T10:00:00.000002Z", "newer")}), "device-b");
    EXPECT_EQ(uuidsOf(r.body["data"]["updated"]), (std::vector<std::string>{"s-1"}));

    const Reply fetched = getJson(*client, "/api/sync/servers", a.accessToken);
    ASSERT_EQ(fetched.status, 200);
    // Collected by uuid so that the order of the reply does not matter. The names show which
    // copies were really stored, beyond what the push replies claimed.
    std::map<std::string, std::string> names;
    for (const auto &s : fetched.body["data"]) names[s["uuid"]] = s["name"];
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"s-1", "newer"}, {"s-2", "second"}}));
    // Documents come back as they were sent.
    for (const auto &s : fetched.body["data"])
        EXPECT_TRUE(s.contains("encrypted_data") && s.contains("last_path") && s["last_path"].is_null());
}

TEST_F(AccountdHttpTest, DeletedProfilesAreAnsweredUnderDeleted)
{
    const Account a = registerAccount("tomb");
    push(a, json::array({server("t-1", "2024-01-01T00:00:00Z"), server("t-2", "2024-01-01T00:00:00Z")}));
    const Reply del =
        postJson(*client, "/api/sync/delete", {{"uuid", "t-1"}, {"device_id", "device-a"}}, a.accessToken);
    EXPECT_EQ(del.status, 200);
    EXPECT_EQ(del.body["success"], true);
    EXPECT_EQ(uuidsOf(getJson(*client, "/api/sync/servers", a.accessToken).body["data"]),
              (std::vector<std::string>{"t-2"}));
    // Another device that still has t-1 pushes it (even newer): not resurrected.
    const Reply r = push(a, json::array({server("t-1", "2030-01-01T00:00:00Z"), server("t-2", "2024-01-01T00:00:00Z")}),
                         "device-b");
    EXPECT_EQ(r.body["data"]["deleted"], json::array({"t-1"}));
    // Fetching again proves that t-1 was not stored; the reply to the push alone would not show
    // that.
    EXPECT_EQ(uuidsOf(getJson(*client, "/api/sync/servers", a.accessToken).body["data"]),
              (std::vector<std::string>{"t-2"}));
}

TEST_F(AccountdHttpTest, SinceReturnsOnlyLaterChanges)
{
    const Account a = registerAccount("since");
    push(a, json::array({server("old", "2024-01-01T00:00:00Z")}));
    // The short pauses keep the server's times for the first push, the fetch and the second push
    // apart, so that none of them can fall on the same instant.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Reply all = getJson(*client, "/api/sync/servers", a.accessToken);
    ASSERT_EQ(all.status, 200);
    // Taken from the server's own reply, so the clock of the test does not matter.
    const std::string since = all.body["timestamp"];
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Its updated_at lies in 2024, well before the since value, and it must still be returned: the
    // filter goes by when the server took the change, not by the profile's own time.
    push(a, json::array({server("new", "2024-01-01T00:00:00Z")}), "device-b");

    const Reply later =
        getJson(*client, "/api/sync/servers?since=" + httplib::detail::encode_query_param(since), a.accessToken);
    ASSERT_EQ(later.status, 200) << later.raw;
    EXPECT_EQ(uuidsOf(later.body["data"]), (std::vector<std::string>{"new"}));
    // An offset form of the same instant works as well.
    const std::string offsetForm = since.substr(0, since.size() - 1) + "+00:00";
    EXPECT_EQ(uuidsOf(getJson(*client, "/api/sync/servers?since=" + httplib::detail::encode_query_param(offsetForm),
                              a.accessToken)
                          .body["data"]),
              (std::vector<std::string>{"new"}));
    // A time that cannot be parsed is an error; ignoring it would return the full list as if it
    // were a list of changes.
    const Reply bad = getJson(*client, "/api/sync/servers?since=yesterday", a.accessToken);
    EXPECT_EQ(bad.status, 400);
    EXPECT_TRUE(bad.body["error"].is_string());
}

TEST_F(AccountdHttpTest, AccountsSeeOnlyTheirOwnProfiles)
{
    const Account a = registerAccount("iso-a");
    const Account b = registerAccount("iso-b");
    const Reply pushed = push(a, json::array({server("shared-uuid", "2024-01-01T00:00:00Z", "a's"),
                                              server("a-only", "2024-01-01T00:00:00Z")}));
    ASSERT_EQ(pushed.status, 200) << pushed.raw;
    // Runs before b pushes anything, so whatever showed up here would have come from a.
    EXPECT_EQ(getJson(*client, "/api/sync/servers", b.accessToken).body["data"], json::array());
    // b's push and delete of the same uuid touch only b's copy.
    push(b, json::array({server("shared-uuid", "2030-01-01T00:00:00Z", "b's")}));
    // b does not own this uuid. The reply is not checked, as only the effect on a's list matters.
    postJson(*client, "/api/sync/delete", {{"uuid", "a-only"}}, b.accessToken);
    std::map<std::string, std::string> names;
    const Reply fetched = getJson(*client, "/api/sync/servers", a.accessToken);
    ASSERT_EQ(fetched.status, 200) << fetched.raw;
    for (const auto &s : fetched.body["data"]) names[s["uuid"]] = s["name"];
    // b's copy carries a later time, so with uuids shared between accounts "b's" would have
    // replaced "a's" and a-only would be missing.
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"a-only", "box"}, {"shared-uuid", "a's"}}));
}

TEST_F(AccountdHttpTest, UpdateFeedSaysNoUpdateByDefault)
{
    // No access token is passed: the update feed answers without a sign-in.
    const Reply r = getJson(*client, "/api/updates/latest?platform=linux&current=0.1.0&channel=stable");
    EXPECT_EQ(r.status, 200);
    // The whole body is compared, so an additional field would fail the test too.
    EXPECT_EQ(r.body, json({{"update_available", false}}));
}
