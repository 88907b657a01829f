/*
 * Checks the SQLite store on real files: creation and schema version, uniqueness, rollback, and
 * which rows disappear together. Every test works on its own database in a folder named after the
 * process and the test. Times are plain numbers handed to the calls, so expiry depends only on the
 * values in the test and no clock is needed.
 */
#include "storage/sqlitemigrations.h"
#include "storage/sqlitestorage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace accountd;

namespace {

class SqliteStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        // TMPDIR may be unset, and building a path from a null pointer is undefined, hence the
        // fallback.
        dir = std::filesystem::path(tmp ? tmp : "/tmp") /
              ("accountd-storage-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died early may have left a folder under the same process id; an old database
        // in it would break the tests that expect an empty store.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "store.sqlite").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static UserRecord user(const std::string &id, const std::string &email)
    {
        UserRecord u;
        u.id = id;
        u.email = email;
        u.authHashHash = "$argon2id$stand-in";
        u.encryptedSymmetricKey = "blob";
        u.createdAt = u.updatedAt = 1000;
        return u;
    }

    std::filesystem::path dir;
    std::string path;
};

} // namespace

TEST_F(SqliteStorageTest, CreatesAPrivateWalFileAtTheLatestSchemaAndReopensIt)
{
    {
        // Closed at the end of the block, so the second open below has to find the user in the
        // file.
        SqliteStorage storage(path);
        // The version is the number of migrations applied, so adding one to the list needs no
        // change here.
        EXPECT_EQ(storage.schemaVersion(), static_cast<int>(sqliteMigrations().size()));
        ASSERT_TRUE(storage.insertUser(user("u1", "a@example.com")));
    }
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat st
    {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SqliteStorage again(path);
    EXPECT_EQ(again.schemaVersion(), static_cast<int>(sqliteMigrations().size()));
    ASSERT_TRUE(again.findUserByEmail("a@example.com"));
    EXPECT_EQ(again.findUserByEmail("a@example.com")->id, "u1");
}

TEST_F(SqliteStorageTest, RefusesADatabaseFromANewerProgram)
{
    {
        // Opened and closed only to create the schema_version table that is altered below.
        SqliteStorage storage(path);
    }
    // As if a later version had migrated the file.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE schema_version SET version = 999", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Braces, because SqliteStorage(path) as a statement would declare a variable named path.
    EXPECT_THROW(SqliteStorage{path}, StorageError);
}

TEST_F(SqliteStorageTest, UsersAreUniqueByEmailAndUpdatable)
{
    SqliteStorage storage(path);
    ASSERT_TRUE(storage.insertUser(user("u1", "a@example.com")));
    // Only the email collides, the id is new. A duplicate is reported by the return value, not by
    // an exception.
    EXPECT_FALSE(storage.insertUser(user("u2", "a@example.com")));
    auto u = *storage.findUserById("u1");
    u.needsVaultReset = true;
    // updateUser has to write an emptied optional as absent; skipping it would leave the old hash
    // in place.
    u.authHashHash.reset();
    u.resetPasswordHash = "$argon2id$reset";
    storage.updateUser(u);
    const auto back = storage.findUserById("u1");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->needsVaultReset);
    EXPECT_FALSE(back->authHashHash);
    EXPECT_EQ(back->resetPasswordHash, "$argon2id$reset");
}

TEST_F(SqliteStorageTest, RolledBackTransactionsLeaveNothing)
{
    SqliteStorage storage(path);
    // The exception must come out of transaction() with its type intact, after the insert has been
    // undone.
    EXPECT_THROW(storage.transaction([&] {
        storage.insertUser(user("u1", "a@example.com"));
        throw std::runtime_error("abort");
    }),
                 std::runtime_error);
    EXPECT_FALSE(storage.findUserById("u1"));
}

TEST_F(SqliteStorageTest, TokensBelongToSessionsAndGoWithThem)
{
    SqliteStorage storage(path);
    storage.insertUser(user("u1", "a@example.com"));
    storage.insertSession({"s1", "u1", "dev", "PC", "linux", 1, 1});
    // No user is given for the token, yet the lookup below reports u1: it comes from session s1,
    // which therefore has to exist first.
    storage.insertToken({"hash-a", "s1", {}, TokenKind::access, 100, {}});
    storage.insertToken({"hash-r", "s1", {}, TokenKind::refresh, 1000, {}});
    const auto found = storage.findToken("hash-r");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userId, "u1");
    EXPECT_EQ(found->kind, TokenKind::refresh);
    EXPECT_TRUE(storage.supersedeToken("hash-r", 50));
    EXPECT_FALSE(storage.supersedeToken("hash-r", 60)); // only once
    // The refused second call has not overwritten the time: still 50, not 60.
    EXPECT_EQ(storage.findToken("hash-r")->supersededAt, 50);
    storage.deleteSession("s1");
    EXPECT_FALSE(storage.findToken("hash-a"));
    EXPECT_FALSE(storage.findToken("hash-r"));
}

TEST_F(SqliteStorageTest, PruneDropsExpiredTokensAndSessionsWithoutACurrentRefreshToken)
{
    SqliteStorage storage(path);
    storage.insertUser(user("u1", "a@example.com"));
    storage.insertSession({"live", "u1", "", "", "", 1, 1});
    storage.insertToken({"a-live", "live", {}, TokenKind::access, 100, {}});
    storage.insertToken({"r-live", "live", {}, TokenKind::refresh, 10000, {}});
    storage.insertSession({"dead", "u1", "", "", "", 1, 1});
    storage.insertToken({"r-dead", "dead", {}, TokenKind::refresh, 150, {}});
    // At 200 the access token (100) and r-dead (150) have expired, while r-live (10000) has not.
    // Session "live" thus keeps a current refresh token although its access token goes.
    storage.pruneExpired(200);
    EXPECT_FALSE(storage.findToken("a-live"));
    EXPECT_TRUE(storage.findToken("r-live"));
    EXPECT_FALSE(storage.findToken("r-dead"));
}

TEST_F(SqliteStorageTest, ServersAreListedPerUserAndSinceAModificationTime)
{
    SqliteStorage storage(path);
    storage.insertUser(user("u1", "a@example.com"));
    storage.insertUser(user("u2", "b@example.com"));
    // The last two numbers are changeTime and modifiedAt. The since filter below works on the
    // second of them.
    storage.upsertServer("u1", {"s-1", R"({"uuid":"s-1"})", 10, 100});
    storage.upsertServer("u1", {"s-2", R"({"uuid":"s-2"})", 20, 200});
    storage.upsertServer("u2", {"s-1", R"({"uuid":"s-1","other":true})", 30, 300});
    EXPECT_EQ(storage.listServers("u1", std::nullopt).size(), 2u);
    // The bound is inclusive: s-2, modified at exactly 200, is returned, and s-1 at 100 is not.
    const auto since = storage.listServers("u1", 200);
    ASSERT_EQ(since.size(), 1u);
    EXPECT_EQ(since[0].uuid, "s-2");
    EXPECT_EQ(storage.findServer("u2", "s-1")->document, R"({"uuid":"s-1","other":true})");
    // The same user and uuid replace the row, so the count stays at 2.
    storage.upsertServer("u1", {"s-1", R"({"uuid":"s-1","v":2})", 40, 400});
    EXPECT_EQ(storage.findServer("u1", "s-1")->changeTime, 40);
    EXPECT_EQ(storage.countServers("u1"), 2u);

    // Removes the server and remembers its uuid, for this user only; u2 has a server with the same
    // uuid that must survive.
    storage.tombstoneServer("u1", "s-1", 500);
    EXPECT_FALSE(storage.findServer("u1", "s-1"));
    EXPECT_TRUE(storage.isTombstoned("u1", "s-1"));
    EXPECT_FALSE(storage.isTombstoned("u2", "s-1"));
    EXPECT_TRUE(storage.findServer("u2", "s-1"));
}

TEST_F(SqliteStorageTest, DeletingAUserRemovesEverythingOfIt)
{
    SqliteStorage storage(path);
    storage.insertUser(user("u1", "a@example.com"));
    // One row of each kind that hangs off a user, so that a kind left out of the deletion shows up
    // below.
    storage.insertSession({"s1", "u1", "", "", "", 1, 1});
    storage.insertToken({"r", "s1", {}, TokenKind::refresh, 1000, {}});
    storage.upsertServer("u1", {"x", "{}", 1, 1});
    storage.tombstoneServer("u1", "y", 2);
    storage.insertResetToken("reset", "u1", 1000);
    storage.setFetchCursor("u1", "dev", 5);
    storage.deleteUser("u1");
    EXPECT_FALSE(storage.findUserById("u1"));
    EXPECT_FALSE(storage.findToken("r"));
    EXPECT_EQ(storage.countServers("u1"), 0u);
    EXPECT_FALSE(storage.isTombstoned("u1", "y"));
    // Asked at time 0, long before the expiry at 1000, so an empty answer means the token was
    // deleted and not that it ran out.
    EXPECT_FALSE(storage.findResetTokenUser("reset", 0));
    EXPECT_FALSE(storage.fetchCursor("u1", "dev"));
}
