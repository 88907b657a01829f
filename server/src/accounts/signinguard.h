#pragma once
// Server-side brake on guessing: failed sign-in attempts are counted per
// account and per client address; either count over its limit refuses further
// attempts with 429 until the window lets them go. Checked before any slow
// hashing, so a blocked client costs almost nothing.
#include "ratelimiter.h"

#include <string>

namespace accountd {

class SignInGuard {
public:
    SignInGuard(RateLimitPolicy perAccount, RateLimitPolicy perAddress, const Clock &clock);

    // Throws ServiceError 429 when the account or the address is blocked.
    // An empty account checks the address only.
    void check(const std::string &account, const std::string &address);
    void failed(const std::string &account, const std::string &address);
    void succeeded(const std::string &account);

private:
    RateLimiter _accounts;
    RateLimiter _addresses;
};

} // namespace accountd
