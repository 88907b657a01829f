#pragma once
// A server's secrets, as the user typed them, as the account sync carries
// them, or as the credential store holds them. None: not given / not stored.
#include <QString>
#include <optional>

struct ServerSecrets
{
    std::optional<QString> password;
    std::optional<QString> keyPassphrase;

    bool operator==(const ServerSecrets &) const = default;
};
