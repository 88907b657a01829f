#pragma once
// "Forgot password": a mailed single-use link to the reset page, where the
// user picks a new password. The vault key was wrapped under the old one and
// cannot be recovered here, so the account is marked as needing a new vault:
// its next sign-in is answered 409 "E2EE_RESET_REQUIRED", and the client then
// sends reset-login with the new password (checked against the slow hash kept
// from the reset page, which is dropped right after) and its new vault keys.
#include "accounts/sessionservice.h"
#include "mail/mailer.h"
#include "ratelimiter.h"
#include "slowhash.h"
#include "storage/storage.h"

#include <string>

namespace accountd {

struct PasswordResetSettings
{
    std::string publicBaseUrl; // links are publicBaseUrl + "/reset-password?token=..."
    Micros tokenLifetime = 3600 * kMicrosPerSecond;
    RateLimitPolicy mailsPerAccount{3, 3600 * kMicrosPerSecond};
    RateLimitPolicy requestsPerAddress{20, 15 * 60 * kMicrosPerSecond};
    std::size_t minimumPasswordLength = 8;
};

class PasswordResetService
{
public:
    PasswordResetService(Storage &storage, const SlowHash &slowHash, SessionService &sessions, Mailer &mailer,
                         const Clock &clock, PasswordResetSettings settings);

    // Answers the same whether or not the address has an account; only a
    // flood from one address is refused (429).
    void requestReset(const std::string &email, const std::string &address);

    bool tokenValid(const std::string &token);

    enum class Outcome { done, invalidToken, passwordTooShort, passwordTooLong };
    Outcome completeReset(const std::string &token, const std::string &newPassword);

    std::size_t minimumPasswordLength() const { return _settings.minimumPasswordLength; }

private:
    Storage &_storage;
    const SlowHash &_slowHash;
    SessionService &_sessions;
    Mailer &_mailer;
    const Clock &_clock;
    PasswordResetSettings _settings;
    RateLimiter _mails;
    RateLimiter _requests;
};

} // namespace accountd
