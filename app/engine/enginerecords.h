#pragma once
// The engine's result records and the connection parameters every call carries.
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// Connection parameters: protocol "sftp", "ftps" or "ftp"; password "" when
// none; a key (path and pass phrase) only with sftp.
struct ConnectionParams
{
    QString host;
    quint16 port = 0;
    QString protocol;
    QString username;
    QString password;
    std::optional<QString> keyPath;
    std::optional<QString> keyPassphrase;
};

struct ApiFileEntry
{
    QString name;
    QString path;
    bool isDirectory = false;
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified; // seconds since 1970 (UTC)
    std::optional<std::uint32_t> permissions;
    bool operator==(const ApiFileEntry &) const = default;
};

struct TransferProgress
{
    std::uint64_t transferred = 0;
    std::uint64_t total = 0;
    bool operator==(const TransferProgress &) const = default;
};

struct SshCommandResult
{
    int exitCode = 0;
    QByteArray stdoutData;
    QByteArray stderrData;
    bool operator==(const SshCommandResult &) const = default;
};

struct ExtractResult
{
    bool success = false;
    QString message;
    QString output;
    bool operator==(const ExtractResult &) const = default;
};

// One accepted identity handed to the engine's trusted-host set.
struct TrustedHostEntry
{
    QString host;
    quint16 port = 0;
    QString kind; // "ssh" or "tls"
    QString fingerprint;
    bool operator==(const TrustedHostEntry &) const = default;
};

namespace engine {
// The engine's connection test result (the application has its own, simpler
// ConnectionTestResult).
struct ConnectionTestResult
{
    bool success = false;
    QString message;
    std::optional<std::uint64_t> latencyMs;
    std::optional<QString> trustCode;
    std::optional<QString> details;
    bool operator==(const ConnectionTestResult &) const = default;
};
} // namespace engine
