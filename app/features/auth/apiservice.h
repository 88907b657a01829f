#pragma once
// The client of the account service: JSON requests over HTTPS, the account's
// access and refresh tokens (kept in the secure store), renewal of a rejected
// access token, the installation's random device identifier and a client-side
// slow-down of failed sign-ins. It knows nothing about keys: every hash and
// blob it sends is computed by the vault and handed in.
//
// Every failure reaches the caller as ApiException / NetworkException, except
// where a method says otherwise. All calls run on the UI thread; requests may
// overlap and share one token refresh.
#include "accountserviceconfig.h"
#include "apiexception.h"
#include "apirecords.h"
#include "loginthrottle.h"
#include "sharedtask.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class SecureStore;

class ApiService : public QObject
{
    Q_OBJECT

public:
    enum class Method { get, post, put, del };

    // Secure-store keys (default group).
    static inline const QString accessTokenKey = QStringLiteral("access_token");
    static inline const QString refreshTokenKey = QStringLiteral("refresh_token");
    static inline const QString deviceIdKey = QStringLiteral("device_id");
    static inline const QString lastUserEmailKey = QStringLiteral("last_user_email");

    ApiService(std::shared_ptr<SecureStore> store, AccountServiceConfig config, QObject *parent = nullptr);
    ~ApiService() override;

    const AccountServiceConfig &config() const { return m_config; }

    // Sign-in requests. Each saves the tokens of the answer and gives its "data".
    QCoro::Task<QJsonObject> loginWithE2EE(QString authHash, QString email);
    QCoro::Task<QJsonObject> registerWithE2EE(QString authHash, QString email, QString encryptedVaultKey,
                                              QString keySalt, std::optional<QString> name);
    QCoro::Task<QJsonObject> resetLogin(QString authHash, QString email, QString encryptedVaultKey, QString keySalt,
                                        QString password);
    QCoro::Task<QJsonObject> recoverWithKey(QString email, QString keySalt, QString newAuthHash,
                                            QString newEncryptedVaultKey, QString recoveryKeyHash);
    // The whole answer; the caller reads data.recovery_encrypted_vault_key.
    QCoro::Task<QJsonObject> getRecoveryVaultKey(QString email, QString recoveryKeyHash);
    QCoro::Task<void> requestPasswordReset(QString email);

    // Requests of the signed-in account.
    QCoro::Task<QJsonObject> getCurrentUser();
    // Both replace what opens the vault: they carry the auth hash of the
    // current password, which the service checks besides the access token.
    QCoro::Task<void> setupRecoveryKey(QString recoveryWrappedVaultKey, QString recoveryKeyHash,
                                       QString currentAuthHash);
    QCoro::Task<void> updateE2EEKeys(QString newAuthHash, QString newEncryptedVaultKey, QString currentAuthHash);
    // True after success (tokens then cleared); false on any failure, never throws.
    QCoro::Task<bool> deleteAccount(QString authHash);
    // Tells the service (failures ignored), then clears the tokens.
    QCoro::Task<void> logout();

    // Server sync.
    QCoro::Task<ServersFetchResult> fetchServers(std::optional<QDateTime> since);
    QCoro::Task<ServersPushResult> pushServers(QJsonArray servers);
    QCoro::Task<QJsonObject> syncServers(QJsonArray servers);
    QCoro::Task<bool> deleteServer(QString uuid);

    // Tokens and identity.
    QCoro::Task<void> loadTokens();
    QCoro::Task<void> clearTokens();
    QCoro::Task<RefreshResult> refreshTokens();
    QCoro::Task<QString> getDeviceId();
    static QString getDeviceName();
    QCoro::Task<void> saveLastUserEmail(QString email);
    QCoro::Task<std::optional<QString>> getLastUserEmail();
    bool hasAccessToken() const { return m_accessToken.has_value(); }
    bool hasRefreshToken() const { return m_refreshToken.has_value(); }

    // The client-side throttle of sign-in attempts.
    bool isRateLimited() const { return m_throttle.isRateLimited(); }
    int rateLimitRemainingSeconds() const { return m_throttle.remainingSeconds(); }

    // One request: path below the base URL, JSON body for POST/PUT, `auth`
    // for requests of the signed-in account. Gives the decoded answer object.
    QCoro::Task<QJsonObject> request(Method method, QString path, std::optional<QJsonObject> body, bool auth);

    // "<version>+<build>" of this program, or none when unknown.
    static std::optional<QString> appVersionText();

    // Test hooks.
    void setClock(LoginThrottle::Clock clock) { m_throttle.setClock(std::move(clock)); }
    void setMachineIdentifierSource(std::function<std::optional<QString>()> source);
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    struct Response
    {
        int status = 0;
        QByteArray body;
    };
    enum class SignInKind { login, registration, resetLogin, recovery };

    QCoro::Task<Response> transmit(Method method, QUrl url, QList<std::pair<QByteArray, QByteArray>> headers,
                                   std::optional<QJsonObject> body);
    QCoro::Task<Response> sendOnce(Method method, QString path, std::optional<QJsonObject> body, bool auth,
                                   std::optional<QString> *sentToken);
    static QJsonObject decode(const Response &response);
    QCoro::Task<QJsonObject> signIn(SignInKind kind, QString path, QJsonObject body);
    QCoro::Task<QJsonObject> deviceBody(QJsonObject body);
    QCoro::Task<void> saveTokens(QString accessToken, QString refreshToken);
    QCoro::Task<RefreshResult> runRefresh();
    QCoro::Task<QString> loadDeviceId();
    QUrl urlFor(const QString &path) const;

    std::shared_ptr<SecureStore> m_store;
    AccountServiceConfig m_config;
    QNetworkAccessManager *m_network;
    std::chrono::milliseconds m_timeout = std::chrono::seconds(20);
    std::function<std::optional<QString>()> m_machineIdentifier;

    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<SharedTask<QString>> m_deviceIdLoad;
    std::optional<QString> m_deviceId;
    std::optional<SharedTask<RefreshResult>> m_pendingRefresh;
    LoginThrottle m_throttle;
};
