#pragma once
// The connection parameters of the open server: its profile plus its secrets,
// read from the credential store when it was opened. Every remote file
// operation hands these to the engine.
#include "engine/enginerecords.h"

#include <QString>
#include <optional>

struct ServerConnectionCredentials
{
    QString serverId;
    QString host;
    int port = 0;
    QString protocol; // "sftp", "ftps" or "ftp"
    QString username;
    QString password; // "" when none is stored
    // The trimmed key path, only for key authentication with a non-empty path.
    std::optional<QString> privateKeyPath;
    // Only when privateKeyPath is set.
    std::optional<QString> keyPassphrase;

    bool operator==(const ServerConnectionCredentials &) const = default;

    // The engine's form of the same parameters.
    ConnectionParams toConnectionParams() const;
};
