#include "accounts/signinguard.h"

#include "accounts/serviceerror.h"
#include "log.h"

#include <algorithm>

namespace accountd {

SignInGuard::SignInGuard(RateLimitPolicy perAccount, RateLimitPolicy perAddress, const Clock &clock)
    : _accounts(perAccount, clock), _addresses(perAddress, clock)
{
}

void SignInGuard::check(const std::string &account, const std::string &address)
{
    std::optional<Micros> wait;
    if (!account.empty())
        wait = _accounts.blockedFor(account);
    if (const auto byAddress = _addresses.blockedFor(address))
        wait = std::max(wait.value_or(0), *byAddress);
    if (!wait)
        return;
    const int seconds = static_cast<int>(std::max<Micros>(1, (*wait + kMicrosPerSecond - 1) / kMicrosPerSecond));
    logWarning("sign-in attempts blocked for " + (account.empty() ? std::string("address") : maskEmail(account)) +
               " from " + address);
    throw ServiceError(429, "Too many attempts. Please try again in " + std::to_string(seconds) + " seconds.", seconds);
}

void SignInGuard::failed(const std::string &account, const std::string &address)
{
    if (!account.empty())
        _accounts.recordFailure(account);
    _addresses.recordFailure(address);
}

void SignInGuard::succeeded(const std::string &account)
{
    _accounts.clear(account);
}

} // namespace accountd
