/*
 * Requests a password reset for one address and then shows the sent view without reporting a
 * result. submit starts sendResetLink and does not wait for it; the other actions navigate or open
 * the web page. Once sent, this object refuses further requests.
 */
#include "forgotpasswordscreenwrapper.h"

#include "authnotifier.h"
#include "authvalidation.h"
#include "core/router/approuter.h"

namespace {
// Built outside the coroutine: g++ 12 mishandles braced temporaries in coroutine bodies.
QVariantMap fieldErrorsOf(const QString &email) { return {{QStringLiteral("email"), AuthValidation::email(email)}}; }
} // namespace

ForgotPasswordScreenWrapper::ForgotPasswordScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router,
                                                         QUrl resetPage, OpenUrl openUrl, QObject *parent)
    : AuthScreenWrapper(std::move(auth), router, parent), m_resetPage(std::move(resetPage)),
      m_openUrl(std::move(openUrl))
{}

QUrl ForgotPasswordScreenWrapper::defaultResetPage()
{
    // Trailing slashes are cut so that exactly one joins the path: a base ending in "//" still
    // gives a single "/forgot-password".
    QString base = QStringLiteral(VARNEX_AUTH_WEB_URL);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + QStringLiteral("/forgot-password"));
}

void ForgotPasswordScreenWrapper::submit(const QString &email) { sendResetLink(email); }

void ForgotPasswordScreenWrapper::openResetPage()
{
    // Calling an empty std::function throws, so the opener is tested first.
    if (m_openUrl && m_resetPage.isValid()) m_openUrl(m_resetPage);
}

void ForgotPasswordScreenWrapper::back()
{
    if (m_router) m_router->popOr(QStringLiteral("/login"));
}

void ForgotPasswordScreenWrapper::useRecoveryKey()
{
    if (m_router) m_router->push(QStringLiteral("/recover-with-key"));
}

QCoro::Task<bool> ForgotPasswordScreenWrapper::sendResetLink(QString email)
{
    if (isBusy() || m_sent) co_return false;
    const QVariantMap errors = fieldErrorsOf(email);
    if (!checkFields(errors)) co_return false;
    setError({});
    setBusy(true);
    QPointer<ForgotPasswordScreenWrapper> self(this);
    std::shared_ptr<AuthNotifier> auth = m_auth;
    // Trimmed once, so the address requested and the one shown later are the same text.
    const QString trimmed = email.trimmed();
    try {
        co_await auth->requestPasswordReset(trimmed);
    } catch (const std::exception &) {
        // The flow never fails; should it ever, the screen still shows the sent view.
    }
    if (!self) co_return true;
    // Both values are set before changed is emitted, since that one signal announces sent and
    // sentTo together.
    m_sentTo = trimmed;
    m_sent = true;
    setBusy(false);
    Q_EMIT changed();
    co_return true;
}
