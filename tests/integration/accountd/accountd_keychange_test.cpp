// Changing what opens a vault (password or recovery key) needs more than an
// access token: the current password's auth hash goes along, and a wrong one
// counts as a failed sign-in.
#include "accountdprocess.h"
#include "tokens.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

std::string fakeHash() { return accountd::randomToken(32) + "="; }
std::string fakeBlob() { return accountd::randomToken(60); }

struct Account
{
    std::string email;
    std::string authHash;
    std::string accessToken;
};

json withDevice(json body, const std::string &deviceId)
{
    body["device_id"] = deviceId;
    body["device_name"] = "Linux PC";
    body["platform"] = "linux";
    return body;
}

Account registerAccount(httplib::Client &client, const std::string &tag)
{
    Account a{tag + "-" + accountd::randomToken(6) + "@example.com", fakeHash(), {}};
    const Reply r = postJson(client, "/api/auth/register-e2ee",
                             withDevice({{"email", a.email},
                                         {"auth_hash", a.authHash},
                                         {"encrypted_symmetric_key", fakeBlob()},
                                         {"key_salt", "c2FsdA=="},
                                         {"name", nullptr}},
                                        "device-a"));
    EXPECT_EQ(r.status, 201) << r.raw;
    a.accessToken = r.body["data"].value("access_token", "");
    return a;
}

Reply login(httplib::Client &client, const Account &a, const std::string &authHash)
{
    return postJson(client, "/api/auth/login-e2ee",
                    withDevice({{"email", a.email}, {"auth_hash", authHash}}, "device-b"));
}

// The two requests, each with its own new values; `proof` is added as given
// (a missing proof leaves the key out).
enum class Endpoint { updateKeys, setupRecoveryKey };

Reply change(httplib::Client &client, Endpoint endpoint, const Account &a, const std::optional<json> &proof,
             const std::string &newHash = fakeHash())
{
    json body = endpoint == Endpoint::updateKeys
                    ? json{{"new_auth_hash", newHash}, {"new_encrypted_symmetric_key", fakeBlob()}}
                    : json{{"recovery_key_hash", newHash}, {"recovery_encrypted_vault_key", fakeBlob()}};
    if (proof) body["current_auth_hash"] = *proof;
    const char *path = endpoint == Endpoint::updateKeys ? "/api/auth/update-e2ee-keys" : "/api/auth/setup-recovery-key";
    return postJson(client, path, body, a.accessToken);
}

const char *nameOf(Endpoint e) { return e == Endpoint::updateKeys ? "update-e2ee-keys" : "setup-recovery-key"; }

} // namespace

TEST(AccountdKeyChange, AnAccessTokenAloneChangesNothing)
{
    AccountdProcess service;
    httplib::Client client = service.client();
    const struct
    {
        const char *what;
        std::optional<json> proof;
        const char *error;
    } refusals[] = {
        {"no proof", std::nullopt, "Current password required"},
        {"null proof", json(nullptr), "Current password required"},
        {"empty proof", json(""), "Current password required"},
        {"wrong proof", json(fakeHash()), "Invalid password"},
    };
    for (const Endpoint endpoint : {Endpoint::updateKeys, Endpoint::setupRecoveryKey}) {
        SCOPED_TRACE(nameOf(endpoint));
        const Account a = registerAccount(client, "stolen");
        for (const auto &c : refusals) {
            SCOPED_TRACE(c.what);
            const Reply r = change(client, endpoint, a, c.proof);
            // 403, not 401: the token is valid, and a 401 would send clients into a token refresh.
            EXPECT_EQ(r.status, 403) << r.raw;
            EXPECT_EQ(r.body, json({{"error", c.error}}));
        }
        // Nothing changed: the old password still signs in, no recovery key was set, the session lives.
        const Reply me = getJson(client, "/api/auth/me", a.accessToken);
        ASSERT_EQ(me.status, 200) << me.raw;
        EXPECT_EQ(me.body["data"]["has_recovery_key"], false);
        EXPECT_EQ(login(client, a, a.authHash).status, 200);

        const std::string newHash = fakeHash();
        const Reply accepted = change(client, endpoint, a, json(a.authHash), newHash);
        ASSERT_EQ(accepted.status, 200) << accepted.raw;
        if (endpoint == Endpoint::updateKeys) {
            EXPECT_EQ(login(client, a, newHash).status, 200);
            // The proof is of the password now current, not of an earlier one.
            EXPECT_EQ(change(client, endpoint, a, json(a.authHash)).status, 403);
        } else {
            EXPECT_EQ(getJson(client, "/api/auth/me", a.accessToken).body["data"]["has_recovery_key"], true);
            const Reply key = postJson(client, "/api/auth/get-recovery-vault-key",
                                       {{"email", a.email}, {"recovery_key_hash", newHash}});
            EXPECT_EQ(key.status, 200) << key.raw;
        }
    }
}

TEST(AccountdKeyChange, WrongProofsCountAsFailedSignIns)
{
    AccountdProcess service({"--max-failures-per-account", "2", "--max-failures-per-address", "1000"});
    httplib::Client client = service.client();
    const Account a = registerAccount(client, "guess");
    const Account other = registerAccount(client, "bystander");
    // A missing proof is not a guess.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(change(client, Endpoint::updateKeys, a, std::nullopt).status, 403);
    EXPECT_EQ(login(client, a, a.authHash).status, 200);

    EXPECT_EQ(change(client, Endpoint::updateKeys, a, json(fakeHash())).status, 403);
    EXPECT_EQ(change(client, Endpoint::setupRecoveryKey, a, json(fakeHash())).status, 403);
    // Two wrong proofs reach the limit: even the right one waits now, as a sign-in does.
    const Reply blocked = change(client, Endpoint::updateKeys, a, json(a.authHash));
    EXPECT_EQ(blocked.status, 429) << blocked.raw;
    EXPECT_EQ(login(client, a, a.authHash).status, 429);
    EXPECT_EQ(change(client, Endpoint::setupRecoveryKey, other, json(other.authHash)).status, 200);
}
