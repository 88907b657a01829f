// Building the C result structs the interface hands out (malloc'ed, freed by
// the rc_*_free functions).
#pragma once

#include "relaycore.h"

#include <string>

namespace relaycore {

class EngineError;

char *copyText(const std::string &text);
rc_error *makeError(const std::string &code, const std::string &message, const std::string &details = {});
rc_error *makeError(const EngineError &error);

} // namespace relaycore
