/*
 * Copies C++ strings into malloc'ed, NUL-terminated C strings and fills the C error struct from
 * them.
 */
#include "cresults.h"

#include "engineerror.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace relaycore {

char *copyText(const std::string &text)
{
    char *out = static_cast<char *>(std::malloc(text.size() + 1));
    if (!out) throw std::bad_alloc();
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

// Returns null if the struct itself cannot be allocated, whereas a failing text copy throws
// bad_alloc. Empty details become a null pointer, not an empty string.
rc_error *makeError(const std::string &code, const std::string &message, const std::string &details)
{
    auto *e = static_cast<rc_error *>(std::calloc(1, sizeof(rc_error)));
    if (!e) return nullptr;
    e->code = copyText(code);
    e->message = copyText(message);
    e->details = details.empty() ? nullptr : copyText(details);
    return e;
}

rc_error *makeError(const EngineError &error) { return makeError(error.code(), error.message(), error.details()); }

} // namespace relaycore
