/*
 * Declares the SQLite implementation of both storage interfaces, accounts and releases, over a
 * single connection. Constructing the object opens and migrates the database, so a finished object
 * is ready for use. The public methods lock the shared mutex themselves, and transaction keeps it
 * locked while the caller's function runs further methods on the same thread.
 */
#pragma once
// The embedded store: one SQLite file in WAL mode, schema versioned in the
// table schema_version. One connection serialised by a mutex; the work done
// under it is short (the slow hashing happens outside).
#include "storage/releasestore.h"
#include "storage/storage.h"

#include <mutex>

// Declared here so that users of this header need not include sqlite3.h.
struct sqlite3;

namespace accountd {

// As both interfaces share the connection, release calls made inside a transaction join it like
// the account calls.
class SqliteStorage final : public Storage, public ReleaseStore
{
public:
    // Opens or creates the file (mode 0600) and brings its schema up to date.
    // Throws StorageError with a readable reason.
    explicit SqliteStorage(const std::string &path);
    ~SqliteStorage() override;
    // The object owns the connection and closes it once, so it cannot be copied.
    SqliteStorage(const SqliteStorage &) = delete;
    SqliteStorage &operator=(const SqliteStorage &) = delete;

    int schemaVersion();

    void transaction(const std::function<void()> &work) override;

    bool insertUser(const UserRecord &user) override;
    std::optional<UserRecord> findUserByEmail(const std::string &email) override;
    std::optional<UserRecord> findUserById(const std::string &id) override;
    void updateUser(const UserRecord &user) override;
    void deleteUser(const std::string &id) override;

    void insertSession(const SessionRecord &session) override;
    void touchSession(const std::string &id, Micros at) override;
    void deleteSession(const std::string &id) override;
    void deleteUserSessions(const std::string &userId, const std::string &exceptSessionId) override;
    void insertToken(const TokenRecord &token) override;
    std::optional<TokenRecord> findToken(const std::string &hash) override;
    bool supersedeToken(const std::string &hash, Micros at) override;
    void pruneExpired(Micros now) override;

    void insertResetToken(const std::string &hash, const std::string &userId, Micros expiresAt) override;
    std::optional<std::string> findResetTokenUser(const std::string &hash, Micros now) override;
    void deleteResetTokens(const std::string &userId) override;

    std::vector<ServerRecord> listServers(const std::string &userId, std::optional<Micros> modifiedSince) override;
    std::optional<ServerRecord> findServer(const std::string &userId, const std::string &uuid) override;
    void upsertServer(const std::string &userId, const ServerRecord &server) override;
    std::size_t countServers(const std::string &userId) override;
    std::optional<Micros> latestServerChange(const std::string &userId) override;
    bool isTombstoned(const std::string &userId, const std::string &uuid) override;
    void tombstoneServer(const std::string &userId, const std::string &uuid, Micros at) override;

    void setFetchCursor(const std::string &userId, const std::string &deviceId, Micros at) override;
    std::optional<Micros> fetchCursor(const std::string &userId, const std::string &deviceId) override;

    bool insertRelease(const ReleaseRecord &release) override;
    std::vector<ReleaseRecord> listReleases(const std::string &platform) override;
    bool deleteRelease(const std::string &version, const std::string &platform, const std::string &channel) override;

private:
    // Takes no lock itself. Its callers hold _mutex, apart from the constructor, where no other
    // thread knows the object yet.
    void _exec(const char *sql);
    void _migrate();

    sqlite3 *_db = nullptr;
    // Recursive because methods call each other while holding it: the work given to transaction
    // locks again in each method it uses.
    std::recursive_mutex _mutex;
    // Nesting level of transaction, guarded by _mutex. 0 means none is open; only the call that
    // finds 0 issues BEGIN and COMMIT.
    int _depth = 0;
};

} // namespace accountd
