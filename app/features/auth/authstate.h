#pragma once
// The published session state: one immutable record, replaced whole on every
// change. Screens read it through AuthNotifier's `state` property.
#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

enum class AuthStatus { unknown, authenticated, unauthenticated };

QString authStatusName(AuthStatus status);

// The fields a change sets; everything not set is kept, except `error`, which
// is cleared unless the change sets it (any change removes a shown error).
//   state.copyWith(AuthStateChange().status(AuthStatus::authenticated).isLoading(false))
class AuthStateChange
{
public:
    AuthStateChange &status(AuthStatus value)
    {
        m_status = value;
        return *this;
    }
    // Sets the user record, also to none.
    AuthStateChange &user(std::optional<QJsonObject> value)
    {
        m_user = std::move(value);
        return *this;
    }
    AuthStateChange &error(QString value)
    {
        m_error = std::move(value);
        return *this;
    }
    AuthStateChange &isLoading(bool value)
    {
        m_isLoading = value;
        return *this;
    }
    AuthStateChange &isSyncing(bool value)
    {
        m_isSyncing = value;
        return *this;
    }
    // Sets the time, also to none.
    AuthStateChange &lastSyncAt(std::optional<QDateTime> value)
    {
        m_lastSyncAt = std::move(value);
        return *this;
    }
    AuthStateChange &pendingOperations(int value)
    {
        m_pendingOperations = value;
        return *this;
    }
    AuthStateChange &isOffline(bool value)
    {
        m_isOffline = value;
        return *this;
    }

private:
    friend class AuthState;
    std::optional<AuthStatus> m_status;
    std::optional<std::optional<QJsonObject>> m_user;
    std::optional<QString> m_error;
    std::optional<bool> m_isLoading;
    std::optional<bool> m_isSyncing;
    std::optional<std::optional<QDateTime>> m_lastSyncAt;
    std::optional<int> m_pendingOperations;
    std::optional<bool> m_isOffline;
};

class AuthState
{
    Q_GADGET
    QML_VALUE_TYPE(authState)
    // "unknown", "authenticated" or "unauthenticated".
    Q_PROPERTY(QString status READ statusText)
    Q_PROPERTY(bool authenticated READ isAuthenticated)
    // The user record from the service ("email" and what else it sends); empty when none.
    Q_PROPERTY(QVariantMap user READ userMap)
    // The account e-mail from the user record, "" when unknown.
    Q_PROPERTY(QString email READ email)
    // The last failure to show, "" when none.
    Q_PROPERTY(QString error READ errorText)
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool isSyncing MEMBER isSyncing)
    // Invalid when there has been no successful sync.
    Q_PROPERTY(QDateTime lastSyncAt READ lastSyncAtValue)
    Q_PROPERTY(int pendingOperations MEMBER pendingOperations)
    Q_PROPERTY(bool isOffline MEMBER isOffline)

public:
    AuthStatus status = AuthStatus::unknown;
    std::optional<QJsonObject> user;
    std::optional<QString> error;
    bool isLoading = false;
    bool isSyncing = false;
    std::optional<QDateTime> lastSyncAt;
    int pendingOperations = 0;
    bool isOffline = false;

    static AuthState signedOut();
    AuthState copyWith(const AuthStateChange &change) const;
    bool operator==(const AuthState &) const = default;

    QString statusText() const { return authStatusName(status); }
    bool isAuthenticated() const { return status == AuthStatus::authenticated; }
    QVariantMap userMap() const { return user ? user->toVariantMap() : QVariantMap(); }
    QString email() const;
    QString errorText() const { return error.value_or(QString()); }
    QDateTime lastSyncAtValue() const { return lastSyncAt.value_or(QDateTime()); }
};

Q_DECLARE_METATYPE(AuthState)
