// The connection parameters every call carries, copied out of the C struct.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct rc_connection;

namespace relaycore {

enum class Protocol { Sftp, Ftps, Ftp };

std::optional<Protocol> parseProtocol(const char *text);
const char *protocolName(Protocol protocol);
uint16_t defaultPort(Protocol protocol);

struct ConnectionParams
{
    Protocol protocol = Protocol::Sftp;
    std::string host;
    uint16_t port = 22;
    std::string user;
    std::string password;
    std::string keyPath;       // empty: no key
    std::string keyPassphrase; // empty: none
    bool useAgent = false;     // offer the running ssh-agent's keys first
    // The bastion to go through (SSH only): its own address and credentials.
    std::shared_ptr<const ConnectionParams> jump;
    bool isBastion = false; // these parameters describe a bastion

    // Validates and copies; throws INVALID_ARGUMENT. forceProtocol: used by
    // the SSH-only calls, which ignore conn->protocol.
    static ConnectionParams from(const rc_connection *conn, std::optional<Protocol> forceProtocol = {});

    bool usesKey() const { return !keyPath.empty(); }
    bool isSsh() const { return protocol == Protocol::Sftp; }
    // "sftp://host:port" ("ssh://" for a bastion), for messages (never
    // holds credentials).
    std::string endpoint() const;
    // endpoint(), or "the bastion ssh://host:port".
    std::string where() const;
    // Pool key: transport, host, port, user and a digest of the credentials,
    // so the pool never keeps a password as a key; with a bastion, the
    // bastion's key too, so direct and bastion sessions never mix.
    std::string poolKey() const;
};

} // namespace relaycore
