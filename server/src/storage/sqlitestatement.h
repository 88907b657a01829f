/*
 * Wraps one prepared statement from preparation to finalisation. Callers construct it, bind values
 * by position, then either loop over step and read columns or call run when rows do not matter.
 * The bind methods return the object, so a whole statement can be one chained expression on a
 * temporary. Parameter positions start at 1, column positions at 0.
 */
#pragma once
// A prepared SQLite statement with bound parameters (never string-built SQL).
#include "storage/storage.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

namespace accountd {

class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const char *sql) : _db(db)
    {
        // With a null tail argument, text after the first statement is ignored, so scripts go
        // through SqliteStorage::_exec instead. A failed prepare leaves _stmt null, so throwing
        // here, where the destructor will not run, leaks nothing.
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK)
            throw StorageError(std::string("prepare failed: ") + sqlite3_errmsg(db));
    }
    ~SqliteStatement() { sqlite3_finalize(_stmt); }
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    SqliteStatement &bind(int index, const std::string &value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be a temporary that dies
        // before step.
        _check(sqlite3_bind_text(_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    SqliteStatement &bindBlob(int index, const std::string &value)
    {
        // SQLite never finds a BLOB equal to a TEXT value, so a column written through bindBlob
        // must also be searched through bindBlob.
        _check(sqlite3_bind_blob(_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    SqliteStatement &bind(int index, const std::optional<std::string> &value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }
    SqliteStatement &bind(int index, std::int64_t value)
    {
        _check(sqlite3_bind_int64(_stmt, index, value));
        return *this;
    }
    SqliteStatement &bind(int index, std::optional<std::int64_t> value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }
    SqliteStatement &bindNull(int index)
    {
        _check(sqlite3_bind_null(_stmt, index));
        return *this;
    }

    // True while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StorageError(std::string("statement failed: ") + sqlite3_errmsg(_db));
    }
    // Runs a statement that returns no rows; gives the SQLite result code
    // so callers can tell constraint violations apart.
    int run()
    {
        const int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return SQLITE_OK;
        // SqliteStorage turns extended result codes on, which put detail above the low byte. A
        // unique violation arrives as 2067 (0x813), and 0x813 & 0xff gives 0x13, the plain
        // SQLITE_CONSTRAINT (19).
        if ((rc & 0xff) == SQLITE_CONSTRAINT) return SQLITE_CONSTRAINT;
        throw StorageError(std::string("statement failed: ") + sqlite3_errmsg(_db));
    }

    bool isNull(int col) const { return sqlite3_column_type(_stmt, col) == SQLITE_NULL; }
    std::int64_t integer(int col) const { return sqlite3_column_int64(_stmt, col); }
    std::string text(int col) const
    {
        // Reading bytes with an explicit length serves both TEXT and BLOB columns and keeps
        // embedded zero bytes. The pointer is fetched before the size, the order SQLite asks for.
        // NULL reads as an empty string; use optionalText where the difference matters.
        const auto *p = sqlite3_column_blob(_stmt, col);
        const int n = sqlite3_column_bytes(_stmt, col);
        return p ? std::string(static_cast<const char *>(p), static_cast<std::size_t>(n)) : std::string();
    }
    std::optional<std::string> optionalText(int col) const
    {
        return isNull(col) ? std::nullopt : std::optional<std::string>(text(col));
    }
    std::optional<std::int64_t> optionalInteger(int col) const
    {
        return isNull(col) ? std::nullopt : std::optional<std::int64_t>(integer(col));
    }

private:
    void _check(int rc)
    {
        if (rc != SQLITE_OK) throw StorageError(std::string("bind failed: ") + sqlite3_errmsg(_db));
    }

    sqlite3 *_db;
    sqlite3_stmt *_stmt = nullptr;
};

} // namespace accountd
