/*
 * Makes any text one single-quoted shell word: it's becomes 'it'\''s', and empty text becomes ''.
 */
#include "shellquote.h"

namespace relaycore {

std::string shellQuote(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

} // namespace relaycore
