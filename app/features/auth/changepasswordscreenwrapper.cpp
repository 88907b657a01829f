/*
 * Turns one form submission into a password change and reports the outcome through the busy flag,
 * the error text and a success flag. submit starts the coroutine change and does not wait for it.
 * Success is final for this object: the flag is not cleared again and later submissions are
 * refused.
 */
#include "changepasswordscreenwrapper.h"

#include "authnotifier.h"
#include "authvalidation.h"
#include "core/router/approuter.h"

namespace {
// Built outside the coroutine: g++ 12 mishandles braced temporaries in coroutine bodies.
QVariantMap fieldErrorsOf(const QString &currentPassword, const QString &newPassword, const QString &confirmation)
{
    // Every field has an entry, with an empty text when it is acceptable, so checkFields receives
    // the whole form.
    return {{QStringLiteral("currentPassword"), AuthValidation::password(currentPassword)},
            {QStringLiteral("password"), AuthValidation::newPassword(newPassword)},
            {QStringLiteral("confirmation"), AuthValidation::confirmation(confirmation, newPassword)}};
}
} // namespace

ChangePasswordScreenWrapper::ChangePasswordScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router,
                                                         QObject *parent)
    : AuthScreenWrapper(std::move(auth), router, parent)
{}

void ChangePasswordScreenWrapper::submit(const QString &currentPassword, const QString &newPassword,
                                         const QString &confirmation)
{
    change(currentPassword, newPassword, confirmation);
}

void ChangePasswordScreenWrapper::back()
{
    if (m_router) m_router->popOr(QStringLiteral("/servers"));
}

QCoro::Task<bool> ChangePasswordScreenWrapper::change(QString currentPassword, QString newPassword,
                                                      QString confirmation)
{
    if (isBusy() || m_succeeded) co_return false;
    const QVariantMap errors = fieldErrorsOf(currentPassword, newPassword, confirmation);
    if (!checkFields(errors)) co_return false;
    setError({});
    setBusy(true);
    // The screen can be destroyed while the request runs. The guarded pointer shows this
    // afterwards, and the local shared pointer keeps the session object alive until then.
    QPointer<ChangePasswordScreenWrapper> self(this);
    std::shared_ptr<AuthNotifier> auth = m_auth;
    const bool changed = co_await auth->changePassword(currentPassword, newPassword);
    if (!self) co_return changed;
    if (changed) {
        m_succeeded = true;
        // Written with this-> because the local bool of the same name hides the signal.
        Q_EMIT this->changed();
    } else {
        const QString failure = auth->state().errorText();
        // The flow's own text when it has one, else this screen's message.
        if (failure.isEmpty())
            setError(qtTrId("auth_changePassword_failed"));
        else
            setError(failure);
    }
    setBusy(false);
    co_return changed;
}
