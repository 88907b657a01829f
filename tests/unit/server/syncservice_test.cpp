/*
 * Runs SyncService on a real SQLite file and a fake clock, and checks both its answers and what
 * ends up stored. Each test gets a new fixture with two accounts, then pushes JSON arrays in the
 * name of an account and a device. A push answers with lists of uuids under updated, unchanged and
 * deleted, and with objects under errors, so one call can mix outcomes. Tests about `since`
 * advance the clock between calls, because the order of pushes and fetches decides what a later
 * fetch returns.
 */
#include "accounts/serviceerror.h"
#include "accounts/syncservice.h"
#include "fakeclock.h"
#include "storage/sqlitestorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace accountd;
using nlohmann::json;

namespace {

// The members build on each other: the directory holds the database file, and the service works on
// the storage and the clock. The tests may look into the storage directly to see what a push
// really kept.
class SyncServiceTest : public ::testing::Test
{
protected:
    // The comma expression creates the directory before SQLite opens the file in it. The process
    // id in the path keeps test processes that run side by side apart. The limits are small so
    // that tests can reach them: a fourth profile is one too many, and an entry with 5000
    // characters of notes is over 4096.
    SyncServiceTest()
        : dir(std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
              ("accountd-sync-" + std::to_string(::getpid()))),
          storage((std::filesystem::create_directories(dir), (dir / "s.sqlite").string())),
          sync(storage, clock, SyncLimits{3, 4096})
    {
        // Two accounts, so that a test can show that one does not see the profiles of the other.
        for (const char *id : {"u1", "u2"}) {
            UserRecord u;
            u.id = id;
            u.email = std::string(id) + "@example.com";
            storage.insertUser(u);
        }
    }
    // The body runs before the members are destroyed, so the database is still open here. POSIX
    // lets open files be unlinked.
    ~SyncServiceTest() override { std::filesystem::remove_all(dir); }

    // A null updatedAt becomes a JSON null under the key, since a json string cannot be built from
    // a null pointer. The key itself is always present.
    static json server(const std::string &uuid, const char *updatedAt, const std::string &name = "n")
    {
        return {{"uuid", uuid},
                {"name", name},
                {"updated_at", updatedAt ? json(updatedAt) : json(nullptr)},
                {"encrypted_data", "blob"}};
    }
    std::string storedName(const std::string &user, const std::string &uuid)
    {
        const auto record = storage.findServer(user, uuid);
        return record ? json::parse(record->document).value("name", "") : "<none>";
    }

    // Members are initialised in this order, whatever the initialiser list says: storage needs
    // dir, and sync needs storage and clock.
    std::filesystem::path dir;
    FakeClock clock;
    SqliteStorage storage;
    SyncService sync;
};

} // namespace

TEST_F(SyncServiceTest, KeepsTheCopyWithTheLaterChangeTime)
{
    sync.push("u1", "devA", json::array({server("a", "2024-05-01T10:00:00.000001Z", "first")}));
    struct Case
    {
        const char *updatedAt;
        const char *name;
        bool wins;
    } cases[] = {
        {"2024-05-01T10:00:00.000001Z", "equal", false},
        {"2024-05-01T10:00:00Z", "older", false},
        {"2024-05-01T12:00:00.000001+02:00", "same instant in another zone", false},
        {"2024-05-01T10:00:00.000002Z", "one microsecond newer", true},
        {nullptr, "without a time", false},
    };
    // The rows build on each other, as they all push the same uuid. 12:00 at +02:00 is 10:00 UTC,
    // a tie, and a tie keeps the stored copy. The last row meets the copy stored by the fourth,
    // and no time at all loses to it.
    std::string expected = "first";
    for (const auto &c : cases) {
        const auto answer = sync.push("u1", "devB", json::array({server("a", c.updatedAt, c.name)}));
        if (c.wins) expected = c.name;
        EXPECT_EQ(storedName("u1", "a"), expected) << c.name;
        EXPECT_EQ(answer.data[c.wins ? "updated" : "unchanged"], json::array({"a"})) << c.name;
    }
}

TEST_F(SyncServiceTest, CreatedAtStandsInForAMissingUpdatedAt)
{
    sync.push("u1", "d", json::array({{{"uuid", "a"}, {"name", "old"}, {"created_at", "2024-01-01T00:00:00Z"}}}));
    // Neither entry has an updated_at, so the second wins by its created_at, which is one day
    // later.
    sync.push("u1", "d", json::array({{{"uuid", "a"}, {"name", "new"}, {"created_at", "2024-01-02T00:00:00Z"}}}));
    EXPECT_EQ(storedName("u1", "a"), "new");
}

TEST_F(SyncServiceTest, DeletedProfilesStayDeleted)
{
    sync.push("u1", "devA", json::array({server("a", "2024-01-01T00:00:00Z")}));
    // The removal has to leave a mark behind: without it the push from devB below would bring the
    // profile back.
    sync.remove("u1", "a");
    EXPECT_EQ(sync.fetch("u1", "devB", std::nullopt).data, json::array());
    // Another device still has it, even with a newer change time.
    const auto answer =
        sync.push("u1", "devB", json::array({server("a", "2030-01-01T00:00:00Z"), server("b", nullptr)}));
    EXPECT_EQ(answer.data["deleted"], json::array({"a"}));
    // The deleted entry does not hold up the rest of the same push.
    EXPECT_EQ(answer.data["updated"], json::array({"b"}));
    EXPECT_FALSE(storage.findServer("u1", "a"));
    // Deleting something never pushed is fine and also sticks.
    sync.remove("u1", "never-pushed");
    EXPECT_EQ(sync.push("u1", "d", json::array({server("never-pushed", nullptr)})).data["deleted"],
              json::array({"never-pushed"}));
}

TEST_F(SyncServiceTest, BadEntriesAreReportedOneByOne)
{
    // One good entry sits between four bad ones: no object, no uuid, an unreadable time and too
    // large. The errors come back in the order of the entries.
    const json servers = json::array({json(42),
                                      json{{"name", "no uuid"}},
                                      server("ok", "2024-01-01T00:00:00Z"),
                                      server("bad-time", "last tuesday"),
                                      {{"uuid", "big"}, {"notes", std::string(5000, 'x')}}});
    const auto answer = sync.push("u1", "d", servers);
    EXPECT_EQ(answer.data["updated"], json::array({"ok"}));
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(answer.data["errors"].size(), 4u);
    EXPECT_EQ(answer.data["errors"][0], (json{{"uuid", ""}, {"error", "Server entry must be an object"}}));
    EXPECT_EQ(answer.data["errors"][1]["error"], "Missing uuid");
    EXPECT_EQ(answer.data["errors"][2], (json{{"uuid", "bad-time"}, {"error", "Invalid updated_at"}}));
    EXPECT_EQ(answer.data["errors"][3]["uuid"], "big");
    // A payload that is not an array has no entries to report on, so the whole call throws.
    EXPECT_THROW(sync.push("u1", "d", json::object()), ServiceError);
}

TEST_F(SyncServiceTest, LimitsTheNumberOfProfilesPerAccount)
{
    const auto answer = sync.push(
        "u1", "d",
        json::array({server("1", nullptr), server("2", nullptr), server("3", nullptr), server("4", nullptr)}));
    // Entries are taken in order: the first three fill the account and stay, and only the fourth
    // is refused.
    EXPECT_EQ(answer.data["updated"].size(), 3u);
    EXPECT_EQ(answer.data["errors"][0]["uuid"], "4");
}

TEST_F(SyncServiceTest, SinceGivesOnlyLaterChangesAndAccountsAreSeparate)
{
    sync.push("u1", "devA", json::array({server("a", "2024-01-01T00:00:00Z")}));
    // The steps in time put the push of "a" before the first fetch and the push of "b" after it.
    clock.advanceSeconds(1);
    const auto first = sync.fetch("u1", "devA", std::nullopt);
    EXPECT_EQ(first.data.size(), 1u);
    clock.advanceSeconds(1);
    sync.push("u1", "devB", json::array({server("b", "2024-01-01T00:00:00Z")}));
    sync.push("u2", "devC", json::array({server("c", "2024-01-01T00:00:00Z")}));
    // Both profiles carry the same updated_at, yet only "b" comes back: `since` goes by when the
    // server took the change, not by the profile's own time.
    const auto later = sync.fetch("u1", "devA", first.timestamp);
    ASSERT_EQ(later.data.size(), 1u);
    EXPECT_EQ(later.data[0]["uuid"], "b");
    EXPECT_EQ(sync.fetch("u2", "devC", std::nullopt).data.size(), 1u);
    EXPECT_FALSE(storage.findServer("u2", "a"));
}

TEST_F(SyncServiceTest, APushAfterAFetchAnswersWithTheFetchTime)
{
    // Changes another device makes between this device's fetch and push
    // must show up in this device's next `since` fetch.
    const auto fetched = sync.fetch("u1", "devA", std::nullopt);
    clock.advanceSeconds(2);
    sync.push("u1", "devB", json::array({server("from-b", nullptr)}));
    clock.advanceSeconds(2);
    // Device A fetched at t, B pushed at t+2 and A pushes at t+4. Were the answer t+4, A's next
    // fetch would start after B's change and miss it, so the push answers with t.
    const auto pushed = sync.push("u1", "devA", json::array({server("from-a", nullptr)}));
    EXPECT_EQ(pushed.timestamp, fetched.timestamp);
    const auto next = sync.fetch("u1", "devA", pushed.timestamp);
    std::vector<std::string> uuids;
    for (const auto &d : next.data) uuids.push_back(d["uuid"]);
    // The device's own "from-a" may be in the list too, so the test only looks for "from-b".
    EXPECT_NE(std::find(uuids.begin(), uuids.end(), "from-b"), uuids.end());
    // Without a recent fetch, a push answers with its own time.
    const auto lone = sync.push("u1", "devZ", json::array());
    EXPECT_EQ(lone.timestamp, floorToMillis(clock.now()));
}
