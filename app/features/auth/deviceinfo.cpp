/*
 * Describes the system, with the branch chosen at compile time, and compares machine identifiers
 * regardless of how they are written. machineIdentifier gives the trimmed text as stored, so
 * compare it through sameIdentifier, not with ==.
 */
#include "deviceinfo.h"

#include "core/platform/platforminfo.h"

#include <QFile>

#ifdef _WIN32
#include <windows.h>
#endif

namespace DeviceInfo {

QString deviceName()
{
#if defined(_WIN32)
    return QStringLiteral("Windows PC");
#elif defined(__APPLE__)
    return QStringLiteral("Mac");
#else
    return QStringLiteral("Linux PC");
#endif
}

QString platform() { return PlatformInfo::platformName(); }

std::optional<QString> machineIdentifier()
{
#if defined(_WIN32)
    wchar_t buffer[128];
    // RegGetValueW takes the size in bytes, not characters: 256 for this buffer. It also
    // guarantees the closing null that fromWCharArray relies on.
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\SQMClient", L"MachineId", RRF_RT_REG_SZ, nullptr,
                     buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return QString::fromWCharArray(buffer).trimmed();
#elif defined(__APPLE__)
    return std::nullopt;
#else
    QFile file(QStringLiteral("/etc/machine-id"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString id = QString::fromLatin1(file.readAll()).trimmed();
    if (id.isEmpty()) return std::nullopt;
    return id;
#endif
}

bool sameIdentifier(const QString &a, const QString &b)
{
    const auto normal = [](QString s) {
        s.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
        return s.trimmed().toLower();
    };
    const QString na = normal(a);
    // Identifiers that are empty, or hold only braces and dashes, match nothing, not even each
    // other.
    return !na.isEmpty() && na == normal(b);
}

} // namespace DeviceInfo
