/*
 * Cleans up or checks single text values from requests and throws a 400 ServiceError when one does
 * not fit. The two functions are independent and keep no state.
 */
#include "accounts/validation.h"

#include "accounts/serviceerror.h"

#include <algorithm>

namespace accountd {

std::string normalizeEmail(const std::string &raw)
{
    const auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    auto begin = std::find_if(raw.begin(), raw.end(), notSpace);
    // For blank input begin is the end of raw and end its start, so the result is empty and
    // refused below.
    auto end = std::find_if(raw.rbegin(), raw.rend(), notSpace).base();
    std::string email = begin < end ? std::string(begin, end) : std::string();
    // Folds ASCII letters only, whatever the locale; other bytes stay.
    std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    const auto at = email.find('@');
    const bool valid = !email.empty() && email.size() <= 254 && at != std::string::npos && at > 0 &&
                       at + 1 < email.size() && email.find('@', at + 1) == std::string::npos &&
                       std::none_of(email.begin(), email.end(), [](unsigned char c) { return c <= ' ' || c == 127; });
    if (!valid) throw ServiceError(400, "Invalid email address");
    return email;
}

// Spaces and bytes from 128 up, such as UTF-8 text, pass; tabs, line breaks and DEL do not.
void requireToken(const std::string &value, const char *field, std::size_t maxLength)
{
    const bool valid = !value.empty() && value.size() <= maxLength &&
                       std::none_of(value.begin(), value.end(), [](unsigned char c) { return c < ' ' || c == 127; });
    if (!valid) throw ServiceError(400, std::string("Invalid field: ") + field);
}

} // namespace accountd
