/*
 * Holds the host's function table in one process-wide pointer; a null table or a version below 1
 * counts as no host.
 */
#include "hostbridge.h"

namespace {
const VarnexHostApi *g_api = nullptr;
}

namespace HostBridge {
void install(const VarnexHostApi *api) { g_api = api && api->version >= 1 ? api : nullptr; }
const VarnexHostApi *api() { return g_api; }
bool systemPrefersDark() { return g_api && g_api->system_prefers_dark && g_api->system_prefers_dark() != 0; }
} // namespace HostBridge
