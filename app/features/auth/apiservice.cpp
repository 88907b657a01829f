/*
 * Sends the account service's requests and keeps the tokens and device identifier they need. A
 * call builds a JSON body and goes through request(), which sends it with sendOnce() and
 * transmit(), renews the tokens after a 401 and turns error answers into exceptions. Sign-ins pass
 * through signIn(), which adds device data, applies the throttle and stores the new tokens. The
 * tokens live in members and are mirrored in the secure store, so loadTokens() has to run before
 * stored ones are used. Overlapping calls share one refresh and one load of the device identifier.
 */
#include "apiservice.h"

#include "core/secrets/securestore.h"
#include "deviceinfo.h"

#include "base/utils/signalwait.h"
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

#ifndef VARNEX_AUTH_BUILD_NUMBER
#define VARNEX_AUTH_BUILD_NUMBER "1"
#endif

namespace {

const QString sessionExpired = QStringLiteral("Session expired, please sign in again");
const QString refreshFailed = QStringLiteral("Could not refresh the session, please retry later");

QString unexpectedResponse(int status) { return QStringLiteral("Unexpected server response (HTTP %1)").arg(status); }

// "2024-05-01T08:00:00.000Z": UTC, milliseconds, trailing Z. QDateTime holds
// milliseconds, so there are never microseconds to append.
QString utcIsoText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

std::optional<QDateTime> readTimestamp(const QJsonValue &value)
{
    // A missing, non-text or unparsable timestamp gives none instead of an error, so the rest of
    // the answer stays usable.
    if (!value.isString()) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

// Gives plain text for a JSON value: strings come without quotes, arrays and objects as compact
// JSON.
QString valueText(const QJsonValue &value)
{
    if (value.isString()) return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers go through qint64 because QString::number(double) keeps six significant
        // digits: 1234567 would otherwise read "1.23457e+06".
        if (d == double(qint64(d))) return QString::number(qint64(d));
        return QString::number(d);
    }
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull()) return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
}

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        // deleteLater() waits for the event loop, since a reply must not be deleted while its own
        // finished signal is still being delivered.
        if (reply) reply->deleteLater();
    }
};

} // namespace

QStringList ServersPushResult::deleted() const
{
    QStringList out;
    // An absent or non-array "deleted" converts to an empty array, so the loop simply does not
    // run.
    for (const QJsonValue &v : data.value(QLatin1String("deleted")).toArray()) out << valueText(v);
    return out;
}

QList<QJsonObject> ServersPushResult::errors() const
{
    QList<QJsonObject> out;
    // Entries that are not objects are skipped here, whereas fetchServers() refuses a whole answer
    // for one such entry.
    for (const QJsonValue &v : data.value(QLatin1String("errors")).toArray())
        if (v.isObject()) out << v.toObject();
    return out;
}

ApiService::ApiService(std::shared_ptr<SecureStore> store, AccountServiceConfig config, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_config(std::move(config)),
      m_network(new QNetworkAccessManager(this)), m_machineIdentifier(&DeviceInfo::machineIdentifier)
{
    // Tokens travel in headers: never follow a redirect to another origin with them.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiService::~ApiService() = default;

void ApiService::setMachineIdentifierSource(std::function<std::optional<QString>()> source)
{
    // An empty function is allowed; loadDeviceId() then takes the machine identifier as unknown.
    // Set the source before the first getDeviceId(), because a loaded identifier is kept and the
    // source is not asked again.
    m_machineIdentifier = std::move(source);
}

std::optional<QString> ApiService::appVersionText()
{
    // Built once, at the first call. Version "1.4.0" with the default build number gives
    // "1.4.0+1".
    static const std::optional<QString> text = []() -> std::optional<QString> {
        const QString version = QStringLiteral(VARNEX_VERSION);
        if (version.isEmpty()) return std::nullopt;
        return version + QLatin1Char('+') + QStringLiteral(VARNEX_AUTH_BUILD_NUMBER);
    }();
    return text;
}

QString ApiService::getDeviceName() { return DeviceInfo::deviceName(); }

QUrl ApiService::urlFor(const QString &path) const
{
    return QUrl(m_config.baseUrl.toString(QUrl::FullyEncoded) + path, QUrl::TolerantMode);
}

// ---- transport ------------------------------------------------------------

QCoro::Task<ApiService::Response> ApiService::transmit(Method method, QUrl url,
                                                       QList<std::pair<QByteArray, QByteArray>> headers,
                                                       std::optional<QJsonObject> body)
{
    // A refused address stops here, before a request object exists. Because it is thrown as a
    // NetworkException, runRefresh() keeps the tokens and signIn() does not count a failed
    // attempt.
    if (!m_config.isUsable()) throw NetworkException(QStringLiteral("No connection to the server: ") + m_config.error);

    QNetworkRequest request(url);
    for (const auto &[name, value] : headers) request.setRawHeader(name, value);
    if (const auto version = appVersionText()) request.setRawHeader("X-App-Version", version->toUtf8());

    // Only POST and PUT send the payload; a body given with GET or DELETE is ignored.
    const QByteArray payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply *raw = nullptr;
    switch (method) {
    case Method::get: raw = m_network->get(request); break;
    case Method::post: raw = m_network->post(request, payload); break;
    case Method::put: raw = m_network->put(request, payload); break;
    case Method::del: raw = m_network->deleteResource(request); break;
    }
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(raw);
    QPointer<QNetworkReply> guard(raw);

    // A reply that has already finished will not emit the signal again, so waiting for it would
    // last until the time-out.
    bool finished = raw->isFinished();
    if (!finished) {
        finished = (co_await SignalWait::nextEmission(raw, &QNetworkReply::finished, m_timeout)).has_value();
    }
    if (!guard) throw NetworkException(QStringLiteral("No connection to the server: the request was cancelled"));
    if (!finished) {
        // Stops the transfer, which would otherwise go on after the caller has been told it
        // failed. The message counts whole seconds, so a time-out of 1500 ms reads as 1.
        reply->abort();
        throw NetworkException(QStringLiteral("No connection to the server: no answer within %1 seconds")
                                   .arg(std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count()));
    }
    // Only an exchange without any HTTP status is a transport failure. A 404 or 500 has one,
    // although Qt reports an error for it too, and is returned as a normal Response for request()
    // to judge.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw NetworkException(QStringLiteral("No connection to the server: ") + reply->errorString());
    co_return Response{status.toInt(), reply->readAll()};
}

// Always gives an object: an object answer as it is, anything else under "data", so that 42
// becomes {"data": 42}. An empty body gives an empty object, which lets successful answers without
// content pass.
QJsonObject ApiService::decode(const Response &response)
{
    if (response.body.isEmpty()) return {};
    // Wrapped in a list so that scalars ("42", "\"text\"") parse as well.
    QJsonParseError error;
    // The element count must be checked as well, because the added brackets make some bad bodies
    // parse: "1,2" gives two elements and a body of blanks gives none.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + response.body + "]", &error);
    // An unreadable error answer keeps its own status, such as 503 for an HTML error page. An
    // unreadable answer below 400 is reported as 502, so that it cannot be mistaken for a success.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throw ApiException(unexpectedResponse(response.status), response.status >= 400 ? response.status : 502);
    const QJsonValue value = doc.array().at(0);
    if (value.isObject()) return value.toObject();
    return QJsonObject{{QStringLiteral("data"), value}};
}

QCoro::Task<ApiService::Response> ApiService::sendOnce(Method method, QString path, std::optional<QJsonObject> body,
                                                       bool auth, std::optional<QString> *sentToken)
{
    // Without an access token an `auth` request still goes out, just without the two identity
    // headers. If the service answers 401, request() can then use the refresh token.
    QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    *sentToken = std::nullopt;
    if (auth && m_accessToken) {
        const QString deviceId = co_await getDeviceId();
        // The token may have changed while the identifier loaded; send the current one.
        if (m_accessToken) {
            *sentToken = m_accessToken;
            headers.append({"Authorization", "Bearer " + m_accessToken->toUtf8()});
            headers.append({"X-Device-ID", deviceId.toUtf8()});
        }
    }
    co_return co_await transmit(method, urlFor(path), headers, body);
}

// Sends at most twice. The repeat happens only after a 401 on an `auth` request; a second 401 is
// not handled again and ends as an ApiException below.
QCoro::Task<QJsonObject> ApiService::request(Method method, QString path, std::optional<QJsonObject> body, bool auth)
{
    // Holds the token that the last send really carried, or none. Comparing it with the member
    // tells a rejected token from one that was replaced in the meantime.
    std::optional<QString> sent;
    Response response = co_await sendOnce(method, path, body, auth, &sent);

    if (response.status == 401 && auth) {
        // Example: A and B both send token T1. A gets its 401 first and renews to T2. When B's 401
        // arrives, T2 differs from T1, so B only repeats its request.
        if (m_accessToken && m_accessToken != sent) {
            // Another request renewed the token meanwhile: repeat with it, no second refresh.
            response = co_await sendOnce(method, path, body, auth, &sent);
        } else if (m_refreshToken) {
            const RefreshResult refreshed = co_await refreshTokens();
            // The two failures differ for the caller: 401 means the refresh token is unusable and
            // a new sign-in is needed, 503 means the tokens were kept and a later try may work.
            if (refreshed == RefreshResult::invalid) throw ApiException(sessionExpired, 401);
            if (refreshed == RefreshResult::transient) throw ApiException(refreshFailed, 503);
            response = co_await sendOnce(method, path, body, auth, &sent);
        }
    }

    // Decoding comes before the status check because error answers carry their text in the body.
    // With neither a refresh nor a repeat possible, the original 401 arrives here too.
    const QJsonObject object = decode(response);
    if (response.status < 400) co_return object;
    const QJsonValue error = object.value(QLatin1String("error"));
    // An empty error body decodes to an empty object and so ends as "Unknown error". An error that
    // is not a string is turned into text instead of being dropped.
    throw ApiException(error.isUndefined() || error.isNull() ? QStringLiteral("Unknown error") : valueText(error),
                       response.status);
}

// ---- tokens ---------------------------------------------------------------

QCoro::Task<void> ApiService::loadTokens()
{
    // The constructor does not read the store, so until this has run hasAccessToken() and
    // hasRefreshToken() report none.
    m_accessToken = co_await m_store->read(accessTokenKey);
    m_refreshToken = co_await m_store->read(refreshTokenKey);
}

QCoro::Task<void> ApiService::clearTokens()
{
    // Memory is cleared before the first wait, so a request that starts while the store is still
    // working no longer carries the old token.
    m_accessToken.reset();
    m_refreshToken.reset();
    co_await m_store->remove(accessTokenKey);
    co_await m_store->remove(refreshTokenKey);
}

QCoro::Task<void> ApiService::saveTokens(QString accessToken, QString refreshToken)
{
    // Members first: requests that run during the store writes already use the new pair, and one
    // that got a 401 for the old token sees the change and repeats.
    m_accessToken = accessToken;
    m_refreshToken = refreshToken;
    co_await m_store->write(accessTokenKey, accessToken);
    co_await m_store->write(refreshTokenKey, refreshToken);
}

// Joins a refresh that is under way instead of starting another, so that overlapping 401 answers
// lead to a single POST.
QCoro::Task<RefreshResult> ApiService::refreshTokens()
{
    if (!m_pendingRefresh) {
        QPointer<ApiService> self(this);
        // The slot is reset by the completion callback, also when it completes at once.
        auto started = std::make_shared<std::optional<SharedTask<RefreshResult>>>();
        // `self` covers the case that the service is destroyed before the refresh ends. The
        // comparison makes sure that a finished refresh clears only its own entry and not that of
        // a later one.
        auto task = SharedTask<RefreshResult>::start(runRefresh(), [self, started] {
            if (self && *started && self->m_pendingRefresh == **started) self->m_pendingRefresh.reset();
        });
        *started = task;
        // A task that is already done must not be stored: its callback has run, so nothing would
        // clear the slot and later calls would keep getting this old result.
        if (!task.isDone()) m_pendingRefresh = task;
        co_return co_await task.result();
    }
    // Copied because the completion callback resets the member while this coroutine may still be
    // waiting.
    const SharedTask<RefreshResult> pending = *m_pendingRefresh;
    co_return co_await pending.result();
}

// Uses transmit() directly, not request(), whose 401 handling would call back into the refresh.
// The tokens are cleared only when the service rejects the refresh token; an unclear outcome
// leaves them in place and is `transient`.
QCoro::Task<RefreshResult> ApiService::runRefresh()
{
    if (!m_refreshToken) co_return RefreshResult::invalid;

    QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    // Sent only if already loaded; the refresh does not wait for the identifier.
    if (m_deviceId) headers.append({"X-Device-ID", m_deviceId->toUtf8()});
    const QJsonObject body{{QStringLiteral("refresh_token"), *m_refreshToken}};

    Response response;
    try {
        response = co_await transmit(Method::post, urlFor(QStringLiteral("/auth/refresh")), headers, body);
    } catch (const NetworkException &) {
        co_return RefreshResult::transient;
    }

    if (response.status == 200) {
        QJsonObject data;
        try {
            data = decode(response).value(QLatin1String("data")).toObject();
        } catch (const ApiException &) {
            co_return RefreshResult::transient;
        }
        // Both tokens are needed. An empty or incomplete 200 answer gives `transient` and changes
        // nothing, so a half pair is not stored.
        const QJsonValue access = data.value(QLatin1String("access_token"));
        const QJsonValue refresh = data.value(QLatin1String("refresh_token"));
        if (!access.isString() || !refresh.isString()) co_return RefreshResult::transient;
        co_await saveTokens(access.toString(), refresh.toString());
        co_return RefreshResult::success;
    }
    // Only these two statuses count as a rejection. A 429 or 500, for example, falls through to
    // `transient` and does not sign the user out.
    if (response.status == 400 || response.status == 401) {
        co_await clearTokens();
        co_return RefreshResult::invalid;
    }
    co_return RefreshResult::transient;
}

// ---- identity ---------------------------------------------------------------

QCoro::Task<QString> ApiService::getDeviceId()
{
    if (m_deviceIdLoad && m_deviceIdLoad->failed()) m_deviceIdLoad.reset(); // a failed load is retried
    // The load is shared so that two early callers cannot each create and store a different
    // identifier. After a success the task stays and serves every later call.
    if (!m_deviceIdLoad) m_deviceIdLoad = SharedTask<QString>::start(loadDeviceId());
    const SharedTask<QString> load = *m_deviceIdLoad;
    co_return co_await load.result();
}

QCoro::Task<QString> ApiService::loadDeviceId()
{
    const std::optional<QString> stored = co_await m_store->read(deviceIdKey);
    const std::optional<QString> machine = m_machineIdentifier ? m_machineIdentifier() : std::nullopt;
    // A stored hardware identifier is replaced: the service never receives one.
    if (stored && !stored->isEmpty() && !(machine && DeviceInfo::sameIdentifier(*stored, *machine))) {
        m_deviceId = *stored;
        co_return *stored;
    }
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Written before it is published in m_deviceId: if the write throws, the member stays unset
    // and no identifier is handed out that the next start would not find.
    co_await m_store->write(deviceIdKey, fresh);
    m_deviceId = fresh;
    co_return fresh;
}

QCoro::Task<void> ApiService::saveLastUserEmail(QString email) { co_await m_store->write(lastUserEmailKey, email); }

QCoro::Task<std::optional<QString>> ApiService::getLastUserEmail()
{
    co_return co_await m_store->read(lastUserEmailKey);
}

// ---- sign-in --------------------------------------------------------------

QCoro::Task<QJsonObject> ApiService::deviceBody(QJsonObject body)
{
    const QString deviceId = co_await getDeviceId();
    body.insert(QStringLiteral("device_id"), deviceId);
    body.insert(QStringLiteral("device_name"), DeviceInfo::deviceName());
    body.insert(QStringLiteral("platform"), DeviceInfo::platform());
    co_return body;
}

// Common path of the four sign-in requests. The tokens are saved before the data is returned, so
// the caller can make `auth` requests at once.
QCoro::Task<QJsonObject> ApiService::signIn(SignInKind kind, QString path, QJsonObject body)
{
    // Recovery neither waits for the throttle nor changes it, so it still works while logins are
    // being held back.
    const bool throttled = kind != SignInKind::recovery;
    // Thrown outside the try block, so an attempt refused here is not recorded as another failure
    // and does not lengthen the wait by itself.
    if (throttled && m_throttle.isRateLimited())
        throw ApiException(
            QStringLiteral("Too many attempts. Please wait %1 seconds.").arg(m_throttle.remainingSeconds()), 429);

    QJsonObject data;
    try {
        const QJsonObject withDevice = co_await deviceBody(body);
        // `auth` is false: a 401 here means rejected credentials and must not start a refresh with
        // tokens left from an earlier session.
        const QJsonObject answer = co_await request(Method::post, path, withDevice, false);
        data = answer.value(QLatin1String("data")).toObject();
        const QJsonValue access = data.value(QLatin1String("access_token"));
        const QJsonValue refresh = data.value(QLatin1String("refresh_token"));
        // An answer without both tokens is no sign-in. It becomes a 502, which does not count
        // against the user.
        if (!access.isString() || !refresh.isString()) throw ApiException(unexpectedResponse(200), 502);
        co_await saveTokens(access.toString(), refresh.toString());
    } catch (const NetworkException &) {
        throw; // transport failures never count
    } catch (const ApiException &e) {
        const int status = e.statusCode();
        // A 400 counts for a registration but not for a login or a login reset. Statuses such as
        // 500 or the local 502 never count.
        const bool counts = status == 401 || status == 429 || (kind == SignInKind::registration && status == 400);
        if (throttled && counts) m_throttle.recordFailure();
        throw;
    }
    // Reached only after the tokens were saved; a success wipes the earlier failures.
    if (throttled) m_throttle.reset();
    co_return data;
}

QCoro::Task<QJsonObject> ApiService::loginWithE2EE(QString authHash, QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("auth_hash"), authHash}};
    co_return co_await signIn(SignInKind::login, QStringLiteral("/auth/login-e2ee"), body);
}

QCoro::Task<QJsonObject> ApiService::registerWithE2EE(QString authHash, QString email, QString encryptedVaultKey,
                                                      QString keySalt, std::optional<QString> name)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("auth_hash"), authHash},
                           {QStringLiteral("encrypted_symmetric_key"), encryptedVaultKey},
                           {QStringLiteral("key_salt"), keySalt},
                           {QStringLiteral("name"), name ? QJsonValue(*name) : QJsonValue(QJsonValue::Null)}};
    co_return co_await signIn(SignInKind::registration, QStringLiteral("/auth/register-e2ee"), body);
}

QCoro::Task<QJsonObject> ApiService::resetLogin(QString authHash, QString email, QString encryptedVaultKey,
                                                QString keySalt, QString password)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("auth_hash"), authHash},
                           {QStringLiteral("encrypted_symmetric_key"), encryptedVaultKey},
                           {QStringLiteral("key_salt"), keySalt}};
    co_return co_await signIn(SignInKind::resetLogin, QStringLiteral("/auth/reset-login"), body);
}

QCoro::Task<QJsonObject> ApiService::recoverWithKey(QString email, QString keySalt, QString newAuthHash,
                                                    QString newEncryptedVaultKey, QString recoveryKeyHash)
{
    // The JSON keys are part of the service's interface and differ between paths: the vault key is
    // "new_encrypted_sym_key" here but "encrypted_symmetric_key" in resetLogin(). Keep them as
    // they are.
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("recovery_key_hash"), recoveryKeyHash},
                           {QStringLiteral("new_auth_hash"), newAuthHash},
                           {QStringLiteral("new_encrypted_sym_key"), newEncryptedVaultKey},
                           {QStringLiteral("key_salt"), keySalt}};
    co_return co_await signIn(SignInKind::recovery, QStringLiteral("/auth/recover-with-key"), body);
}

QCoro::Task<QJsonObject> ApiService::getRecoveryVaultKey(QString email, QString recoveryKeyHash)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("recovery_key_hash"), recoveryKeyHash}};
    // Bypasses signIn(): no tokens are expected or saved, and the throttle is neither asked nor
    // updated.
    co_return co_await request(Method::post, QStringLiteral("/auth/get-recovery-vault-key"), body, false);
}

QCoro::Task<void> ApiService::requestPasswordReset(QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    // The answer is dropped; a failure still reaches the caller as an exception.
    co_await request(Method::post, QStringLiteral("/email/forgot-password"), body, false);
}

// ---- signed-in account --------------------------------------------------------

QCoro::Task<QJsonObject> ApiService::getCurrentUser()
{
    const QJsonObject answer = co_await request(Method::get, QStringLiteral("/auth/me"), std::nullopt, true);
    co_return answer.value(QLatin1String("data")).toObject();
}

QCoro::Task<void> ApiService::setupRecoveryKey(QString recoveryWrappedVaultKey, QString recoveryKeyHash,
                                               QString currentAuthHash)
{
    const QJsonObject body{{QStringLiteral("recovery_key_hash"), recoveryKeyHash},
                           {QStringLiteral("recovery_encrypted_vault_key"), recoveryWrappedVaultKey},
                           {QStringLiteral("current_auth_hash"), currentAuthHash}};
    co_await request(Method::post, QStringLiteral("/auth/setup-recovery-key"), body, true);
}

QCoro::Task<void> ApiService::updateE2EEKeys(QString newAuthHash, QString newEncryptedVaultKey, QString currentAuthHash)
{
    const QJsonObject body{{QStringLiteral("new_auth_hash"), newAuthHash},
                           {QStringLiteral("new_encrypted_symmetric_key"), newEncryptedVaultKey},
                           {QStringLiteral("current_auth_hash"), currentAuthHash}};
    co_await request(Method::post, QStringLiteral("/auth/update-e2ee-keys"), body, true);
}

QCoro::Task<bool> ApiService::deleteAccount(QString authHash)
{
    try {
        // The "password" field carries the auth hash, not the password itself.
        const QJsonObject body{{QStringLiteral("password"), authHash}};
        co_await request(Method::post, QStringLiteral("/profile/delete"), body, true);
        // Cleared only after the service has accepted the deletion, so a refused one leaves the
        // user signed in.
        co_await clearTokens();
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<void> ApiService::logout()
{
    // Without a refresh token there is nothing to tell the service, and only the local clearing
    // remains.
    if (m_refreshToken) {
        try {
            const QJsonObject body{{QStringLiteral("refresh_token"), *m_refreshToken}};
            co_await request(Method::post, QStringLiteral("/auth/logout"), body, true);
        } catch (const std::exception &) {
            // Signing out locally must work without the service.
        }
    }
    co_await clearTokens();
}

// ---- sync -----------------------------------------------------------------

QCoro::Task<ServersFetchResult> ApiService::fetchServers(std::optional<QDateTime> since)
{
    QString path = QStringLiteral("/sync/servers");
    // The time is percent-encoded because it holds colons: 08:00 UTC on 2024-05-01 is sent as
    // "2024-05-01T08%3A00%3A00.000Z". Without `since` the query is left out.
    if (since) path += QStringLiteral("?since=") + QString::fromLatin1(QUrl::toPercentEncoding(utcIsoText(*since)));
    const QJsonObject answer = co_await request(Method::get, path, std::nullopt, true);

    ServersFetchResult result;
    const QJsonValue data = answer.value(QLatin1String("data"));
    // Absent or null data means no profiles. Other data must be an array of objects, and a single
    // bad entry refuses the whole answer, so a caller never takes a partial list for a complete
    // one.
    if (!data.isUndefined() && !data.isNull()) {
        if (!data.isArray()) throw ApiException(unexpectedResponse(200), 502);
        for (const QJsonValue &v : data.toArray()) {
            if (!v.isObject()) throw ApiException(unexpectedResponse(200), 502);
            result.data << v.toObject();
        }
    }
    result.timestamp = readTimestamp(answer.value(QLatin1String("timestamp")));
    co_return result;
}

QCoro::Task<ServersPushResult> ApiService::pushServers(QJsonArray servers)
{
    const QString deviceId = co_await getDeviceId();
    const QJsonObject body{{QStringLiteral("servers"), servers}, {QStringLiteral("device_id"), deviceId}};
    const QJsonObject answer = co_await request(Method::post, QStringLiteral("/sync/servers"), body, true);
    ServersPushResult result;
    // Data that is not an object becomes an empty one, and deleted() and errors() then give empty
    // lists.
    result.data = answer.value(QLatin1String("data")).toObject();
    result.timestamp = readTimestamp(answer.value(QLatin1String("timestamp")));
    co_return result;
}

QCoro::Task<QJsonObject> ApiService::syncServers(QJsonArray servers)
{
    const ServersPushResult result = co_await pushServers(servers);
    co_return result.data;
}

QCoro::Task<bool> ApiService::deleteServer(QString uuid)
{
    const QString deviceId = co_await getDeviceId();
    const QJsonObject body{{QStringLiteral("uuid"), uuid}, {QStringLiteral("device_id"), deviceId}};
    const QJsonObject answer = co_await request(Method::post, QStringLiteral("/sync/delete"), body, true);
    const QJsonValue success = answer.value(QLatin1String("success"));
    // Only a JSON true counts. A missing "success", the number 1 or the text "true" gives false,
    // while HTTP and transport failures are thrown by request().
    co_return success.isBool() && success.toBool();
}
