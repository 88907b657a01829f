#pragma once
// The engine's result records and the connection parameters every call carries.
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The one bastion an SSH connection goes through (OpenSSH's ProxyJump). Its
// identity is checked on its own before anything is sent to it.
struct JumpParams
{
    QString host;
    quint16 port = 22;
    QString username;
    QString password; // "" when none
    std::optional<QString> keyPath;
    std::optional<QString> keyPassphrase;
    bool useAgent = false;
};

// Connection parameters: protocol "sftp", "ftps" or "ftp"; password "" when
// none; a key (path and pass phrase), the ssh-agent's keys and a bastion only
// with sftp.
struct ConnectionParams
{
    QString host;
    quint16 port = 0;
    QString protocol;
    QString username;
    QString password;
    std::optional<QString> keyPath;
    std::optional<QString> keyPassphrase;
    bool useAgent = false;
    std::optional<JumpParams> jump;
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

// One file of a many-files call.
struct FileTransferItem
{
    QString localPath;
    QString remotePath;
    bool operator==(const FileTransferItem &) const = default;
};

// How one file of a many-files call ended: index into the items handed in;
// errorCode / errorMessage set when it did not arrive whole.
struct FileTransferOutcome
{
    qsizetype index = 0;
    std::uint64_t bytes = 0;
    std::optional<QString> errorCode;
    QString errorMessage;
    bool ok() const { return !errorCode.has_value(); }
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
