// A tiny JSON object writer for trust-failure details (flat objects of texts
// and integers only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace relaycore {

class JsonObject
{
public:
    JsonObject &add(std::string_view key, std::string_view value);
    JsonObject &add(std::string_view key, int64_t value);
    // key: true (a named function: a text literal would convert to bool).
    JsonObject &addTrue(std::string_view key);
    // Adds the member only when value is non-empty.
    JsonObject &addIfSet(std::string_view key, std::string_view value);
    std::string text() const { return m_body + "}"; }

private:
    void key(std::string_view key);
    std::string m_body = "{";
};

std::string jsonQuote(std::string_view text);

} // namespace relaycore
