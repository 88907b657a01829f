#pragma once
// What the account service is told about this installation's system, and the
// hardware identifier the device identifier must never equal.
#include <QString>
#include <optional>

namespace DeviceInfo {

// "Windows PC" / "windows" on Windows, "Linux PC" / "linux" on Linux, "Mac" / "macos" on macOS.
QString deviceName();
QString platform();

// The machine's hardware identifier: the registry value MachineId under
// HKLM\SOFTWARE\Microsoft\SQMClient on Windows, /etc/machine-id on Linux.
// None when it cannot be read.
std::optional<QString> machineIdentifier();

// Whether two identifiers name the same value, ignoring case, braces and dashes
// ("{ABC-...}" and "abc..." are the same GUID).
bool sameIdentifier(const QString &a, const QString &b);

} // namespace DeviceInfo
