#pragma once
// A server identity the engine refused to use before the user accepted it:
// an unknown or changed SSH host key, an untrusted or changed certificate.
// Built from the engine's trust code and JSON details.
#include "trustkind.h"

#include <QString>
#include <exception>
#include <optional>

enum class TrustChallengeKind { unknownHostKey, changedHostKey, untrustedCertificate, changedCertificate };

struct TrustChallenge
{
    TrustChallengeKind kind = TrustChallengeKind::unknownHostKey;
    QString host;
    quint16 port = 0;
    QString fingerprint;             // presented now
    std::optional<QString> expected; // accepted before (changes only)
    std::optional<QString> keyType;
    std::optional<QString> subject;
    std::optional<QString> issuer;
    std::optional<QString> reason;
    // The bastion host the connection goes through, not the server itself.
    bool bastion = false;

    bool operator==(const TrustChallenge &) const = default;

    TrustKind trustKind() const;
    // The key type of a host key, the subject of a certificate.
    std::optional<QString> label() const;
    bool isChange() const;

    // None unless the code is one of HOST_KEY_UNKNOWN, HOST_KEY_MISMATCH,
    // CERT_UNTRUSTED, CERT_MISMATCH and the details are one JSON object with
    // a text "host", an integer "port" (0..65535) and a text "fingerprint".
    // Optional members of another type than text are ignored.
    static std::optional<TrustChallenge> fromParts(const std::optional<QString> &code,
                                                   const std::optional<QString> &details);
    // A TrustChallengeException gives its challenge, an engine ApiError
    // fromParts(code, details), anything else none.
    static std::optional<TrustChallenge> tryParse(const std::exception &error);
    static std::optional<TrustChallenge> tryParse(std::exception_ptr error);
};

std::optional<TrustChallengeKind> trustChallengeKindFromCode(const QString &code);
