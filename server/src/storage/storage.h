#pragma once
// The service's persistent state behind one interface, so that another
// database can replace the embedded SQLite store. Implementations must be
// safe to call from several request threads; `transaction` makes a group of
// calls atomic (nested calls join the outer transaction).
#include "timeutil.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace accountd {

class StorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Secrets appear here only as slow hashes ("...Hash" fields) or as the
// clients' own encrypted blobs.
struct UserRecord
{
    std::string id;
    std::string email; // trimmed, lower case
    std::optional<std::string> name;
    std::optional<std::string> authHashHash;
    std::optional<std::string> encryptedSymmetricKey;
    std::optional<std::string> keySalt;
    std::optional<std::string> recoveryKeyHash;
    std::optional<std::string> recoveryEncryptedVaultKey;
    // Set by the reset page: the vault must be re-created by the next sign-in.
    bool needsVaultReset = false;
    std::optional<std::string> resetPasswordHash;
    Micros createdAt = 0;
    Micros updatedAt = 0;
};

struct SessionRecord
{
    std::string id;
    std::string userId;
    std::string deviceId;
    std::string deviceName;
    std::string platform;
    Micros createdAt = 0;
    Micros lastUsedAt = 0;
};

enum class TokenKind { access, refresh };

struct TokenRecord
{
    std::string hash; // SHA-256 of the token, 32 raw bytes
    std::string sessionId;
    std::string userId; // filled by findToken
    TokenKind kind = TokenKind::access;
    Micros expiresAt = 0;
    std::optional<Micros> supersededAt; // refresh tokens already exchanged
};

struct ServerRecord
{
    std::string uuid;
    std::string document;             // the client's JSON object, as sent
    std::optional<Micros> changeTime; // its "updated_at", else "created_at"
    Micros modifiedAt = 0;            // when this service last stored it
};

class Storage
{
public:
    virtual ~Storage() = default;

    virtual void transaction(const std::function<void()> &work) = 0;

    // Users. insertUser gives false when the e-mail is already registered.
    virtual bool insertUser(const UserRecord &user) = 0;
    virtual std::optional<UserRecord> findUserByEmail(const std::string &email) = 0;
    virtual std::optional<UserRecord> findUserById(const std::string &id) = 0;
    virtual void updateUser(const UserRecord &user) = 0;
    // Removes the user with every session, token, server and tombstone.
    virtual void deleteUser(const std::string &id) = 0;

    // Sessions and their tokens.
    virtual void insertSession(const SessionRecord &session) = 0;
    virtual void touchSession(const std::string &id, Micros at) = 0;
    virtual void deleteSession(const std::string &id) = 0;
    virtual void deleteUserSessions(const std::string &userId, const std::string &exceptSessionId = {}) = 0;
    virtual void insertToken(const TokenRecord &token) = 0;
    virtual std::optional<TokenRecord> findToken(const std::string &hash) = 0;
    // Marks a refresh token as exchanged; false when it already was.
    virtual bool supersedeToken(const std::string &hash, Micros at) = 0;
    // Drops expired tokens, sessions left without tokens, reset tokens and
    // stale sync cursors.
    virtual void pruneExpired(Micros now) = 0;

    // Password-reset tokens (hashes only).
    virtual void insertResetToken(const std::string &hash, const std::string &userId, Micros expiresAt) = 0;
    virtual std::optional<std::string> findResetTokenUser(const std::string &hash, Micros now) = 0;
    virtual void deleteResetTokens(const std::string &userId) = 0;

    // Synchronised server profiles, one opaque document per (user, uuid).
    virtual std::vector<ServerRecord> listServers(const std::string &userId, std::optional<Micros> modifiedSince) = 0;
    virtual std::optional<ServerRecord> findServer(const std::string &userId, const std::string &uuid) = 0;
    virtual void upsertServer(const std::string &userId, const ServerRecord &server) = 0;
    virtual std::size_t countServers(const std::string &userId) = 0;
    // The latest modifiedAt among the user's stored profiles.
    virtual std::optional<Micros> latestServerChange(const std::string &userId) = 0;
    virtual bool isTombstoned(const std::string &userId, const std::string &uuid) = 0;
    // Removes the profile (if stored) and remembers that it was deleted.
    virtual void tombstoneServer(const std::string &userId, const std::string &uuid, Micros at) = 0;

    // When a device last fetched its profiles (see SyncService).
    virtual void setFetchCursor(const std::string &userId, const std::string &deviceId, Micros at) = 0;
    virtual std::optional<Micros> fetchCursor(const std::string &userId, const std::string &deviceId) = 0;
};

} // namespace accountd
