// POSIX shell quoting for every value placed into a remote command line.
#pragma once

#include <string>
#include <string_view>

namespace relaycore {

// 'text' with each ' written as '\'' : the shell takes it literally.
std::string shellQuote(std::string_view text);

} // namespace relaycore
