/*
 * Maps enumerators to fixed texts through switches, and for protocols and authentication methods
 * also back again by trying each enumerator's text in turn, so each spelling is written in one
 * place.
 */
#include "serverenums.h"

QString protocolName(Protocol protocol)
{
    switch (protocol) {
    case Protocol::sftp: return QStringLiteral("sftp");
    case Protocol::ftps: return QStringLiteral("ftps");
    case Protocol::ftp: return QStringLiteral("ftp");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; the result is a
    // null string.
    return {};
}

std::optional<Protocol> protocolFromName(const QString &name)
{
    // A new enumerator has to be added to this list as well, or its text will not be recognised.
    // The match is case-sensitive, so SFTP gives none.
    for (Protocol p : {Protocol::sftp, Protocol::ftps, Protocol::ftp})
        if (protocolName(p) == name) return p;
    return std::nullopt;
}

QString authMethodName(AuthMethod method)
{
    switch (method) {
    case AuthMethod::password: return QStringLiteral("password");
    case AuthMethod::privateKey: return QStringLiteral("privateKey");
    case AuthMethod::keyboardInteractive: return QStringLiteral("keyboardInteractive");
    }
    return {};
}

std::optional<AuthMethod> authMethodFromName(const QString &name)
{
    for (AuthMethod m : {AuthMethod::password, AuthMethod::privateKey, AuthMethod::keyboardInteractive})
        if (authMethodName(m) == name) return m;
    return std::nullopt;
}

QString connectionStateName(ConnectionState state)
{
    switch (state) {
    case ConnectionState::disconnected: return QStringLiteral("disconnected");
    case ConnectionState::connecting: return QStringLiteral("connecting");
    case ConnectionState::connected: return QStringLiteral("connected");
    case ConnectionState::error: return QStringLiteral("error");
    }
    return {};
}
