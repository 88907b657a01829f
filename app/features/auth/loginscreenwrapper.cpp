/*
 * Checks the sign-in form and passes the address and password to the session object. Progress and
 * errors belong to the session, so signIn sets neither busy nor an error text itself, and
 * clearError acts on the session. Nothing here navigates after a successful sign-in.
 */
#include "loginscreenwrapper.h"

#include "authnotifier.h"
#include "authvalidation.h"
#include "core/router/approuter.h"

namespace {
// Built outside the coroutine: g++ 12 mishandles braced temporaries in coroutine bodies.
QVariantMap fieldErrorsOf(const QString &email, const QString &password)
{
    return {{QStringLiteral("email"), AuthValidation::email(email)},
            {QStringLiteral("password"), AuthValidation::password(password)}};
}
} // namespace

LoginScreenWrapper::LoginScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, QObject *parent)
    : AuthScreenWrapper(std::move(auth), router, parent)
{
    followSessionState();
}

void LoginScreenWrapper::submit(const QString &email, const QString &password) { signIn(email, password); }

void LoginScreenWrapper::clearError() { m_auth->clearError(); }

void LoginScreenWrapper::forgotPassword()
{
    if (m_router) m_router->push(QStringLiteral("/forgot-password"));
}

void LoginScreenWrapper::signUp()
{
    if (m_router) m_router->push(QStringLiteral("/register"));
}

QCoro::Task<bool> LoginScreenWrapper::signIn(QString email, QString password)
{
    if (isBusy()) co_return false;
    const QVariantMap errors = fieldErrorsOf(email, password);
    if (!checkFields(errors)) co_return false;
    // The session outlives this screen; the result is all that is used after the wait.
    std::shared_ptr<AuthNotifier> auth = m_auth;
    // Spaces around the address are dropped, but the password is passed exactly as typed, because
    // spaces may be part of it.
    const QString trimmed = email.trimmed();
    const bool signedIn = co_await auth->login(trimmed, password);
    co_return signedIn;
}
