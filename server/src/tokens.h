#pragma once
// Random secrets and their one-way fingerprints. Tokens handed to clients are
// random and only their SHA-256 is stored, so a copy of the database cannot
// be replayed as a session.
#include <cstddef>
#include <string>
#include <string_view>

namespace accountd {

// `bytes` random bytes from OpenSSL's generator as URL-safe Base64 without
// padding (32 bytes give 43 characters).
std::string randomToken(std::size_t bytes = 32);

// Random UUID, version 4, lower case.
std::string randomUuid();

// Raw 32-byte SHA-256 digest.
std::string sha256(std::string_view data);

// Compares in time that depends only on the lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);

std::string base64UrlEncode(std::string_view data);

} // namespace accountd
