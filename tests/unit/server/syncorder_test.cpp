// A push that waits for the store's lock while a reader fetches must still be
// seen by that reader's next `since` fetch.
#include "accounts/syncservice.h"
#include "fakeclock.h"
#include "storage/sqlitestorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

using namespace accountd;
using nlohmann::json;

namespace {

// The real store; the next transaction waits at its door until released.
class GatedStorage final : public Storage
{
public:
    // Borrows the inner store, which must outlive this object.
    explicit GatedStorage(Storage &inner) : _inner(inner) {}

    // Arms the gate and returns a future that becomes ready once a transaction stands at it. A
    // promise can be fulfilled only once, so both are renewed for each use, and before _armed is
    // set, so that a thread that finds the gate armed also finds the new promises.
    std::future<void> closeGate()
    {
        _release = std::promise<void>();
        _arrived = std::promise<void>();
        _armed = true;
        return _arrived.get_future();
    }
    // Call it once per closeGate(); fulfilling the same promise twice throws.
    void openGate() { _release.set_value(); }

    void transaction(const std::function<void()> &work) override
    {
        // The exchange lets a single transaction take the gate, and later ones pass straight
        // through. The wait comes before the inner transaction starts, so the held thread has no
        // database lock and a reader can work meanwhile.
        if (_armed.exchange(false)) {
            _arrived.set_value();
            _release.get_future().wait();
        }
        _inner.transaction(work);
    }

    // Plain forwarding from here on: calls made outside transaction() are not held back, even
    // while the gate is closed.
    bool insertUser(const UserRecord &u) override { return _inner.insertUser(u); }
    std::optional<UserRecord> findUserByEmail(const std::string &e) override { return _inner.findUserByEmail(e); }
    std::optional<UserRecord> findUserById(const std::string &id) override { return _inner.findUserById(id); }
    void updateUser(const UserRecord &u) override { _inner.updateUser(u); }
    void deleteUser(const std::string &id) override { _inner.deleteUser(id); }
    void insertSession(const SessionRecord &s) override { _inner.insertSession(s); }
    void touchSession(const std::string &id, Micros at) override { _inner.touchSession(id, at); }
    void deleteSession(const std::string &id) override { _inner.deleteSession(id); }
    void deleteUserSessions(const std::string &u, const std::string &except) override
    {
        _inner.deleteUserSessions(u, except);
    }
    void insertToken(const TokenRecord &t) override { _inner.insertToken(t); }
    std::optional<TokenRecord> findToken(const std::string &h) override { return _inner.findToken(h); }
    bool supersedeToken(const std::string &h, Micros at) override { return _inner.supersedeToken(h, at); }
    void pruneExpired(Micros now) override { _inner.pruneExpired(now); }
    void insertResetToken(const std::string &h, const std::string &u, Micros e) override
    {
        _inner.insertResetToken(h, u, e);
    }
    std::optional<std::string> findResetTokenUser(const std::string &h, Micros now) override
    {
        return _inner.findResetTokenUser(h, now);
    }
    void deleteResetTokens(const std::string &u) override { _inner.deleteResetTokens(u); }
    std::vector<ServerRecord> listServers(const std::string &u, std::optional<Micros> since) override
    {
        return _inner.listServers(u, since);
    }
    std::optional<ServerRecord> findServer(const std::string &u, const std::string &id) override
    {
        return _inner.findServer(u, id);
    }
    void upsertServer(const std::string &u, const ServerRecord &s) override { _inner.upsertServer(u, s); }
    std::size_t countServers(const std::string &u) override { return _inner.countServers(u); }
    std::optional<Micros> latestServerChange(const std::string &u) override { return _inner.latestServerChange(u); }
    bool isTombstoned(const std::string &u, const std::string &id) override { return _inner.isTombstoned(u, id); }
    void tombstoneServer(const std::string &u, const std::string &id, Micros at) override
    {
        _inner.tombstoneServer(u, id, at);
    }
    void setFetchCursor(const std::string &u, const std::string &d, Micros at) override
    {
        _inner.setFetchCursor(u, d, at);
    }
    std::optional<Micros> fetchCursor(const std::string &u, const std::string &d) override
    {
        return _inner.fetchCursor(u, d);
    }

private:
    Storage &_inner;
    // Atomic because the test thread sets it and the pushing thread takes it.
    std::atomic<bool> _armed{false};
    std::promise<void> _arrived;
    std::promise<void> _release;
};

std::vector<std::string> uuidsOf(const json &documents)
{
    std::vector<std::string> out;
    // Each document must have a uuid: operator[] on a const json object does not add a missing
    // key, and using it for one is undefined.
    for (const auto &d : documents) out.push_back(d["uuid"]);
    return out;
}

class SyncOrderTest : public ::testing::Test
{
protected:
    // The members build on each other in declaration order: dir, clock, real, gated, sync. The
    // user goes in through the real store, so the gate plays no part in the setup.
    SyncOrderTest()
        : dir(std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
              ("accountd-syncorder-" + std::to_string(::getpid()))),
          real((std::filesystem::create_directories(dir), (dir / "s.sqlite").string())), gated(real), sync(gated, clock)
    {
        UserRecord u;
        u.id = "u1";
        u.email = "u1@example.com";
        real.insertUser(u);
    }
    ~SyncOrderTest() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    FakeClock clock;
    SqliteStorage real;
    GatedStorage gated;
    SyncService sync;
};

} // namespace

TEST_F(SyncOrderTest, APushWaitingForTheLockIsSeenAfterAFetchThatRanMeanwhile)
{
    // Closed before the thread starts, so the push's transaction is the one that gets caught.
    auto arrived = gated.closeGate();
    // launch::async is required: a deferred push would not start until pushed.get(), and the wait
    // below would never end.
    auto pushed = std::async(std::launch::async, [&] {
        // The nested braces make an array holding one object with the keys uuid and name.
        return sync.push("u1", "writer", json::array({{{"uuid", "late"}, {"name", "n"}}}));
    });
    // Makes the order certain without sleeping: past this line the push is at the gate and has
    // stored nothing through its transaction.
    arrived.wait();
    // The push has begun and waits for the lock; a reader fetches meanwhile.
    clock.advanceSeconds(1);
    // This fetch gets a timestamp one second later than the start of the push. A push that took
    // its time before waiting for the lock would store a record older than reader.timestamp, and
    // the reader's next fetch would skip it.
    const auto reader = sync.fetch("u1", "reader", std::nullopt);
    EXPECT_TRUE(reader.data.empty());
    gated.openGate();
    // get() waits for the push to finish and rethrows what it threw, so the fetch below runs after
    // the record is stored.
    ASSERT_EQ(pushed.get().data["updated"], json::array({"late"}));
    EXPECT_EQ(uuidsOf(sync.fetch("u1", "reader", reader.timestamp).data), std::vector<std::string>{"late"});
}

TEST_F(SyncOrderTest, StoredTimesKeepRisingWhenTheClockStepsBack)
{
    sync.push("u1", "writer", json::array({{{"uuid", "a"}, {"name", "n"}}}));
    const auto seen = sync.fetch("u1", "reader", std::nullopt);
    // By the clock alone, b would now be stamped 60 s before a and fall behind the timestamp the
    // reader already holds.
    clock.advanceSeconds(-60);
    sync.push("u1", "writer", json::array({{{"uuid", "b"}, {"name", "n"}}}));
    // The stored time has to move past the latest one in the store, whatever the clock says.
    EXPECT_GT(real.findServer("u1", "b")->modifiedAt, real.findServer("u1", "a")->modifiedAt);
    const auto later = uuidsOf(sync.fetch("u1", "reader", seen.timestamp).data);
    // Looks for b only, since an inclusive time bound may return a once more.
    EXPECT_NE(std::find(later.begin(), later.end(), "b"), later.end());
}
