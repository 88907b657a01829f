#pragma once
// `varnex-accountd release ...`: the operator's commands for the releases the
// update feed offers. They open the same database as the service (the
// settings --database and --config and their environment variables apply)
// and may run while the service does.
//
//   release add --version V --platform P [--channel C] --url URL --sha256 HEX
//               [--size BYTES] [--notes TEXT] [--min-os-version V] [--date ISO] [--mandatory]
//   release list [--platform P]
//   release remove --version V --platform P [--channel C]
#include "config.h"
#include "timeutil.h"

#include <ostream>
#include <string>
#include <vector>

namespace accountd {

// `args` are the words after "release". Gives the exit code: 0 done, 1 the
// database refused, 2 bad usage.
int runReleaseCommand(const std::vector<std::string> &args, const EnvironmentLookup &env, const Clock &clock,
                      std::ostream &out, std::ostream &err);

std::string releaseUsageText();

} // namespace accountd
