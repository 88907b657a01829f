#pragma once
// Facts about how this copy of the application was installed.
namespace PlatformInfo {
// Installed and updated by a package system (Windows Store package; on Linux
// a Flatpak or Snap sandbox). Computed once.
bool isWindowsStorePackage();
// The application updates itself unless a package system does.
inline bool hasInAppUpdater() { return !isWindowsStorePackage(); }
} // namespace PlatformInfo
