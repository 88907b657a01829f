/*
 * Copies the open server's record into the engine's parameters, narrowing the port to 16 bits and
 * leaving out serverId.
 */
#include "serverconnectioncredentials.h"

ConnectionParams ServerConnectionCredentials::toConnectionParams() const
{
    ConnectionParams p;
    p.host = host;
    p.port = static_cast<quint16>(port);
    p.protocol = protocol;
    p.username = username;
    p.password = password;
    p.keyPath = privateKeyPath;
    p.keyPassphrase = keyPassphrase;
    return p;
}
