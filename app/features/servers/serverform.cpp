/*
 * Holds the rules that turn editor input into a stored profile and back. The checks return a
 * catalogue key or none and leave the translation to the caller. Adding and editing share the
 * helpers for the key path and the SFTP choices, so both drop what the chosen method or protocol
 * does not use. Passwords and pass phrases travel apart from the profile, through secretsOf().
 */
#include "serverform.h"

#include "core/servers/jumphost.h"

#include <QRegularExpression>

namespace serverform {

int defaultPort(FormProtocol protocol)
{
    switch (protocol) {
    case FormProtocol::automatic:
    case FormProtocol::sftp: return 22;
    case FormProtocol::ftps:
    case FormProtocol::ftp: return 21;
    }
    return 22;
}

Protocol toProfile(FormProtocol protocol)
{
    switch (protocol) {
    case FormProtocol::ftps: return Protocol::ftps;
    case FormProtocol::ftp: return Protocol::ftp;
    // A profile has no automatic protocol: it is stored as SFTP, and formOf() later shows it as
    // SFTP.
    case FormProtocol::automatic:
    case FormProtocol::sftp: break;
    }
    return Protocol::sftp;
}

FormProtocol fromProfile(Protocol protocol)
{
    switch (protocol) {
    case Protocol::ftps: return FormProtocol::ftps;
    case Protocol::ftp: return FormProtocol::ftp;
    case Protocol::sftp: break;
    }
    return FormProtocol::sftp;
}

AuthMethod toProfile(FormAuth method)
{
    return method == FormAuth::sshKey ? AuthMethod::privateKey : AuthMethod::password;
}

FormAuth fromProfile(AuthMethod method)
{
    // Compares with password, not with the key method, so any other stored method opens as SSH
    // key.
    return method == AuthMethod::password ? FormAuth::password : FormAuth::sshKey;
}

// Does not check the range: "70000" gives 70000 and "abc" gives 22. Rejecting such input is up to
// portError().
int parsePort(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 22;
}

std::optional<const char *> nameError(const QString &text)
{
    if (text.trimmed().isEmpty()) return "validation_nameRequired";
    return std::nullopt;
}

std::optional<const char *> hostError(const QString &text)
{
    if (text.trimmed().isEmpty()) return "validation_hostRequired";
    return std::nullopt;
}

std::optional<const char *> portError(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return "validation_portRequired";
    // Allowing digits only shuts out signs such as "+22", which toInt() would accept, and five of
    // them cannot overflow an int. The range test then rejects 0 and 70000.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(t).hasMatch()) return "validation_portInvalid";
    const int port = t.toInt();
    if (port < 1 || port > 65535) return "validation_portInvalid";
    return std::nullopt;
}

std::optional<const char *> usernameError(const QString &text)
{
    if (text.trimmed().isEmpty()) return "validation_usernameRequired";
    return std::nullopt;
}

std::optional<const char *> proxyJumpError(const QString &text)
{
    // The field is optional: blank text means no bastion and passes without being parsed.
    if (text.trimmed().isEmpty() || JumpHost::parse(text)) return std::nullopt;
    return "validation_proxyJumpInvalid";
}

// Gives none unless the key method is chosen with a path that is not blank. Changing a profile to
// the password method therefore also removes its stored key path.
std::optional<QString> profileKeyPath(const ServerFormData &form)
{
    const QString path = form.keyPath.trimmed();
    if (form.authMethod != FormAuth::sshKey || path.isEmpty()) return std::nullopt;
    return path;
}

ServerSecrets secretsOf(const ServerFormData &form)
{
    ServerSecrets secrets;
    // Sets neither secret for an empty field, which is different from setting one to an empty
    // string.
    if (form.password.isEmpty()) return secrets;
    if (form.authMethod == FormAuth::sshKey)
        secrets.keyPassphrase = form.password;
    else
        secrets.password = form.password;
    return secrets;
}

QString keyLabel(const QString &keyPath)
{
    const QString path = keyPath.trimmed();
    if (path.isEmpty()) return {};
    // Splits at both kinds of slash, so "C:\keys\id_rsa" and "/keys/id_rsa" both give "id_rsa".
    const QString last = path.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    // A key copied under a unique-id prefix shows its own name.
    static const QRegularExpression prefixed(QStringLiteral("^[0-9a-fA-F-]{36}-(.+)$"));
    // The prefix is 36 hex digits or hyphens plus one more hyphen, and something must follow it. A
    // plain name such as "id_rsa" does not match and stays whole.
    const QRegularExpressionMatch m = prefixed.match(last);
    return m.hasMatch() ? m.captured(1) : last;
}

namespace {
// The port as the profile holds it, whatever whole-number type that is.
auto profilePort(int port) { return static_cast<decltype(ServerModel::port)>(port); }
// The agent and the bastion belong to SFTP; other protocols drop them.
void applySshChoices(ServerModel &profile, const ServerFormData &form)
{
    // Reads the protocol from the profile, not from the form, so callers must set it first. A form
    // left on automatic counts as SFTP here.
    const bool sftp = profile.protocol == Protocol::sftp;
    profile.useAgent = sftp && form.useAgent;
    const QString jump = form.proxyJump.trimmed();
    profile.proxyJump = sftp && !jump.isEmpty() ? std::optional<QString>(jump) : std::nullopt;
}
} // namespace

ServerModel newProfile(const ServerFormData &form, std::optional<QString> name)
{
    // A name passed in wins over the one in the form, as the connection test does with "test".
    ServerModel profile = ServerModel::create(name.value_or(form.name), form.host, profilePort(form.port),
                                              form.username, toProfile(form.protocol), toProfile(form.authMethod));
    profile.privateKeyPath = profileKeyPath(form);
    applySshChoices(profile, form);
    return profile;
}

// Works on its own copy and overwrites only what the form covers, so the remaining fields of the
// stored profile are carried over.
ServerModel editedProfile(ServerModel stored, const ServerFormData &form)
{
    stored.name = form.name;
    stored.host = form.host;
    stored.port = profilePort(form.port);
    stored.protocol = toProfile(form.protocol);
    stored.username = form.username;
    stored.authMethod = toProfile(form.authMethod);
    stored.privateKeyPath = profileKeyPath(form);
    // Has to come after the protocol was assigned above, or the old protocol would decide whether
    // agent and bastion are kept.
    applySshChoices(stored, form);
    stored.updatedAt = IsoDateTime::now();
    return stored;
}

// Leaves the password at its default, so the field starts without the stored secret. A missing key
// path or bastion becomes an empty string, which profileKeyPath() and applySshChoices() turn back
// into none on saving.
ServerFormData formOf(const ServerModel &profile)
{
    ServerFormData form;
    form.name = profile.name;
    form.host = profile.host;
    form.port = int(profile.port);
    form.protocol = fromProfile(profile.protocol);
    form.username = profile.username;
    form.authMethod = fromProfile(profile.authMethod);
    form.keyPath = profile.privateKeyPath.value_or(QString());
    form.useAgent = profile.useAgent;
    form.proxyJump = profile.proxyJump.value_or(QString());
    return form;
}

} // namespace serverform
