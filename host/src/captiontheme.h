#pragma once
#include <cstdint>

namespace host {
// Dark or light window caption: DWM attribute on Windows, _GTK_THEME_VARIANT on X11.
void setDarkCaption(void *nativeDisplay, std::uint64_t window, bool dark);
} // namespace host
