#pragma once
// The enumerations of a server profile and of its connection state. Their
// names are what the stored JSON holds; the protocol's name is also the
// protocol text handed to the engine.
#include <QString>
#include <optional>

enum class Protocol { sftp, ftps, ftp };
enum class AuthMethod { password, privateKey, keyboardInteractive };
enum class ConnectionState { disconnected, connecting, connected, error };

QString protocolName(Protocol protocol);
// None for a text that names no protocol.
std::optional<Protocol> protocolFromName(const QString &name);

QString authMethodName(AuthMethod method);
std::optional<AuthMethod> authMethodFromName(const QString &name);

QString connectionStateName(ConnectionState state);
