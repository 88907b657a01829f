/*
 * Holds the SQL that builds the SQLite schema, as a list of scripts whose position gives the
 * version they lead to. SqliteStorage::_migrate reads the list when the database is opened and
 * runs the scripts the file has not had yet, each in its own transaction. Account data hangs on
 * users through ON DELETE CASCADE: sessions belong to a user and tokens to a session, so deleting
 * one user row clears both levels, provided foreign keys are switched on for the connection.
 */
#include "sqlitemigrations.h"

namespace accountd {

const std::vector<std::string> &sqliteMigrations()
{
    // Index i takes the schema from version i to i + 1: a file at version 1 skips the first entry
    // and runs steps[1], which adds releases. A script may hold several statements, because
    // sqlite3_exec runs them all. It needs no BEGIN or COMMIT of its own, as _migrate supplies
    // them.
    static const std::vector<std::string> steps = {
        // 1: accounts, sessions, tokens, password resets, synchronised profiles
        R"sql(
CREATE TABLE users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    name TEXT,
    auth_hash_hash TEXT,
    encrypted_symmetric_key TEXT,
    key_salt TEXT,
    recovery_key_hash TEXT,
    recovery_encrypted_vault_key TEXT,
    needs_vault_reset INTEGER NOT NULL DEFAULT 0,
    reset_password_hash TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE TABLE sessions (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    device_id TEXT NOT NULL DEFAULT '',
    device_name TEXT NOT NULL DEFAULT '',
    platform TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL,
    last_used_at INTEGER NOT NULL
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE tokens (
    hash BLOB PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
    kind INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    superseded_at INTEGER
);
CREATE INDEX tokens_session ON tokens(session_id);
CREATE INDEX tokens_expiry ON tokens(expires_at);
CREATE TABLE reset_tokens (
    hash BLOB PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL
);
CREATE INDEX reset_tokens_user ON reset_tokens(user_id);
CREATE TABLE servers (
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    uuid TEXT NOT NULL,
    document TEXT NOT NULL,
    change_time INTEGER,
    modified_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, uuid)
);
CREATE INDEX servers_modified ON servers(user_id, modified_at);
CREATE TABLE tombstones (
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    uuid TEXT NOT NULL,
    deleted_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, uuid)
);
CREATE TABLE sync_cursors (
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    device_id TEXT NOT NULL,
    fetched_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, device_id)
);
)sql",
        // 2: releases offered by the update feed
        R"sql(
CREATE TABLE releases (
    version TEXT NOT NULL,
    platform TEXT NOT NULL,
    channel TEXT NOT NULL,
    url TEXT NOT NULL,
    size INTEGER,
    sha256 TEXT NOT NULL,
    notes TEXT,
    min_os_version TEXT,
    mandatory INTEGER NOT NULL DEFAULT 0,
    release_date INTEGER NOT NULL,
    PRIMARY KEY (version, platform, channel)
);
CREATE INDEX releases_platform ON releases(platform, channel);
)sql",
    };
    return steps;
}

} // namespace accountd
