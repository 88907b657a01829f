/*
 * Detects a package system once per process, by a Windows API query or, elsewhere, by sandbox
 * traces in the file system and environment.
 */
#include "platforminfo.h"

#include <QFileInfo>
#include <QtGlobal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace PlatformInfo {
namespace {
bool detect()
{
#ifdef _WIN32
    using Fn = LONG(WINAPI *)(UINT32 *, PWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // Looked up at run time because older Windows lacks the function; without it the process can't
    // be packaged.
    auto fn = kernel ? reinterpret_cast<Fn>(GetProcAddress(kernel, "GetCurrentPackageFullName")) : nullptr;
    if (!fn) return false;
    UINT32 length = 0;
    // A zero length asks only for the size, so a packaged process also gets an error code here,
    // just not 15700.
    const LONG rc = fn(&length, nullptr);
    constexpr LONG APPMODEL_ERROR_NO_PACKAGE_CODE = 15700;
    return rc != APPMODEL_ERROR_NO_PACKAGE_CODE;
#else
    return QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("FLATPAK_ID") ||
           qEnvironmentVariableIsSet("SNAP");
#endif
}
} // namespace

bool isWindowsStorePackage()
{
    static const bool packaged = detect();
    return packaged;
}
} // namespace PlatformInfo
