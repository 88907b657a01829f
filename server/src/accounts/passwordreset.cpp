/*
 * Runs the two halves of a password reset by mail. A request stores the hash of a random token and
 * mails the token itself in a link; completing the reset trades that token for a new password and
 * strips the account of its vault keys. Until AuthService::resetLogin or recoverWithKey supplies
 * new ones, ordinary login is refused. Two rate limiters, one by address and one by account, hold
 * back requests and mails.
 */
#include "accounts/passwordreset.h"

#include "accounts/serviceerror.h"
#include "accounts/validation.h"
#include "log.h"
#include "tokens.h"

namespace accountd {

namespace {
constexpr std::size_t kMaxPasswordLength = 1024;
}

// The limiters read _settings, not the parameter, which has been moved from by then. This relies
// on _settings being declared before them in the class.
PasswordResetService::PasswordResetService(Storage &storage, const SlowHash &slowHash, SessionService &sessions,
                                           Mailer &mailer, const Clock &clock, PasswordResetSettings settings)
    : _storage(storage), _slowHash(slowHash), _sessions(sessions), _mailer(mailer), _clock(clock),
      _settings(std::move(settings)), _mails(_settings.mailsPerAccount, clock),
      _requests(_settings.requestsPerAddress, clock)
{}

void PasswordResetService::requestReset(const std::string &rawEmail, const std::string &address)
{
    if (const auto wait = _requests.blockedFor(address)) {
        // Rounded up, so the client is not told to come back too early: a wait of 1.5 seconds is
        // reported as 2.
        const int seconds = static_cast<int>((*wait + kMicrosPerSecond - 1) / kMicrosPerSecond);
        throw ServiceError(429, "Too many requests. Please try again in " + std::to_string(seconds) + " seconds.",
                           seconds);
    }
    // Counts every request that gets this far, not just failures, and does so before the email is
    // looked at, so malformed and unknown addresses use up the allowance too.
    _requests.recordFailure(address);
    std::string email;
    try {
        email = normalizeEmail(rawEmail);
    } catch (const ServiceError &) {
        return; // same answer as for an unknown address
    }
    const auto user = _storage.findUserByEmail(email);
    // Returns silently in both cases; an error here would tell the caller that the account exists.
    if (!user || _mails.blockedFor(user->id)) return;
    _mails.recordFailure(user->id);

    const std::string token = randomToken();
    // Only the hash is stored. The token itself exists in the mailed link alone, so it cannot be
    // read back from storage.
    _storage.insertResetToken(sha256(token), user->id, _clock.now() + _settings.tokenLifetime);
    const std::string link = _settings.publicBaseUrl + "/reset-password?token=" + token;
    const long long minutes = _settings.tokenLifetime / (60 * kMicrosPerSecond);
    MailMessage message;
    message.to = user->email;
    message.subject = "Reset your Varnex password";
    message.body = "Someone (hopefully you) asked to reset the password of the Varnex account " + user->email +
                   ".\n\nTo choose a new password, open this link within " + std::to_string(minutes) + " minutes:\n\n" +
                   link +
                   "\n\nYour saved server passwords are encrypted with your account password. If you have a "
                   "recovery key, use \"Recover with key\" in the app instead: it keeps them readable. After a "
                   "reset you will need to enter them again.\n\nIf you did not ask for this, ignore this message; "
                   "your password stays unchanged.\n";
    _mailer.send(message);
    logInfo("password reset requested for " + maskEmail(user->email));
}

// Only looks the token up and does not use it up, so the reset page can check it before the user
// submits. The length limit avoids hashing oversized input.
bool PasswordResetService::tokenValid(const std::string &token)
{
    return !token.empty() && token.size() <= 128 &&
           _storage.findResetTokenUser(sha256(token), _clock.now()).has_value();
}

// A password of the wrong length leaves the token valid, so the user can try again with the same
// link. Lengths are in bytes.
PasswordResetService::Outcome PasswordResetService::completeReset(const std::string &token,
                                                                  const std::string &newPassword)
{
    if (!tokenValid(token)) return Outcome::invalidToken;
    if (newPassword.size() < _settings.minimumPasswordLength) return Outcome::passwordTooShort;
    if (newPassword.size() > kMaxPasswordLength) return Outcome::passwordTooLong;
    const std::string passwordHash = _slowHash.hash(newPassword);
    bool done = false;
    std::string email;
    _storage.transaction([&] {
        // Looked up again because the token may have expired or been used during the slow hashing.
        // Each early return leaves done false, which is reported as invalidToken.
        const auto userId = _storage.findResetTokenUser(sha256(token), _clock.now());
        if (!userId) return;
        auto user = _storage.findUserById(*userId);
        if (!user) return;
        user->resetPasswordHash = passwordHash;
        user->needsVaultReset = true;
        // Without these, login answers 409 and sends the client to resetLogin. The recovery key
        // fields are left alone, so recovery remains possible until then.
        user->authHashHash.reset();
        user->encryptedSymmetricKey.reset();
        user->keySalt.reset();
        user->updatedAt = _clock.now();
        _storage.updateUser(*user);
        // Removes all of the user's tokens, which makes this link single-use and cancels any
        // others mailed earlier.
        _storage.deleteResetTokens(user->id);
        // Whoever held a session under the old password loses it.
        _sessions.endAllOf(user->id);
        email = user->email;
        done = true;
    });
    if (!done) return Outcome::invalidToken;
    logInfo("password reset completed for " + maskEmail(email));
    return Outcome::done;
}

} // namespace accountd
