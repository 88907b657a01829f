/*
 * Turns the C connection struct into a checked ConnectionParams and derives from it the texts that
 * name the server. from() settles the protocol first, because the default port and the choice
 * between key, agent and bastion settings or the FTP text checks depend on it. Null strings become
 * empty ones, and a bad host or missing user ends in an exception, so no half-filled object is
 * returned. endpoint() and where() serve messages, while poolKey() tells sessions apart.
 */
#include "connectionparams.h"

#include "engineerror.h"
#include "fingerprint.h"
#include "pathcheck.h"
#include "relaycore.h"

#include <strings.h>

namespace relaycore {

std::optional<Protocol> parseProtocol(const char *text)
{
    if (!text) return std::nullopt;
    if (strcasecmp(text, "sftp") == 0) return Protocol::Sftp;
    if (strcasecmp(text, "ftps") == 0) return Protocol::Ftps;
    if (strcasecmp(text, "ftp") == 0) return Protocol::Ftp;
    return std::nullopt;
}

const char *protocolName(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Sftp: return "sftp";
    case Protocol::Ftps: return "ftps";
    case Protocol::Ftp: return "ftp";
    }
    return "sftp";
}

uint16_t defaultPort(Protocol protocol) { return protocol == Protocol::Sftp ? 22 : 21; }

namespace {
// The protocol keeps its default, Sftp, so isSsh() holds for a bastion too. Its own jump stays
// empty, which limits a route to one bastion.
ConnectionParams bastionFrom(const rc_jump_host &jump)
{
    ConnectionParams b;
    b.isBastion = true;
    b.host = jump.host ? jump.host : "";
    checkHost(b.host);
    b.port = jump.port ? jump.port : defaultPort(Protocol::Sftp);
    b.user = jump.username ? jump.username : "";
    b.password = jump.password ? jump.password : "";
    b.keyPath = jump.key_path ? jump.key_path : "";
    b.keyPassphrase = jump.key_passphrase ? jump.key_passphrase : "";
    b.useAgent = jump.use_agent != 0;
    // Checked after host, port and isBastion are set, since where() builds the message from all
    // three.
    if (b.user.empty()) throw EngineError(code::InvalidArgument, "A user name is required for " + b.where());
    return b;
}
} // namespace

ConnectionParams ConnectionParams::from(const rc_connection *conn, std::optional<Protocol> forceProtocol)
{
    if (!conn) throw EngineError(code::InvalidArgument, "No connection parameters were given");
    ConnectionParams p;
    if (forceProtocol) {
        p.protocol = *forceProtocol;
    } else {
        // A null protocol also yields nullopt, hence the null test when the message is built.
        auto protocol = parseProtocol(conn->protocol);
        if (!protocol)
            throw EngineError(code::InvalidArgument,
                              std::string("Unknown protocol \"") + (conn->protocol ? conn->protocol : "") + "\"");
        p.protocol = *protocol;
    }
    p.host = conn->host ? conn->host : "";
    checkHost(p.host);
    // Port 0 means the protocol's default: 22 for SFTP, 21 for FTP and FTPS.
    p.port = conn->port ? conn->port : defaultPort(p.protocol);
    p.user = conn->username ? conn->username : "";
    p.password = conn->password ? conn->password : "";
    if (p.isSsh()) {
        p.keyPath = conn->key_path ? conn->key_path : "";
        p.keyPassphrase = conn->key_passphrase ? conn->key_passphrase : "";
        p.useAgent = conn->use_agent != 0;
        if (conn->jump) p.jump = std::make_shared<const ConnectionParams>(bastionFrom(*conn->jump));
    } else {
        // FTP commands are lines: a line break in the login would start a new command.
        checkFtpText(p.user, "user name");
        checkFtpText(p.password, "password");
    }
    if (p.user.empty()) throw EngineError(code::InvalidArgument, "A user name is required for " + p.endpoint());
    return p;
}

std::string ConnectionParams::endpoint() const
{
    bool ipv6 = host.find(':') != std::string::npos;
    const char *scheme = isBastion ? "ssh" : protocolName(protocol);
    return std::string(scheme) + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string ConnectionParams::where() const { return isBastion ? "the bastion " + endpoint() : endpoint(); }

std::string ConnectionParams::poolKey() const
{
    std::string secret = password;
    // The NUL separators keep the field borders in the digest; without them password "ab" with key
    // path "c" would hash like "a" with "bc".
    secret += '\0';
    secret += keyPath;
    secret += '\0';
    secret += keyPassphrase;
    secret += '\0';
    secret += useAgent ? "agent" : "";
    std::string lowerHost;
    // Only ASCII letters are folded, whatever the locale, so "Example" and "example" share a key.
    for (char c : host) lowerHost += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // SFTP and SSH commands share one transport; FTP and FTPS do not.
    std::string key = std::string(protocolName(protocol)) + '\n' + lowerHost + '\n' + std::to_string(port) + '\n' +
                      user + '\n' + sha256Hex(secret);
    if (jump) key += "\nvia\n" + jump->poolKey();
    return key;
}

} // namespace relaycore
