#pragma once
// Accounts and sign-in. The service never sees a password except on the reset
// path: clients authenticate with an auth hash derived from the password on
// their side, and it is kept here only as a slow hash. Vault keys arrive and
// leave as the clients' encrypted blobs.
#include "accounts/sessionservice.h"
#include "accounts/signinguard.h"
#include "slowhash.h"
#include "storage/storage.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace accountd {

struct RegisterRequest
{
    std::string email;
    std::string authHash;
    std::string encryptedSymmetricKey;
    std::optional<std::string> keySalt;
    std::optional<std::string> name;
};

struct ResetLoginRequest
{
    std::string email;
    std::string password;
    std::string authHash;
    std::string encryptedSymmetricKey;
    std::optional<std::string> keySalt;
};

struct RecoverRequest
{
    std::string email;
    std::string recoveryKeyHash;
    std::string newAuthHash;
    std::string newEncryptedSymmetricKey;
    std::optional<std::string> keySalt;
};

class AuthService
{
public:
    AuthService(Storage &storage, const SlowHash &slowHash, SessionService &sessions, SignInGuard &guard,
                const Clock &clock);

    // Each sign-in gives {"access_token", "refresh_token", "token_type",
    // "expires_in", "user", "e2ee"}; failures throw ServiceError.
    nlohmann::json registerAccount(const RegisterRequest &request, const DeviceInfo &device);
    nlohmann::json login(const std::string &email, const std::string &authHash, const DeviceInfo &device);
    nlohmann::json resetLogin(const ResetLoginRequest &request, const DeviceInfo &device);
    nlohmann::json recoverWithKey(const RecoverRequest &request, const DeviceInfo &device);
    nlohmann::json recoveryVaultKey(const std::string &email, const std::string &recoveryKeyHash,
                                    const std::string &address);
    nlohmann::json refresh(const std::string &refreshToken);

    Principal authenticate(const std::string &accessToken);
    nlohmann::json currentUser(const Principal &principal);
    // Both replace what opens the vault, so an access token alone is not
    // enough: the caller proves the current password with its auth hash
    // (403 when missing or wrong, counted as a failed sign-in).
    void setupRecoveryKey(const Principal &principal, const std::string &currentAuthHash,
                          const std::string &recoveryKeyHash, const std::string &recoveryEncryptedVaultKey,
                          const std::string &address);
    void updateKeys(const Principal &principal, const std::string &currentAuthHash, const std::string &newAuthHash,
                    const std::string &newEncryptedSymmetricKey, const std::string &address);
    // Ends the session of the access token (when given) and the one the
    // refresh token belongs to.
    void logout(const std::optional<Principal> &principal, const std::string &refreshToken);
    void deleteAccount(const Principal &principal, const std::string &authHash, const std::string &address);

private:
    UserRecord _requireUser(const Principal &principal);
    // The signed-in user, once the current auth hash matches.
    UserRecord _requireCurrentPassword(const Principal &principal, const std::string &currentAuthHash,
                                       const std::string &address);
    nlohmann::json _signedIn(const UserRecord &user, const SessionTokens &tokens) const;

    Storage &_storage;
    const SlowHash &_slowHash;
    SessionService &_sessions;
    SignInGuard &_guard;
    const Clock &_clock;
};

nlohmann::json userJson(const UserRecord &user);

} // namespace accountd
