/*
 * Checks the registration form, asks the session object to create the account and on success leads
 * to the recovery key set-up. submit starts createAccount and does not wait for it. createAccount
 * sets neither busy nor an error text itself, and clearError acts on the session object.
 */
#include "registerscreenwrapper.h"

#include "authnotifier.h"
#include "authvalidation.h"
#include "core/router/approuter.h"

namespace {
// Built outside the coroutine: g++ 12 mishandles braced temporaries in coroutine bodies.
QVariantMap fieldErrorsOf(const QString &email, const QString &password, const QString &confirmation)
{
    // The name has no entry because it is optional: an empty one is accepted.
    return {{QStringLiteral("email"), AuthValidation::email(email)},
            {QStringLiteral("password"), AuthValidation::newPassword(password)},
            {QStringLiteral("confirmation"), AuthValidation::confirmation(confirmation, password)}};
}
} // namespace

RegisterScreenWrapper::RegisterScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, QObject *parent)
    : AuthScreenWrapper(std::move(auth), router, parent)
{
    followSessionState();
}

void RegisterScreenWrapper::submit(const QString &name, const QString &email, const QString &password,
                                   const QString &confirmation)
{
    createAccount(name, email, password, confirmation);
}

void RegisterScreenWrapper::clearError() { m_auth->clearError(); }

void RegisterScreenWrapper::signIn()
{
    if (m_router) m_router->popOr(QStringLiteral("/login"));
}

QCoro::Task<bool> RegisterScreenWrapper::createAccount(QString name, QString email, QString password,
                                                       QString confirmation)
{
    if (isBusy()) co_return false;
    const QVariantMap errors = fieldErrorsOf(email, password, confirmation);
    if (!checkFields(errors)) co_return false;
    const QString trimmedEmail = email.trimmed();
    const QString trimmedName = name.trimmed();
    std::optional<QString> givenName;
    // A name of only spaces is passed on as no value, not as an empty text.
    if (!trimmedName.isEmpty()) givenName = trimmedName;
    QPointer<RegisterScreenWrapper> self(this);
    std::shared_ptr<AuthNotifier> auth = m_auth;
    const bool registered = co_await auth->registerAccount(trimmedEmail, givenName, password);
    // The account may be created after the screen has gone. The result is still returned then, but
    // navigation needs both the screen and its router.
    if (registered && self && self->m_router) self->m_router->go(QStringLiteral("/recovery-key-setup"));
    co_return registered;
}
