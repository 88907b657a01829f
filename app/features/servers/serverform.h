#pragma once
// The server editor's form as values: its own protocol and authentication
// choices (the form offers "auto", a profile never holds it), the data it
// hands to its callbacks, the field checks and the mappings to and from a
// profile. No Qt objects: the add and edit screens and their tests share it.
#include "core/servers/servermodel.h"
#include "core/servers/serversecrets.h"

#include <QString>
#include <optional>

enum class FormProtocol { automatic, sftp, ftps, ftp };
enum class FormAuth { password, sshKey };

struct ServerFormData
{
    QString name;  // trimmed
    QString host;  // trimmed
    int port = 22; // the port field as a whole number, 22 when it does not parse
    FormProtocol protocol = FormProtocol::sftp;
    QString username; // trimmed
    FormAuth authMethod = FormAuth::password;
    QString password; // as typed; the key pass phrase with sshKey
    QString keyPath;  // trimmed
    bool useAgent = false; // SFTP: the ssh-agent's keys first
    QString proxyJump;     // SFTP: one bastion, "[user@]host[:port]"; "" none (trimmed)

    bool operator==(const ServerFormData &) const = default;
};

namespace serverform {

// auto and sftp 22; ftps 21 (explicit TLS, what the engine speaks); ftp 21.
int defaultPort(FormProtocol protocol);

Protocol toProfile(FormProtocol protocol);
FormProtocol fromProfile(Protocol protocol);
AuthMethod toProfile(FormAuth method);
// Keyboard-interactive shows as SSH key, as the form offers no third choice.
FormAuth fromProfile(AuthMethod method);

// The port field as the form hands it on: 22 when it is not a whole number.
int parsePort(const QString &text);

// Catalogue keys of the field errors; none when the value is acceptable.
std::optional<const char *> nameError(const QString &text);
std::optional<const char *> hostError(const QString &text);
// Digits only, a whole number from 1 to 65535.
std::optional<const char *> portError(const QString &text);
std::optional<const char *> usernameError(const QString &text);
// Empty, or one hop as OpenSSH's ProxyJump writes it.
std::optional<const char *> proxyJumpError(const QString &text);

// The profile's key path: only with the SSH key method and a non-blank path.
std::optional<QString> profileKeyPath(const ServerFormData &form);

// The password field is the key pass phrase with the SSH key method, the
// password otherwise; an empty field hands over nothing.
ServerSecrets secretsOf(const ServerFormData &form);

// What the key path field shows as the key's name: the last path component,
// without a 36-character unique-id prefix and its hyphen.
QString keyLabel(const QString &keyPath);

// A new profile from the form (created now); `name` replaces the form's name
// when given (the throw-away profile of a connection test).
ServerModel newProfile(const ServerFormData &form, std::optional<QString> name = std::nullopt);
// The stored profile with the form's values; every other field kept.
ServerModel editedProfile(ServerModel stored, const ServerFormData &form);
// The form that edits a stored profile (the password stays empty).
ServerFormData formOf(const ServerModel &profile);

} // namespace serverform
