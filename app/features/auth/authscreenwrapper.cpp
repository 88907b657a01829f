/*
 * Holds what a sign-in screen shows and emits one shared signal, only on a real difference, so
 * bindings are not re-evaluated for nothing.
 */
#include "authscreenwrapper.h"

#include "authnotifier.h"
#include "core/router/approuter.h"

AuthScreenWrapper::AuthScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, QObject *parent)
    : QObject(parent), m_auth(std::move(auth)), m_router(router)
{}

AuthScreenWrapper::~AuthScreenWrapper() = default;

bool AuthScreenWrapper::checkFields(const QVariantMap &errors)
{
    // Validators may pass "" for a good field: {email: "", password: "x"} keeps only password and
    // returns false.
    QVariantMap shown;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        if (!it.value().toString().isEmpty()) shown.insert(it.key(), it.value());
    if (shown != m_fieldErrors) {
        m_fieldErrors = shown;
        Q_EMIT changed();
    }
    return shown.isEmpty();
}

void AuthScreenWrapper::setBusy(bool busy)
{
    if (busy == m_busy) return;
    m_busy = busy;
    Q_EMIT changed();
}

void AuthScreenWrapper::setError(const QString &error)
{
    if (error == m_error) return;
    m_error = error;
    Q_EMIT changed();
}

void AuthScreenWrapper::followSessionState()
{
    const auto follow = [this] {
        const AuthState &state = m_auth->state();
        // The session also publishes sync and user changes; those leave both values equal and are
        // skipped here.
        if (state.isLoading == m_busy && state.errorText() == m_error) return;
        m_busy = state.isLoading;
        m_error = state.errorText();
        Q_EMIT changed();
    };
    connect(m_auth.get(), &AuthNotifier::stateChanged, this, follow);
    // Takes over the current state, since the connection reports only later changes.
    follow();
}
