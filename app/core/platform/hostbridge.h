#pragma once
// The services the window host hands the logic at start (caption theme,
// the desktop's own light/dark preference). Absent when the logic runs
// without the host (tests): calls then do nothing.
#include "varnexhost.h"

namespace HostBridge {
void install(const VarnexHostApi *api);
const VarnexHostApi *api();
// The desktop's preference at start; false (light) when unknown.
bool systemPrefersDark();
} // namespace HostBridge
