#pragma once
// A bastion host as OpenSSH's ProxyJump writes one hop: "[user@]host[:port]",
// an IPv6 address in brackets ("[::1]:2222"), or "ssh://[user@]host[:port]".
#include <QString>
#include <optional>

struct JumpHost
{
    QString user; // "" when the hop names none
    QString host;
    quint16 port = 22;

    bool operator==(const JumpHost &) const = default;

    // None for anything else: empty, several hops ("a,b"), "none", spaces,
    // slashes or a port outside 1..65535.
    static std::optional<JumpHost> parse(const QString &text);
};
