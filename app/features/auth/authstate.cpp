/*
 * Builds new state records from old ones, without altering the source record.
 */
#include "authstate.h"

QString authStatusName(AuthStatus status)
{
    switch (status) {
    case AuthStatus::authenticated: return QStringLiteral("authenticated");
    case AuthStatus::unauthenticated: return QStringLiteral("unauthenticated");
    case AuthStatus::unknown: break;
    }
    return QStringLiteral("unknown");
}

// Starts from a fresh record, so user, sync time and pending count go too.
AuthState AuthState::signedOut()
{
    AuthState state;
    state.status = AuthStatus::unauthenticated;
    return state;
}

AuthState AuthState::copyWith(const AuthStateChange &change) const
{
    AuthState next = *this;
    if (change.m_status) next.status = *change.m_status;
    // The outer optional says whether the change sets a user, the inner one is the value:
    // user(none) clears it, an unset field keeps it.
    if (change.m_user) next.user = *change.m_user;
    next.error = change.m_error;
    if (change.m_isLoading) next.isLoading = *change.m_isLoading;
    if (change.m_isSyncing) next.isSyncing = *change.m_isSyncing;
    if (change.m_lastSyncAt) next.lastSyncAt = *change.m_lastSyncAt;
    if (change.m_pendingOperations) next.pendingOperations = *change.m_pendingOperations;
    if (change.m_isOffline) next.isOffline = *change.m_isOffline;
    return next;
}

QString AuthState::email() const
{
    if (!user) return QString();
    // A missing or non-text e-mail reads as an empty string.
    return user->value(QLatin1String("email")).toString();
}
