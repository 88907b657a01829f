#pragma once

namespace host {
// The desktop's own light/dark preference; false (light) when it cannot be read.
bool systemPrefersDark();
} // namespace host
