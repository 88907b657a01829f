#pragma once
// How a server profile travels to the account service and back. Descriptive
// fields go in the clear; host, port, user, key path, notes and the secrets
// travel inside "encrypted_data", sealed under the vault key with the
// profile's UUID as associated data.
#include "core/servers/servermodel.h"
#include "core/servers/serversecrets.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <optional>
#include <stdexcept>

class EncryptionService;

// A fetched object with a value of the wrong JSON type: the whole run fails.
class SyncFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct RemoteServer
{
    ServerModel server;
    ServerSecrets secrets; // from the decrypted data; stored only if the merge takes this copy
};

struct MergeResult
{
    QList<ServerModel> servers;
    QSet<QString> takenFromRemote; // ids whose remote copy was added or replaced the local one
};

namespace ServerConversion {

// "uuid", "username", "password", "private_key_path", "key_passphrase", "notes", "host", "port".
QJsonObject secretObject(const ServerModel &server, const ServerSecrets &secrets);

// The cloud object; without encrypted data the connection fields (never the
// secrets) are added in the clear. Times are sent in UTC with a "Z".
QJsonObject cloudObject(const ServerModel &server, const std::optional<QString> &encryptedData);

// None when the object must be skipped (no id, locked vault, undecryptable:
// the latter is written to the debug output). Throws SyncFormatError for a
// value of the wrong type.
std::optional<RemoteServer> fromCloudObject(const QJsonObject &object, const EncryptionService &vault);

// Local order first, remote-only profiles appended; a remote copy replaces a
// local one when the local host is empty and the remote one is not, or when
// it changed strictly later (updatedAt, else createdAt).
MergeResult merge(const QList<ServerModel> &local, const QList<RemoteServer> &remote);

} // namespace ServerConversion
