/*
 * Builds flat JSON objects by appending to one string. m_body starts with the opening brace,
 * members go in through key(), and text() closes a copy, so an object can still grow after it was
 * read.
 */
#include "json.h"

#include <cstdio>

namespace relaycore {

std::string jsonQuote(std::string_view text)
{
    std::string out = "\"";
    // Unsigned, so UTF-8 bytes from 0x80 up are not negative and do not pass for control
    // characters below.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

void JsonObject::key(std::string_view k)
{
    // A length of 1 means only the opening brace is there, so the first member gets no comma.
    if (m_body.size() > 1) m_body += ',';
    m_body += jsonQuote(k);
    m_body += ':';
}

JsonObject &JsonObject::add(std::string_view k, std::string_view value)
{
    key(k);
    m_body += jsonQuote(value);
    return *this;
}

JsonObject &JsonObject::add(std::string_view k, int64_t value)
{
    key(k);
    m_body += std::to_string(value);
    return *this;
}

JsonObject &JsonObject::addTrue(std::string_view k)
{
    key(k);
    m_body += "true";
    return *this;
}

JsonObject &JsonObject::addIfSet(std::string_view k, std::string_view value)
{
    if (!value.empty()) add(k, value);
    return *this;
}

} // namespace relaycore
