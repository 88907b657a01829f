/*
 * Recovers an account from a form of four fields, shows the success for a while and then moves on
 * by itself. submit starts recover, which checks the fields, waits for the session object and on
 * success starts leave; leave pauses, reloads the servers, pauses again and navigates. The screen
 * may be gone after any of these waits, so both coroutines test a guarded pointer before using
 * members again.
 */
#include "recoverwithkeyscreenwrapper.h"

#include "authnotifier.h"
#include "authvalidation.h"
#include "core/router/approuter.h"

#include <QCoroTimer>

namespace {
// Built outside the coroutine: g++ 12 mishandles braced temporaries in coroutine bodies.
QVariantMap fieldErrorsOf(const QString &email, const QString &recoveryKey, const QString &newPassword,
                          const QString &confirmation)
{
    return {{QStringLiteral("email"), AuthValidation::email(email)},
            {QStringLiteral("recoveryKey"), AuthValidation::recoveryKey(recoveryKey)},
            {QStringLiteral("password"), AuthValidation::newPassword(newPassword)},
            {QStringLiteral("confirmation"), AuthValidation::confirmation(confirmation, newPassword)}};
}
} // namespace

RecoverWithKeyScreenWrapper::RecoverWithKeyScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router,
                                                         ServersHome home, std::function<void()> reloadServers,
                                                         QObject *parent)
    : AuthScreenWrapper(std::move(auth), router, parent), m_home(std::move(home)),
      m_reloadServers(std::move(reloadServers))
{}

void RecoverWithKeyScreenWrapper::setDelays(std::chrono::milliseconds successView,
                                            std::chrono::milliseconds afterReload)
{
    // leave reads each duration only when it reaches that pause, so a new value still applies to a
    // pause that has not begun.
    m_successView = successView;
    m_afterReload = afterReload;
}

void RecoverWithKeyScreenWrapper::submit(const QString &email, const QString &recoveryKey, const QString &newPassword,
                                         const QString &confirmation)
{
    recover(email, recoveryKey, newPassword, confirmation);
}

void RecoverWithKeyScreenWrapper::back()
{
    if (m_router) m_router->popOr(QStringLiteral("/forgot-password"));
}

QString RecoverWithKeyScreenWrapper::formatRecoveryKey(const QString &text) const
{
    return AuthValidation::formatRecoveryKey(text);
}

QCoro::Task<bool> RecoverWithKeyScreenWrapper::recover(QString email, QString recoveryKey, QString newPassword,
                                                       QString confirmation)
{
    if (isBusy() || m_succeeded) co_return false;
    const QVariantMap errors = fieldErrorsOf(email, recoveryKey, newPassword, confirmation);
    if (!checkFields(errors)) co_return false;
    setError({});
    setBusy(true);
    QPointer<RecoverWithKeyScreenWrapper> self(this);
    std::shared_ptr<AuthNotifier> auth = m_auth;
    const QString trimmedEmail = email.trimmed();
    // Only the ends are trimmed. The dashes that the length check ignored are still in the key
    // passed on.
    const QString trimmedKey = recoveryKey.trimmed();
    // The session takes the new password before the key, unlike the parameters of this method. All
    // three are texts, so a swap would compile unnoticed.
    const bool recovered = co_await auth->recoverWithKey(trimmedEmail, newPassword, trimmedKey);
    if (!self) co_return recovered;
    if (recovered) {
        m_succeeded = true;
        setBusy(false);
        Q_EMIT changed();
        // Not awaited: recover gives its result at once while the pauses run on their own.
        leave();
    } else {
        const QString failure = auth->state().errorText();
        // The flow's own text when it has one, else this screen's message.
        if (failure.isEmpty())
            setError(qtTrId("auth_recoverWithKey_failed"));
        else
            setError(failure);
        setBusy(false);
    }
    co_return recovered;
}

QCoro::Task<void> RecoverWithKeyScreenWrapper::leave()
{
    QPointer<RecoverWithKeyScreenWrapper> self(this);
    co_await QCoro::sleepFor(m_successView);
    if (!self) co_return;
    if (m_reloadServers) m_reloadServers();
    co_await QCoro::sleepFor(m_afterReload);
    if (!self) co_return;
    // Called through a copy in the coroutine's own frame, because the function object must outlive
    // the wait even if the screen and its member are destroyed meanwhile.
    const ServersHome home = m_home;
    QString location = QStringLiteral("/servers/add");
    if (home) location = co_await home();
    if (self && self->m_router) self->m_router->go(location);
}
