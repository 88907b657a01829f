/*
 * Runs the session service on a real SQLite file with a clock moved by hand. Opening a session
 * gives an access token, which authenticates until it expires, and a refresh token, which can be
 * exchanged once for a new pair. Ending the session, or presenting an exchanged refresh token
 * again, revokes what was issued for it. The store is keyed by token hashes, not by the tokens
 * themselves.
 */
#include "accounts/sessionservice.h"
#include "fakeclock.h"
#include "storage/sqlitestorage.h"
#include "tokens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace accountd;

namespace {

class SessionServiceTest : public ::testing::Test
{
protected:
    // Access tokens live 60 s and refresh tokens 3600 s. The comma expression creates the folder
    // before SQLite opens a file in it, which works only while dir is declared ahead of storage,
    // since members are initialised in declaration order.
    SessionServiceTest()
        : dir(std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
              ("accountd-sessions-" + std::to_string(::getpid()))),
          storage((std::filesystem::create_directories(dir), (dir / "s.sqlite").string())),
          sessions(storage, clock, TokenLifetimes{60 * kMicrosPerSecond, 3600 * kMicrosPerSecond})
    {
        UserRecord u;
        u.id = "u1";
        u.email = "a@example.com";
        storage.insertUser(u);
    }
    ~SessionServiceTest() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    FakeClock clock;
    SqliteStorage storage;
    SessionService sessions;
};

} // namespace

TEST_F(SessionServiceTest, AccessTokensAuthenticateUntilTheyExpire)
{
    const auto tokens = sessions.open("u1", {"dev", "PC", "linux", "127.0.0.1"});
    const auto principal = sessions.authenticate(tokens.accessToken);
    ASSERT_TRUE(principal);
    EXPECT_EQ(principal->userId, "u1");
    EXPECT_EQ(principal->sessionId, tokens.sessionId);
    EXPECT_FALSE(sessions.authenticate(tokens.refreshToken)); // not an access token
    EXPECT_FALSE(sessions.authenticate("made-up"));
    EXPECT_FALSE(sessions.authenticate(""));
    clock.advanceSeconds(59);
    EXPECT_TRUE(sessions.authenticate(tokens.accessToken));
    // Now at 60 s exactly: the expiry moment itself is already too late, 59 s was the last full
    // second.
    clock.advanceSeconds(1);
    EXPECT_FALSE(sessions.authenticate(tokens.accessToken));
}

TEST_F(SessionServiceTest, RefreshRotatesAndAnExchangedTokenEndsTheSession)
{
    const auto first = sessions.open("u1", {});
    const auto second = sessions.refresh(first.refreshToken);
    ASSERT_TRUE(second);
    EXPECT_NE(second->accessToken, first.accessToken);
    EXPECT_NE(second->refreshToken, first.refreshToken);
    EXPECT_EQ(second->sessionId, first.sessionId);
    EXPECT_TRUE(sessions.authenticate(second->accessToken));

    // The old refresh token again: refused, and the session is over for
    // whoever holds the new pair too.
    EXPECT_FALSE(sessions.refresh(first.refreshToken));
    EXPECT_FALSE(sessions.authenticate(second->accessToken));
    EXPECT_FALSE(sessions.refresh(second->refreshToken));
}

TEST_F(SessionServiceTest, RefreshTokensExpire)
{
    const auto tokens = sessions.open("u1", {});
    // Exactly the refresh lifetime, which again counts as expired.
    clock.advanceSeconds(3600);
    EXPECT_FALSE(sessions.refresh(tokens.refreshToken));
}

TEST_F(SessionServiceTest, EndingSessionsRevokesTheirTokens)
{
    const auto a = sessions.open("u1", {});
    const auto b = sessions.open("u1", {});
    const auto c = sessions.open("u1", {});
    sessions.end(a.sessionId);
    EXPECT_FALSE(sessions.authenticate(a.accessToken));
    EXPECT_FALSE(sessions.refresh(a.refreshToken));
    // The second argument names the session to keep: b survives and c ends.
    sessions.endAllOf("u1", b.sessionId);
    EXPECT_TRUE(sessions.authenticate(b.accessToken));
    EXPECT_FALSE(sessions.authenticate(c.accessToken));
    EXPECT_EQ(sessions.sessionOfRefreshToken(b.refreshToken)->sessionId, b.sessionId);
}

TEST_F(SessionServiceTest, StoresOnlyHashesOfTokens)
{
    const auto tokens = sessions.open("u1", {});
    EXPECT_FALSE(storage.findToken(tokens.accessToken));
    // The key is the raw digest, without base64url encoding.
    EXPECT_TRUE(storage.findToken(sha256(tokens.accessToken)));
}
