/*
 * Turns a failed action's error into a challenge to show the user, or into nothing. The tryParse
 * overloads look at the exception's dynamic type: a TrustChallengeException hands over its ready
 * challenge, an ApiError goes through fromParts, which matches the code before it parses the JSON
 * details. An error that does not qualify gives nullopt, on which runWithTrustPrompt rethrows the
 * original error.
 */
#include "trustchallenge.h"

#include "engine/apierror.h"
#include "trustchallengeexception.h"

#include <QJsonDocument>
#include <QJsonObject>

// Matches exactly, letter case included. The nullopt for other codes is what keeps ordinary engine
// errors from becoming prompts.
std::optional<TrustChallengeKind> trustChallengeKindFromCode(const QString &code)
{
    if (code == QLatin1String("HOST_KEY_UNKNOWN")) return TrustChallengeKind::unknownHostKey;
    if (code == QLatin1String("HOST_KEY_MISMATCH")) return TrustChallengeKind::changedHostKey;
    if (code == QLatin1String("CERT_UNTRUSTED")) return TrustChallengeKind::untrustedCertificate;
    if (code == QLatin1String("CERT_MISMATCH")) return TrustChallengeKind::changedCertificate;
    return std::nullopt;
}

TrustKind TrustChallenge::trustKind() const
{
    return kind == TrustChallengeKind::unknownHostKey || kind == TrustChallengeKind::changedHostKey
               ? TrustKind::hostKey
               : TrustKind::certificate;
}

// Can be empty for a valid challenge, since fromParts accepts details without keyType or subject.
std::optional<QString> TrustChallenge::label() const { return trustKind() == TrustKind::hostKey ? keyType : subject; }

bool TrustChallenge::isChange() const
{
    return kind == TrustChallengeKind::changedHostKey || kind == TrustChallengeKind::changedCertificate;
}

namespace {
std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    // A missing key gives an undefined value, which is no string, so it ends as nullopt just like
    // null or a number.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}
} // namespace

std::optional<TrustChallenge> TrustChallenge::fromParts(const std::optional<QString> &code,
                                                        const std::optional<QString> &details)
{
    if (!code) return std::nullopt;
    const std::optional<TrustChallengeKind> kind = trustChallengeKindFromCode(*code);
    if (!kind || !details || details->isEmpty()) return std::nullopt;

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(details->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();

    const QJsonValue host = o.value(QLatin1String("host"));
    const QJsonValue port = o.value(QLatin1String("port"));
    const QJsonValue fingerprint = o.value(QLatin1String("fingerprint"));
    // JSON numbers count as doubles here, so a port of 22 passes and the text "22" is refused.
    if (!host.isString() || !fingerprint.isString() || !port.isDouble()) return std::nullopt;
    const double portNumber = port.toDouble();
    if (portNumber != static_cast<double>(static_cast<qint64>(portNumber)) || portNumber < 0 || portNumber > 65535)
        return std::nullopt;

    TrustChallenge c;
    c.kind = *kind;
    c.host = host.toString();
    c.port = static_cast<quint16>(portNumber); // range checked above
    c.fingerprint = fingerprint.toString();
    c.expected = optionalText(o, "expected");
    c.keyType = optionalText(o, "keyType");
    c.subject = optionalText(o, "subject");
    c.issuer = optionalText(o, "issuer");
    c.reason = optionalText(o, "reason");
    // Only a JSON true sets it; a missing member or the text "true" leaves it false.
    c.bastion = o.value(QLatin1String("bastion")).toBool(false);
    return c;
}

std::optional<TrustChallenge> TrustChallenge::tryParse(const std::exception &error)
{
    if (const auto *trust = dynamic_cast<const TrustChallengeException *>(&error)) return trust->challenge();
    if (const auto *api = dynamic_cast<const ApiError *>(&error)) return fromParts(api->code(), api->details());
    return std::nullopt;
}

std::optional<TrustChallenge> TrustChallenge::tryParse(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it must be caught first.
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Caught by reference, so the object keeps its full type for the dynamic_casts in the
        // other overload.
        return tryParse(e);
    } catch (...) {
        return std::nullopt;
    }
}
