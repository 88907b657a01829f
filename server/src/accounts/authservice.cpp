/*
 * Turns account requests into storage changes and JSON replies, and throws refusals as
 * ServiceError. Where a secret has to be proved, the input is checked first, then an attempt is
 * begun with the guard, the user is looked up and the secret is compared through the slow hash.
 * Paths that replace a stored hash compute the new one first, then read the user again inside a
 * transaction and compare it with the record they verified, so a change made in between is not
 * overwritten. Sign-ins end by opening a session, after any transaction that closes the old ones.
 */
#include "accounts/authservice.h"

#include "accounts/serviceerror.h"
#include "accounts/validation.h"
#include "log.h"
#include "timeutil.h"
#include "tokens.h"

namespace accountd {

namespace {

// Upper bounds on client input, applied before anything is slow-hashed or stored. The name and
// password limits are compared with std::string::size(), so they count bytes, not characters.
constexpr std::size_t kMaxHashLength = 512;
constexpr std::size_t kMaxBlobLength = 4096;
constexpr std::size_t kMaxNameLength = 200;
// Has to stay in step with the limit of the same name in passwordreset.cpp: if the reset page took
// a longer password, resetLogin would refuse it with 400 and the reset could not be finished.
constexpr std::size_t kMaxPasswordLength = 1024;

// Shared by several failure paths, so that an unknown account and a wrong secret get the same
// text.
const char *const kBadCredentials = "Invalid email or password";
const char *const kBadRecoveryKey = "Invalid recovery key";
const char *const kCurrentPasswordRequired = "Current password required";
const char *const kWrongCurrentPassword = "Invalid password";

// An absent value and an empty one both pass; only a non-empty one is validated. Callers that
// store the value must therefore decide themselves what an empty one means.
void checkOptional(const std::optional<std::string> &value, const char *field, std::size_t maxLength)
{
    if (value && !value->empty()) requireToken(*value, field, maxLength);
}

// Absent becomes JSON null rather than a missing key, so the reply has the same keys for every
// user.
nlohmann::json optionalJson(const std::optional<std::string> &value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

} // namespace

// The public view of a user. Of the recovery key it tells only whether one is set; the stored
// hashes stay out of the reply.
nlohmann::json userJson(const UserRecord &user)
{
    return {{"id", user.id},
            {"email", user.email},
            {"name", optionalJson(user.name)},
            {"created_at", formatIso8601(user.createdAt)},
            {"has_recovery_key", user.recoveryKeyHash.has_value()}};
}

// Keeps references only, so all five objects must outlive the service.
AuthService::AuthService(Storage &storage, const SlowHash &slowHash, SessionService &sessions, SignInGuard &guard,
                         const Clock &clock)
    : _storage(storage), _slowHash(slowHash), _sessions(sessions), _guard(guard), _clock(clock)
{}

// The common reply of the sign-in paths. The lifetime is kept in microseconds and sent in whole
// seconds: the default of 15 * 60 * kMicrosPerSecond becomes 900. The key blob and salt go back as
// stored, for the client to open its vault.
nlohmann::json AuthService::_signedIn(const UserRecord &user, const SessionTokens &tokens) const
{
    return {{"access_token", tokens.accessToken},
            {"refresh_token", tokens.refreshToken},
            {"token_type", "Bearer"},
            {"expires_in", tokens.accessExpiresIn / kMicrosPerSecond},
            {"user", userJson(user)},
            {"e2ee",
             {{"encrypted_symmetric_key", optionalJson(user.encryptedSymmetricKey)},
              {"key_salt", optionalJson(user.keySalt)},
              {"has_recovery_key", user.recoveryKeyHash.has_value()}}}};
}

// Validates everything before the guard and storage are touched, then creates the user and signs
// it in at once, so the client needs no separate login call.
nlohmann::json AuthService::registerAccount(const RegisterRequest &request, const DeviceInfo &device)
{
    const std::string email = normalizeEmail(request.email);
    requireToken(request.authHash, "auth_hash", kMaxHashLength);
    requireToken(request.encryptedSymmetricKey, "encrypted_symmetric_key", kMaxBlobLength);
    checkOptional(request.keySalt, "key_salt", kMaxBlobLength);
    std::optional<std::string> name = request.name;
    // An empty name is stored as no name, so it reads back as null. A name of 200 bytes passes,
    // one of 201 is refused.
    if (name && name->empty()) name.reset();
    if (name && name->size() > kMaxNameLength) throw ServiceError(400, "Invalid field: name");

    // The guard gets the device address but no email, unlike on the sign-in paths.
    auto attempt = _guard.begin({}, device.address);
    if (_storage.findUserByEmail(email)) {
        attempt.failed();
        throw ServiceError(409, "An account with this email already exists");
    }
    const Micros now = _clock.now();
    UserRecord user;
    user.id = randomUuid();
    user.email = email;
    user.name = name;
    user.authHashHash = _slowHash.hash(request.authHash);
    user.encryptedSymmetricKey = request.encryptedSymmetricKey;
    user.keySalt = request.keySalt;
    user.createdAt = now;
    user.updatedAt = now;
    // The lookup above can be outdated by now, since slow hashing lies in between. If two requests
    // register the same email and both find it free, the insert decides: the one that gets false
    // answers 409 like an ordinary duplicate.
    if (!_storage.insertUser(user)) {
        attempt.failed();
        throw ServiceError(409, "An account with this email already exists");
    }
    logInfo("account registered: " + maskEmail(email));
    return _signedIn(user, _sessions.open(user.id, device));
}

// Signs in with the auth hash. The order matters: unknown email first, then an account that awaits
// a new vault (409, telling the client to use resetLogin), and only then the comparison of the
// hash.
nlohmann::json AuthService::login(const std::string &rawEmail, const std::string &authHash, const DeviceInfo &device)
{
    const std::string email = normalizeEmail(rawEmail);
    requireToken(authHash, "auth_hash", kMaxHashLength);
    auto attempt = _guard.begin(email, device.address);

    const auto user = _storage.findUserByEmail(email);
    if (!user) {
        // There is no stored hash to compare with, so burn takes the place of verify, and the
        // reply is the same 401 as for a wrong hash.
        _slowHash.burn(authHash);
        attempt.failed();
        throw ServiceError(401, kBadCredentials);
    }
    // After a password reset the account has no vault keys: the client must
    // create a new vault and prove the new password through reset-login.
    if (user->needsVaultReset || !user->authHashHash || !user->encryptedSymmetricKey)
        throw ServiceError(409, kResetRequiredError);
    // The check above has made sure that the stored hash and the key blob are present, so both
    // optionals can be dereferenced from here on.
    if (!_slowHash.verify(*user->authHashHash, authHash)) {
        attempt.failed();
        throw ServiceError(401, kBadCredentials);
    }
    attempt.succeeded();
    return _signedIn(*user, _sessions.open(user->id, device));
}

// Second half of a password reset: completeReset left a slow hash of the new password and no vault
// keys. This call proves that password once, stores the client's new auth hash and key blob, and
// returns the account to normal login.
nlohmann::json AuthService::resetLogin(const ResetLoginRequest &request, const DeviceInfo &device)
{
    const std::string email = normalizeEmail(request.email);
    if (request.password.empty() || request.password.size() > kMaxPasswordLength)
        throw ServiceError(400, "Invalid field: password");
    requireToken(request.authHash, "auth_hash", kMaxHashLength);
    requireToken(request.encryptedSymmetricKey, "encrypted_symmetric_key", kMaxBlobLength);
    checkOptional(request.keySalt, "key_salt", kMaxBlobLength);
    auto attempt = _guard.begin(email, device.address);

    const auto user = _storage.findUserByEmail(email);
    const bool resetPending = user && user->needsVaultReset && user->resetPasswordHash;
    // Without a pending reset the comma expression runs burn on the password and yields false, so
    // an unknown email, an account with no reset pending and a wrong password share one 401.
    const bool passwordMatches = resetPending ? _slowHash.verify(*user->resetPasswordHash, request.password)
                                              : (_slowHash.burn(request.password), false);
    if (!passwordMatches) {
        attempt.failed();
        throw ServiceError(401, kBadCredentials);
    }
    // Hashed before the transaction, so that storage is not held up by deliberately slow work.
    const std::string authHashHash = _slowHash.hash(request.authHash);
    // Filled inside the transaction, so the reply below shows the record as it was written, not
    // the one read earlier.
    UserRecord updated;
    _storage.transaction([&] {
        auto current = _storage.findUserById(user->id);
        // Another reset or sign-in may have finished in the meantime.
        if (!current || current->resetPasswordHash != user->resetPasswordHash) throw ServiceError(401, kBadCredentials);
        current->authHashHash = authHashHash;
        current->encryptedSymmetricKey = request.encryptedSymmetricKey;
        // Replaces the salt even when the request has none, because the old one belonged to the
        // previous vault. recoverWithKey keeps it in that case.
        current->keySalt = request.keySalt;
        current->needsVaultReset = false;
        // The password from the reset page has done its job.
        current->resetPasswordHash.reset();
        // A recovery key wraps the previous vault key, which this account no
        // longer uses; keeping it would bring that key back on recovery.
        current->recoveryKeyHash.reset();
        current->recoveryEncryptedVaultKey.reset();
        current->updatedAt = _clock.now();
        _storage.updateUser(*current);
        // Ends the old sessions along with the change of credentials. The new session is opened
        // after the transaction; opened before this call, it would be ended too.
        _sessions.endAllOf(current->id);
        updated = *current;
    });
    attempt.succeeded();
    logInfo("vault re-created after password reset: " + maskEmail(email));
    return _signedIn(updated, _sessions.open(updated.id, device));
}

// Sets a new password on proof of the recovery key, without a session. The recovery key and its
// wrapped vault key stay on the record, so the same key works again later.
nlohmann::json AuthService::recoverWithKey(const RecoverRequest &request, const DeviceInfo &device)
{
    const std::string email = normalizeEmail(request.email);
    requireToken(request.recoveryKeyHash, "recovery_key_hash", kMaxHashLength);
    requireToken(request.newAuthHash, "new_auth_hash", kMaxHashLength);
    requireToken(request.newEncryptedSymmetricKey, "new_encrypted_sym_key", kMaxBlobLength);
    checkOptional(request.keySalt, "key_salt", kMaxBlobLength);
    auto attempt = _guard.begin(email, device.address);

    const auto user = _storage.findUserByEmail(email);
    // A true result implies that the user exists and has a recovery hash, which the dereferences
    // of user below rely on.
    const bool matches = user && user->recoveryKeyHash
                             ? _slowHash.verify(*user->recoveryKeyHash, request.recoveryKeyHash)
                             : (_slowHash.burn(request.recoveryKeyHash), false);
    if (!matches) {
        attempt.failed();
        throw ServiceError(401, kBadRecoveryKey);
    }
    const std::string authHashHash = _slowHash.hash(request.newAuthHash);
    UserRecord updated;
    _storage.transaction([&] {
        auto current = _storage.findUserById(user->id);
        // Refuses when the recovery key was replaced or removed after the check above, for example
        // by a resetLogin that finished meanwhile and cleared it.
        if (!current || current->recoveryKeyHash != user->recoveryKeyHash) throw ServiceError(401, kBadRecoveryKey);
        current->authHashHash = authHashHash;
        current->encryptedSymmetricKey = request.newEncryptedSymmetricKey;
        // An absent or empty salt means the client keeps using the stored one, so it must not be
        // overwritten.
        if (request.keySalt && !request.keySalt->empty()) current->keySalt = request.keySalt;
        // Recovery also settles a reset that is still pending: the account has working keys again,
        // and the password from the reset page must no longer open resetLogin.
        current->needsVaultReset = false;
        current->resetPasswordHash.reset();
        current->updatedAt = _clock.now();
        _storage.updateUser(*current);
        // The password changed: sessions opened with the old one end.
        _sessions.endAllOf(current->id);
        // Reset links mailed earlier stop working, so none of them can undo the recovery by wiping
        // the new keys.
        _storage.deleteResetTokens(current->id);
        updated = *current;
    });
    attempt.succeeded();
    logInfo("account recovered with recovery key: " + maskEmail(email));
    return _signedIn(updated, _sessions.open(updated.id, device));
}

// Hands out the wrapped vault key on proof of the recovery key and changes nothing on the record.
// The new credentials are set by recoverWithKey, which asks for the same proof again.
nlohmann::json AuthService::recoveryVaultKey(const std::string &rawEmail, const std::string &recoveryKeyHash,
                                             const std::string &address)
{
    const std::string email = normalizeEmail(rawEmail);
    requireToken(recoveryKeyHash, "recovery_key_hash", kMaxHashLength);
    auto attempt = _guard.begin(email, address);
    const auto user = _storage.findUserByEmail(email);
    // The wrapped key is part of the condition, so it is present when it is dereferenced in the
    // reply.
    const bool matches = user && user->recoveryKeyHash && user->recoveryEncryptedVaultKey
                             ? _slowHash.verify(*user->recoveryKeyHash, recoveryKeyHash)
                             : (_slowHash.burn(recoveryKeyHash), false);
    if (!matches) {
        attempt.failed();
        throw ServiceError(401, kBadRecoveryKey);
    }
    return {{"recovery_encrypted_vault_key", *user->recoveryEncryptedVaultKey}};
}

// Passes the exchange to SessionService. Unknown, expired and already exchanged tokens all come
// back as nullopt and get one 401. The reply holds tokens only, without the user or vault keys.
nlohmann::json AuthService::refresh(const std::string &refreshToken)
{
    if (refreshToken.empty()) throw ServiceError(400, "Invalid field: refresh_token");
    const auto tokens = _sessions.refresh(refreshToken);
    if (!tokens) throw ServiceError(401, "Invalid refresh token");
    return {{"access_token", tokens->accessToken},
            {"refresh_token", tokens->refreshToken},
            {"token_type", "Bearer"},
            {"expires_in", tokens->accessExpiresIn / kMicrosPerSecond}};
}

Principal AuthService::authenticate(const std::string &accessToken)
{
    const auto principal = _sessions.authenticate(accessToken);
    if (!principal) throw ServiceError(401, "Invalid or expired access token");
    return *principal;
}

// Reads the user afresh, since a Principal carries only ids. If the account is gone, the caller
// gets the same 401 as for a bad access token.
UserRecord AuthService::_requireUser(const Principal &principal)
{
    auto user = _storage.findUserById(principal.userId);
    if (!user) throw ServiceError(401, "Invalid or expired access token");
    return *user;
}

nlohmann::json AuthService::currentUser(const Principal &principal) { return userJson(_requireUser(principal)); }

// Returns the record exactly as it was verified. Callers compare its authHashHash with the current
// one inside their transaction, which ties the later write to this proof.
UserRecord AuthService::_requireCurrentPassword(const Principal &principal, const std::string &currentAuthHash,
                                                const std::string &address)
{
    UserRecord user = _requireUser(principal);
    // 403, not 401: the session is fine (a 401 would make clients renew their
    // tokens and repeat the request), the proof of the password is not.
    if (currentAuthHash.empty()) throw ServiceError(403, kCurrentPasswordRequired);
    requireToken(currentAuthHash, "current_auth_hash", kMaxHashLength);
    auto attempt = _guard.begin(user.email, address);
    // An account waiting for a new vault has no auth hash, so no current password can be proved
    // for it.
    if (!user.authHashHash || !_slowHash.verify(*user.authHashHash, currentAuthHash)) {
        attempt.failed();
        throw ServiceError(403, kWrongCurrentPassword);
    }
    attempt.succeeded();
    return user;
}

// Stores a slow hash of the recovery key's hash together with the vault key wrapped under it. Both
// are replaced in one update, so they stay a matching pair.
void AuthService::setupRecoveryKey(const Principal &principal, const std::string &currentAuthHash,
                                   const std::string &recoveryKeyHash, const std::string &recoveryEncryptedVaultKey,
                                   const std::string &address)
{
    requireToken(recoveryKeyHash, "recovery_key_hash", kMaxHashLength);
    requireToken(recoveryEncryptedVaultKey, "recovery_encrypted_vault_key", kMaxBlobLength);
    const UserRecord proven = _requireCurrentPassword(principal, currentAuthHash, address);
    const std::string hash = _slowHash.hash(recoveryKeyHash);
    _storage.transaction([&] {
        UserRecord user = _requireUser(principal);
        // The password changed since it was checked.
        if (user.authHashHash != proven.authHashHash) throw ServiceError(403, kWrongCurrentPassword);
        user.recoveryKeyHash = hash;
        user.recoveryEncryptedVaultKey = recoveryEncryptedVaultKey;
        user.updatedAt = _clock.now();
        _storage.updateUser(user);
    });
}

// Changes the password of a signed-in user. The key salt and the recovery fields are left as they
// are.
void AuthService::updateKeys(const Principal &principal, const std::string &currentAuthHash,
                             const std::string &newAuthHash, const std::string &newEncryptedSymmetricKey,
                             const std::string &address)
{
    requireToken(newAuthHash, "new_auth_hash", kMaxHashLength);
    requireToken(newEncryptedSymmetricKey, "new_encrypted_symmetric_key", kMaxBlobLength);
    const UserRecord proven = _requireCurrentPassword(principal, currentAuthHash, address);
    const std::string hash = _slowHash.hash(newAuthHash);
    _storage.transaction([&] {
        UserRecord user = _requireUser(principal);
        // If two devices prove the old password at the same moment, the first to commit changes
        // the hash; the second sees a different one here and gets 403 instead of overwriting it.
        if (user.authHashHash != proven.authHashHash) throw ServiceError(403, kWrongCurrentPassword);
        user.authHashHash = hash;
        user.encryptedSymmetricKey = newEncryptedSymmetricKey;
        user.updatedAt = _clock.now();
        _storage.updateUser(user);
        // The password changed: other devices sign in again with the new one.
        _sessions.endAllOf(user.id, principal.sessionId);
    });
}

// Works with either token alone. The two may name different sessions, and then both end; an empty
// or unknown refresh token is ignored.
void AuthService::logout(const std::optional<Principal> &principal, const std::string &refreshToken)
{
    if (principal) _sessions.end(principal->sessionId);
    if (const auto owner = _sessions.sessionOfRefreshToken(refreshToken)) _sessions.end(owner->sessionId);
}

// Asks for the password again although the caller is signed in, and counts a wrong one with the
// guard under the account's email.
void AuthService::deleteAccount(const Principal &principal, const std::string &authHash, const std::string &address)
{
    // The hash is checked under the field name "password", unlike the "auth_hash" used elsewhere.
    requireToken(authHash, "password", kMaxHashLength);
    const UserRecord user = _requireUser(principal);
    auto attempt = _guard.begin(user.email, address);
    if (!user.authHashHash || !_slowHash.verify(*user.authHashHash, authHash)) {
        attempt.failed();
        // 403, not 401: the session is fine, the confirmation is not.
        throw ServiceError(403, "Invalid password");
    }
    attempt.succeeded();
    _storage.deleteUser(user.id);
    logInfo("account deleted: " + maskEmail(user.email));
}

} // namespace accountd
