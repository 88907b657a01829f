/*
 * Keeps accounts, sessions, tokens, synchronised profiles and releases in one SQLite database. The
 * constructor opens the file, sets up the connection and migrates the schema. After that a method
 * takes _mutex, prepares a SqliteStatement, binds its values and turns rows into records. Calls
 * that must succeed or fail together go through transaction, which holds the same mutex
 * throughout. Removal of dependent rows is left to the foreign keys of the schema.
 */
#include "storage/sqlitestorage.h"

#include "storage/sqlitemigrations.h"
#include "storage/sqlitestatement.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace accountd {

namespace {

// The order is a contract with readUser, which reads by position: needs_vault_reset is the ninth
// name and so column 8. A new column goes at the end here and gets the next index there.
constexpr const char *kUserColumns =
    "id, email, name, auth_hash_hash, encrypted_symmetric_key, key_salt, recovery_key_hash, "
    "recovery_encrypted_vault_key, needs_vault_reset, reset_password_hash, created_at, updated_at";

// Expects a statement that selected kUserColumns and whose last step returned true. It does not
// advance the statement.
UserRecord readUser(const SqliteStatement &s)
{
    UserRecord u;
    u.id = s.text(0);
    u.email = s.text(1);
    u.name = s.optionalText(2);
    u.authHashHash = s.optionalText(3);
    u.encryptedSymmetricKey = s.optionalText(4);
    u.keySalt = s.optionalText(5);
    u.recoveryKeyHash = s.optionalText(6);
    u.recoveryEncryptedVaultKey = s.optionalText(7);
    u.needsVaultReset = s.integer(8) != 0;
    u.resetPasswordHash = s.optionalText(9);
    u.createdAt = s.integer(10);
    u.updatedAt = s.integer(11);
    return u;
}

} // namespace

SqliteStorage::SqliteStorage(const std::string &path)
{
    // The file holds only hashes and encrypted blobs, but it is still nobody
    // else's business: create it private.
    const mode_t previous = ::umask(077);
    // SQLite creates files with mode 0644, which the umask 077 reduces to 0600. The umask affects
    // creation only; a file that already exists keeps its mode.
    const int rc = sqlite3_open_v2(path.c_str(), &_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    ::umask(previous);
    // A failed open usually still yields a handle that carries the message and must be closed; it
    // is null only when memory ran out. The message is copied first because it belongs to the
    // handle.
    if (rc != SQLITE_OK) {
        std::string reason = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw StorageError("cannot open database " + path + ": " + reason);
    }
    // The destructor does not run for an object whose constructor throws, so any failure from here
    // on has to close the connection in the catch clause.
    try {
        sqlite3_busy_timeout(_db, 5000);
        sqlite3_extended_result_codes(_db, 1);
        {
            SqliteStatement mode(_db, "PRAGMA journal_mode=WAL");
            if (!mode.step() || mode.text(0) != "wal") throw StorageError("cannot switch " + path + " to WAL mode");
        }
        // SQLite leaves foreign keys off by default, and the setting belongs to the connection,
        // not the file. Without it deleteUser, deleteSession and pruneExpired would leave
        // dependent rows behind. It has no effect inside a transaction, so it must come before one
        // is opened.
        _exec("PRAGMA foreign_keys=ON");
        // In WAL mode this avoids a disk sync on each commit. A power cut may lose the latest
        // commits but leaves the database consistent.
        _exec("PRAGMA synchronous=NORMAL");
        // Overwrite deleted content, so removed hashes and blobs do not linger
        // in free pages of the file.
        _exec("PRAGMA secure_delete=ON");
        _migrate();
    } catch (...) {
        sqlite3_close(_db);
        _db = nullptr;
        throw;
    }
}

SqliteStorage::~SqliteStorage()
{
    // sqlite3_close refuses while statements are open. Here they are locals of the methods, so
    // none outlives its call.
    if (_db) sqlite3_close(_db);
}

// Runs SQL text without parameters, possibly several statements, which is what the migration
// scripts need. Values from callers belong in a SqliteStatement instead.
void SqliteStorage::_exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied and freed before the throw.
        std::string reason = error ? error : "unknown error";
        sqlite3_free(error);
        throw StorageError("database error: " + reason);
    }
}

void SqliteStorage::_migrate()
{
    std::lock_guard lock(_mutex);
    _exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // schemaVersion, and transaction below, lock _mutex again on this thread, which works because
    // the mutex is recursive.
    const int current = schemaVersion();
    const auto &steps = sqliteMigrations();
    // A file already migrated by a newer program is refused, since its tables may no longer fit
    // the statements used here.
    if (current > static_cast<int>(steps.size()))
        throw StorageError("database schema version " + std::to_string(current) +
                           " is newer than this program understands (" + std::to_string(steps.size()) + ")");
    // The version equals the number of steps done, so it is also the index of the next one. With
    // two steps and a file at version 1, only steps[1] runs and version 2 is recorded.
    for (int v = current; v < static_cast<int>(steps.size()); ++v) {
        // SQLite can roll back schema changes, so a step and its version number take effect
        // together. If a later step fails, the earlier ones stay and the next start resumes at the
        // failed one.
        transaction([&] {
            _exec(steps[static_cast<std::size_t>(v)].c_str());
            _exec("DELETE FROM schema_version");
            SqliteStatement(_db, "INSERT INTO schema_version (version) VALUES (?)").bind(1, std::int64_t{v + 1}).run();
        });
    }
}

int SqliteStorage::schemaVersion()
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "SELECT MAX(version) FROM schema_version");
    // MAX over an empty table still gives one row, holding NULL. That is the state of a new file,
    // and it counts as version 0.
    return s.step() && !s.isNull(0) ? static_cast<int>(s.integer(0)) : 0;
}

void SqliteStorage::transaction(const std::function<void()> &work)
{
    // Held until the work has been committed or rolled back. There is one connection, so a
    // statement from another thread would otherwise land inside this transaction. The work itself
    // may call the store's methods, as the mutex is recursive, but must not wait for another
    // thread that needs the store.
    std::lock_guard lock(_mutex);
    // A nested call just runs its work in the open transaction; there is no savepoint. If it
    // throws, its changes are undone only when the exception reaches the outermost call. Catching
    // it in between keeps them.
    if (_depth > 0) {
        ++_depth;
        try {
            work();
        } catch (...) {
            --_depth;
            throw;
        }
        --_depth;
        return;
    }
    // IMMEDIATE takes the write lock at the start, so any wait for another connection happens here
    // and not halfway through the work, when a read has to turn into a write.
    _exec("BEGIN IMMEDIATE");
    // Set only once BEGIN has succeeded. If it throws, the depth stays 0 and the next call starts
    // a transaction of its own.
    _depth = 1;
    try {
        work();
    } catch (...) {
        _depth = 0;
        // Called directly and not through _exec, so that a failing rollback cannot replace the
        // exception being passed on.
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    _depth = 0;
    try {
        _exec("COMMIT");
    } catch (...) {
        // A COMMIT that fails, for instance because the database is busy, can leave the
        // transaction open. Without the rollback the next BEGIN would fail.
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool SqliteStorage::insertUser(const UserRecord &u)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "INSERT INTO users (id, email, name, auth_hash_hash, encrypted_symmetric_key, key_salt, "
                           "recovery_key_hash, recovery_encrypted_vault_key, needs_vault_reset, reset_password_hash, "
                           "created_at, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    s.bind(1, u.id).bind(2, u.email).bind(3, u.name).bind(4, u.authHashHash).bind(5, u.encryptedSymmetricKey);
    s.bind(6, u.keySalt).bind(7, u.recoveryKeyHash).bind(8, u.recoveryEncryptedVaultKey);
    s.bind(9, std::int64_t{u.needsVaultReset ? 1 : 0}).bind(10, u.resetPasswordHash).bind(11, u.createdAt);
    s.bind(12, u.updatedAt);
    // Any constraint violation gives false, a repeated id as well as a repeated e-mail.
    return s.run() == SQLITE_OK;
}

std::optional<UserRecord> SqliteStorage::findUserByEmail(const std::string &email)
{
    std::lock_guard lock(_mutex);
    // The comparison is exact, so the caller passes the address in its stored form, trimmed and in
    // lower case. The joined SQL text may die after this line because SQLite keeps its own copy.
    SqliteStatement s(_db, (std::string("SELECT ") + kUserColumns + " FROM users WHERE email = ?").c_str());
    s.bind(1, email);
    if (!s.step()) return std::nullopt;
    return readUser(s);
}

std::optional<UserRecord> SqliteStorage::findUserById(const std::string &id)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, (std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?").c_str());
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readUser(s);
}

// Writes the whole record except created_at, so fields the caller left at their defaults overwrite
// what was stored. To change one field, read the user and update it inside one transaction, or a
// change made in between is lost. An unknown id changes nothing and raises no error.
void SqliteStorage::updateUser(const UserRecord &u)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "UPDATE users SET email = ?, name = ?, auth_hash_hash = ?, encrypted_symmetric_key = ?, "
                           "key_salt = ?, recovery_key_hash = ?, recovery_encrypted_vault_key = ?, "
                           "needs_vault_reset = ?, reset_password_hash = ?, updated_at = ? WHERE id = ?");
    s.bind(1, u.email).bind(2, u.name).bind(3, u.authHashHash).bind(4, u.encryptedSymmetricKey).bind(5, u.keySalt);
    s.bind(6, u.recoveryKeyHash).bind(7, u.recoveryEncryptedVaultKey).bind(8, std::int64_t{u.needsVaultReset ? 1 : 0});
    s.bind(9, u.resetPasswordHash).bind(10, u.updatedAt).bind(11, u.id);
    // Reached when the new e-mail already belongs to another account.
    if (s.run() != SQLITE_OK) throw StorageError("cannot update account");
}

void SqliteStorage::deleteUser(const std::string &id)
{
    std::lock_guard lock(_mutex);
    // One statement is enough: the cascades remove sessions, and through them tokens, as well as
    // reset tokens, profiles, tombstones and sync cursors. An unknown id is no error.
    SqliteStatement(_db, "DELETE FROM users WHERE id = ?").bind(1, id).run();
}

void SqliteStorage::insertSession(const SessionRecord &session)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "INSERT INTO sessions (id, user_id, device_id, device_name, platform, created_at, "
                           "last_used_at) VALUES (?,?,?,?,?,?,?)");
    s.bind(1, session.id).bind(2, session.userId).bind(3, session.deviceId).bind(4, session.deviceName);
    s.bind(5, session.platform).bind(6, session.createdAt).bind(7, session.lastUsedAt);
    // The user must already exist, because the foreign key is checked at once. A repeated session
    // id ends here too.
    if (s.run() != SQLITE_OK) throw StorageError("cannot create session");
}

void SqliteStorage::touchSession(const std::string &id, Micros at)
{
    std::lock_guard lock(_mutex);
    SqliteStatement(_db, "UPDATE sessions SET last_used_at = ? WHERE id = ?").bind(1, at).bind(2, id).run();
}

void SqliteStorage::deleteSession(const std::string &id)
{
    std::lock_guard lock(_mutex);
    // The session's tokens go with it by cascade, so they stop being found from this moment.
    SqliteStatement(_db, "DELETE FROM sessions WHERE id = ?").bind(1, id).run();
}

void SqliteStorage::deleteUserSessions(const std::string &userId, const std::string &exceptSessionId)
{
    std::lock_guard lock(_mutex);
    // When exceptSessionId matches none of the user's sessions, all of them are deleted.
    SqliteStatement(_db, "DELETE FROM sessions WHERE user_id = ? AND id <> ?")
        .bind(1, userId)
        .bind(2, exceptSessionId)
        .run();
}

void SqliteStorage::insertToken(const TokenRecord &token)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "INSERT INTO tokens (hash, session_id, kind, expires_at, superseded_at) VALUES (?,?,?,?,?)");
    s.bindBlob(1, token.hash).bind(2, token.sessionId);
    // Refresh is stored as 1 and access as 0. findToken decodes the same numbers and pruneExpired
    // has kind = 1 in its SQL, so the three must change together.
    s.bind(3, std::int64_t{token.kind == TokenKind::refresh ? 1 : 0}).bind(4, token.expiresAt);
    s.bind(5, token.supersededAt);
    if (s.run() != SQLITE_OK) throw StorageError("cannot store token");
}

// The user comes from the joined session, as tokens has no user column. Expired and superseded
// tokens are returned as well, so the caller has to check expiresAt and supersededAt.
std::optional<TokenRecord> SqliteStorage::findToken(const std::string &hash)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "SELECT t.hash, t.session_id, s.user_id, t.kind, t.expires_at, t.superseded_at "
                           "FROM tokens t JOIN sessions s ON s.id = t.session_id WHERE t.hash = ?");
    s.bindBlob(1, hash);
    if (!s.step()) return std::nullopt;
    TokenRecord t;
    t.hash = s.text(0);
    t.sessionId = s.text(1);
    t.userId = s.text(2);
    t.kind = s.integer(3) == 1 ? TokenKind::refresh : TokenKind::access;
    t.expiresAt = s.integer(4);
    t.supersededAt = s.optionalInteger(5);
    return t;
}

bool SqliteStorage::supersedeToken(const std::string &hash, Micros at)
{
    std::lock_guard lock(_mutex);
    // The IS NULL condition makes the exchange a one-time event: of two calls with the same hash,
    // the first changes one row and gives true, the second matches none and gives false. The first
    // timestamp is kept.
    SqliteStatement(_db, "UPDATE tokens SET superseded_at = ? WHERE hash = ? AND superseded_at IS NULL")
        .bind(1, at)
        .bindBlob(2, hash)
        .run();
    // The count belongs to the connection's latest change, so it has to be read before the lock is
    // released.
    return sqlite3_changes(_db) == 1;
}

void SqliteStorage::pruneExpired(Micros now)
{
    transaction([&] {
        // Expired tokens go first, so that the next statement sees which sessions have lost their
        // refresh token.
        SqliteStatement(_db, "DELETE FROM tokens WHERE expires_at <= ?").bind(1, now).run();
        // A session survives only with a refresh token (kind 1) that has not been superseded; a
        // remaining access token does not save it and is removed by cascade. A session whose
        // refresh token is not stored yet matches too, so both inserts belong in one transaction.
        SqliteStatement(_db, "DELETE FROM sessions WHERE NOT EXISTS "
                             "(SELECT 1 FROM tokens WHERE tokens.session_id = sessions.id AND tokens.kind = 1 "
                             "AND tokens.superseded_at IS NULL)")
            .run();
        SqliteStatement(_db, "DELETE FROM reset_tokens WHERE expires_at <= ?").bind(1, now).run();
        // Cursors of a day (86400 seconds) or older are dropped, after which fetchCursor answers
        // as if the device had never fetched.
        SqliteStatement(_db, "DELETE FROM sync_cursors WHERE fetched_at <= ?")
            .bind(1, now - 86400 * kMicrosPerSecond)
            .run();
    });
}

// Adds to the reset tokens the user already has; deleteResetTokens ends them all.
void SqliteStorage::insertResetToken(const std::string &hash, const std::string &userId, Micros expiresAt)
{
    std::lock_guard lock(_mutex);
    SqliteStatement(_db, "INSERT INTO reset_tokens (hash, user_id, expires_at) VALUES (?,?,?)")
        .bindBlob(1, hash)
        .bind(2, userId)
        .bind(3, expiresAt)
        .run();
}

std::optional<std::string> SqliteStorage::findResetTokenUser(const std::string &hash, Micros now)
{
    std::lock_guard lock(_mutex);
    // Mirrors the <= in pruneExpired: a token that expires exactly at now no longer counts,
    // whether or not it has been pruned yet.
    SqliteStatement s(_db, "SELECT user_id FROM reset_tokens WHERE hash = ? AND expires_at > ?");
    s.bindBlob(1, hash).bind(2, now);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

void SqliteStorage::deleteResetTokens(const std::string &userId)
{
    std::lock_guard lock(_mutex);
    SqliteStatement(_db, "DELETE FROM reset_tokens WHERE user_id = ?").bind(1, userId).run();
}

std::vector<ServerRecord> SqliteStorage::listServers(const std::string &userId, std::optional<Micros> modifiedSince)
{
    std::lock_guard lock(_mutex);
    // modifiedSince is bound twice: NULL in the first place switches the filter off, the second is
    // the inclusive bound. With 100, rows modified at 100 and 120 are returned and one at 90 is
    // not. The uuid gives rows with equal times a fixed order.
    SqliteStatement s(_db, "SELECT uuid, document, change_time, modified_at FROM servers "
                           "WHERE user_id = ? AND (? IS NULL OR modified_at >= ?) ORDER BY modified_at, uuid");
    s.bind(1, userId).bind(2, modifiedSince).bind(3, modifiedSince);
    std::vector<ServerRecord> out;
    while (s.step()) out.push_back({s.text(0), s.text(1), s.optionalInteger(2), s.integer(3)});
    return out;
}

std::optional<ServerRecord> SqliteStorage::findServer(const std::string &userId, const std::string &uuid)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db,
                      "SELECT uuid, document, change_time, modified_at FROM servers WHERE user_id = ? AND uuid = ?");
    s.bind(1, userId).bind(2, uuid);
    if (!s.step()) return std::nullopt;
    return ServerRecord{s.text(0), s.text(1), s.optionalInteger(2), s.integer(3)};
}

// Inserts or replaces without comparing change times or looking for a tombstone; that decision is
// the caller's, who can make check and write atomic with transaction.
void SqliteStorage::upsertServer(const std::string &userId, const ServerRecord &server)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "INSERT INTO servers (user_id, uuid, document, change_time, modified_at) VALUES (?,?,?,?,?) "
                           "ON CONFLICT (user_id, uuid) DO UPDATE SET document = excluded.document, "
                           "change_time = excluded.change_time, modified_at = excluded.modified_at");
    s.bind(1, userId)
        .bind(2, server.uuid)
        .bind(3, server.document)
        .bind(4, server.changeTime)
        .bind(5, server.modifiedAt);
    // The conflict clause deals with an existing profile, but an unknown user still violates the
    // foreign key and ends here.
    if (s.run() != SQLITE_OK) throw StorageError("cannot store server profile");
}

std::size_t SqliteStorage::countServers(const std::string &userId)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "SELECT COUNT(*) FROM servers WHERE user_id = ?");
    s.bind(1, userId);
    return s.step() ? static_cast<std::size_t>(s.integer(0)) : 0;
}

std::optional<Micros> SqliteStorage::latestServerChange(const std::string &userId)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "SELECT MAX(modified_at) FROM servers WHERE user_id = ?");
    s.bind(1, userId);
    // MAX over no rows yields a single NULL row, so a user without profiles is recognised by
    // isNull, not by step. Deletions are not counted, and removing the newest profile makes the
    // result go back.
    if (!s.step() || s.isNull(0)) return std::nullopt;
    return s.integer(0);
}

bool SqliteStorage::isTombstoned(const std::string &userId, const std::string &uuid)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "SELECT 1 FROM tombstones WHERE user_id = ? AND uuid = ?");
    s.bind(1, userId).bind(2, uuid);
    // The existence of a row is the answer, so no column is read. upsertServer does not clear a
    // tombstone; it lasts as long as its user.
    return s.step();
}

void SqliteStorage::tombstoneServer(const std::string &userId, const std::string &uuid, Micros at)
{
    // One transaction, so that no failure can leave the profile removed without a tombstone. A
    // profile that was never stored gets one too, and a repeated deletion moves deleted_at to the
    // new time.
    transaction([&] {
        SqliteStatement(_db, "DELETE FROM servers WHERE user_id = ? AND uuid = ?").bind(1, userId).bind(2, uuid).run();
        SqliteStatement(_db, "INSERT INTO tombstones (user_id, uuid, deleted_at) VALUES (?,?,?) "
                             "ON CONFLICT (user_id, uuid) DO UPDATE SET deleted_at = excluded.deleted_at")
            .bind(1, userId)
            .bind(2, uuid)
            .bind(3, at)
            .run();
    });
}

void SqliteStorage::setFetchCursor(const std::string &userId, const std::string &deviceId, Micros at)
{
    std::lock_guard lock(_mutex);
    // One row per user and device: a later fetch overwrites the time of the earlier one.
    SqliteStatement(_db, "INSERT INTO sync_cursors (user_id, device_id, fetched_at) VALUES (?,?,?) "
                         "ON CONFLICT (user_id, device_id) DO UPDATE SET fetched_at = excluded.fetched_at")
        .bind(1, userId)
        .bind(2, deviceId)
        .bind(3, at)
        .run();
}

std::optional<Micros> SqliteStorage::fetchCursor(const std::string &userId, const std::string &deviceId)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "SELECT fetched_at FROM sync_cursors WHERE user_id = ? AND device_id = ?");
    s.bind(1, userId).bind(2, deviceId);
    if (!s.step()) return std::nullopt;
    return s.integer(0);
}

// ---- releases ------------------------------------------------------------

bool SqliteStorage::insertRelease(const ReleaseRecord &r)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "INSERT INTO releases (version, platform, channel, url, size, sha256, notes, "
                           "min_os_version, mandatory, release_date) VALUES (?,?,?,?,?,?,?,?,?,?)");
    s.bind(1, r.version).bind(2, r.platform).bind(3, r.channel).bind(4, r.url).bind(5, r.size).bind(6, r.sha256);
    s.bind(7, r.notes).bind(8, r.minOsVersion).bind(9, std::int64_t{r.mandatory ? 1 : 0}).bind(10, r.releaseDate);
    // The primary key covers version, platform and channel, so the same version may be offered
    // again on another channel or platform.
    return s.run() == SQLITE_OK;
}

std::vector<ReleaseRecord> SqliteStorage::listReleases(const std::string &platform)
{
    std::lock_guard lock(_mutex);
    // The platform is bound twice, once to switch the filter off and once to compare. Releases of
    // the same date are ordered by version as text, so 1.10 comes before 1.9.
    SqliteStatement s(_db, "SELECT version, platform, channel, url, size, sha256, notes, min_os_version, mandatory, "
                           "release_date FROM releases WHERE ? = '' OR platform = ? "
                           "ORDER BY release_date DESC, version, platform, channel");
    s.bind(1, platform).bind(2, platform);
    std::vector<ReleaseRecord> out;
    while (s.step()) {
        // The column numbers follow the SELECT list above and have to move with it.
        ReleaseRecord r;
        r.version = s.text(0);
        r.platform = s.text(1);
        r.channel = s.text(2);
        r.url = s.text(3);
        r.size = s.optionalInteger(4);
        r.sha256 = s.text(5);
        r.notes = s.optionalText(6);
        r.minOsVersion = s.optionalText(7);
        r.mandatory = s.integer(8) != 0;
        r.releaseDate = s.integer(9);
        out.push_back(std::move(r));
    }
    return out;
}

bool SqliteStorage::deleteRelease(const std::string &version, const std::string &platform, const std::string &channel)
{
    std::lock_guard lock(_mutex);
    SqliteStatement s(_db, "DELETE FROM releases WHERE version = ? AND platform = ? AND channel = ?");
    s.bind(1, version).bind(2, platform).bind(3, channel).run();
    // The three values form the primary key, so at most one row is removed. The count is read
    // under the same lock as the DELETE.
    return sqlite3_changes(_db) > 0;
}

} // namespace accountd
