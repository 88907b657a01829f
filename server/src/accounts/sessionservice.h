#pragma once
// Sessions of signed-in devices and their bearer tokens. A session holds one
// short-lived access token at a time (older ones run out on their own) and one
// current refresh token; every refresh exchanges the refresh token for a new
// pair. Presenting an already exchanged refresh token ends the whole session,
// since one of the two holders of that token is not the user.
#include "storage/storage.h"
#include "timeutil.h"

#include <atomic>
#include <optional>
#include <string>

namespace accountd {

struct DeviceInfo
{
    std::string deviceId;
    std::string deviceName;
    std::string platform;
    std::string address; // client address, for rate limits and logs
};

struct SessionTokens
{
    std::string sessionId;
    std::string accessToken;
    std::string refreshToken;
    Micros accessExpiresIn = 0;
};

struct Principal
{
    std::string userId;
    std::string sessionId;
};

struct TokenLifetimes
{
    Micros access = 15 * 60 * kMicrosPerSecond;
    Micros refresh = 30LL * 86400 * kMicrosPerSecond;
};

class SessionService
{
public:
    SessionService(Storage &storage, const Clock &clock, TokenLifetimes lifetimes);

    SessionTokens open(const std::string &userId, const DeviceInfo &device);
    // The session of a valid, unexpired access token.
    std::optional<Principal> authenticate(const std::string &accessToken);
    // A new pair for a current refresh token; nullopt when it is unknown,
    // expired or already exchanged (the last also ends its session).
    std::optional<SessionTokens> refresh(const std::string &refreshToken);
    // The session a refresh token (current or exchanged) belongs to.
    std::optional<Principal> sessionOfRefreshToken(const std::string &refreshToken);

    void end(const std::string &sessionId);
    void endAllOf(const std::string &userId, const std::string &exceptSessionId = {});

    const TokenLifetimes &lifetimes() const { return _lifetimes; }

private:
    SessionTokens _issue(const std::string &sessionId, Micros now);
    void _pruneNowAndThen(Micros now);

    Storage &_storage;
    const Clock &_clock;
    TokenLifetimes _lifetimes;
    std::atomic<Micros> _lastPrune{0};
};

} // namespace accountd
