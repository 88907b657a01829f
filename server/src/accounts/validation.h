#pragma once
// Shape checks for values that arrive from clients. Failures throw
// ServiceError 400 naming the field.
#include <string>

namespace accountd {

// Trimmed and lower-cased; must look like one address (one "@", no spaces or
// control characters, at most 254 characters).
std::string normalizeEmail(const std::string &raw);

// A non-empty single-line text of at most maxLength bytes.
void requireToken(const std::string &value, const char *field, std::size_t maxLength);

} // namespace accountd
