/*
 * Opens, checks, renews and ends sessions, with storage holding all their state apart from the
 * time of the last clean-up. Tokens are random strings given to the client once and stored as
 * SHA-256 hashes, so each lookup hashes the presented token first. Opening and refreshing both
 * issue a token pair inside a transaction.
 */
#include "accounts/sessionservice.h"

#include "tokens.h"

namespace accountd {

namespace {
constexpr Micros kPruneInterval = 10 * 60 * kMicrosPerSecond;
}

SessionService::SessionService(Storage &storage, const Clock &clock, TokenLifetimes lifetimes)
    : _storage(storage), _clock(clock), _lifetimes(lifetimes)
{}

// Expects the caller to hold a transaction, so that both tokens are stored together with the
// session change they belong to.
SessionTokens SessionService::_issue(const std::string &sessionId, Micros now)
{
    SessionTokens tokens;
    tokens.sessionId = sessionId;
    tokens.accessToken = randomToken();
    tokens.refreshToken = randomToken();
    tokens.accessExpiresIn = _lifetimes.access;
    _storage.insertToken({sha256(tokens.accessToken), sessionId, {}, TokenKind::access, now + _lifetimes.access, {}});
    _storage.insertToken(
        {sha256(tokens.refreshToken), sessionId, {}, TokenKind::refresh, now + _lifetimes.refresh, {}});
    return tokens;
}

void SessionService::_pruneNowAndThen(Micros now)
{
    Micros last = _lastPrune.load();
    // When several threads find the interval over, the exchange lets one through: it sets the new
    // time, and the others fail because the value is no longer the one they read.
    if (now - last < kPruneInterval || !_lastPrune.compare_exchange_strong(last, now)) return;
    _storage.pruneExpired(now);
}

SessionTokens SessionService::open(const std::string &userId, const DeviceInfo &device)
{
    const Micros now = _clock.now();
    _pruneNowAndThen(now);
    SessionTokens tokens;
    _storage.transaction([&] {
        SessionRecord session{randomUuid(), userId, device.deviceId, device.deviceName, device.platform, now, now};
        _storage.insertSession(session);
        tokens = _issue(session.id, now);
    });
    return tokens;
}

std::optional<Principal> SessionService::authenticate(const std::string &accessToken)
{
    if (accessToken.empty()) return std::nullopt;
    const std::string hash = sha256(accessToken);
    const auto token = _storage.findToken(hash);
    // The kind check keeps a refresh token from being used as an access token.
    if (!token || !constantTimeEquals(token->hash, hash) || token->kind != TokenKind::access) return std::nullopt;
    const Micros now = _clock.now();
    if (token->expiresAt <= now) return std::nullopt;
    return Principal{token->userId, token->sessionId};
}

std::optional<SessionTokens> SessionService::refresh(const std::string &refreshToken)
{
    if (refreshToken.empty()) return std::nullopt;
    const Micros now = _clock.now();
    _pruneNowAndThen(now);
    const std::string hash = sha256(refreshToken);
    std::optional<SessionTokens> result;
    _storage.transaction([&] {
        const auto token = _storage.findToken(hash);
        if (!token || !constantTimeEquals(token->hash, hash) || token->kind != TokenKind::refresh) return;
        // Tested before the expiry, so an exchanged token ends its session even when it has also
        // expired. It returns rather than throws, so the transaction completes with the deletion.
        if (token->supersededAt) {
            _storage.deleteSession(token->sessionId);
            return;
        }
        // A token expires at the very instant of expiresAt. If it could not be marked as
        // exchanged, no pair is issued.
        if (token->expiresAt <= now || !_storage.supersedeToken(hash, now)) return;
        _storage.touchSession(token->sessionId, now);
        result = _issue(token->sessionId, now);
    });
    return result;
}

// Ignores expiry and exchange, so that logout can still end the session with an old token.
std::optional<Principal> SessionService::sessionOfRefreshToken(const std::string &refreshToken)
{
    if (refreshToken.empty()) return std::nullopt;
    const std::string hash = sha256(refreshToken);
    const auto token = _storage.findToken(hash);
    if (!token || !constantTimeEquals(token->hash, hash) || token->kind != TokenKind::refresh) return std::nullopt;
    return Principal{token->userId, token->sessionId};
}

void SessionService::end(const std::string &sessionId) { _storage.deleteSession(sessionId); }

// updateKeys passes the caller's own session to keep it open; the reset and recovery paths name
// none.
void SessionService::endAllOf(const std::string &userId, const std::string &exceptSessionId)
{
    _storage.deleteUserSessions(userId, exceptSessionId);
}

} // namespace accountd
