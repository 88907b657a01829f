#pragma once
// Facts about how this copy of the application was installed.
#include <QString>

namespace PlatformInfo {
// Installed and updated by a package system (Windows Store package; on Linux
// a Flatpak or Snap sandbox). Computed once.
bool isWindowsStorePackage();
// The application updates itself unless a package system does.
inline bool hasInAppUpdater() { return !isWindowsStorePackage(); }
// The system's name as the account service and the update feed know it:
// "windows", "macos" or "linux".
inline QString platformName()
{
#if defined(_WIN32)
    return QStringLiteral("windows");
#elif defined(__APPLE__)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}
} // namespace PlatformInfo
