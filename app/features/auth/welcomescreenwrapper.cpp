/*
 * Backs the welcome screen: both actions send a path to the router, and the primary one picks its
 * path from the logged-in state at the moment it is pressed.
 */
#include "welcomescreenwrapper.h"

#include "authnotifier.h"
#include "core/router/approuter.h"

WelcomeScreenWrapper::WelcomeScreenWrapper(std::shared_ptr<LoggedInState> loggedIn, AppRouter *router, QObject *parent)
    : QObject(parent), m_loggedIn(std::move(loggedIn)), m_router(router)
{
    // Forwarding the signal refreshes QML bindings to signedIn.
    connect(m_loggedIn.get(), &LoggedInState::changed, this, &WelcomeScreenWrapper::changed);
}

WelcomeScreenWrapper::~WelcomeScreenWrapper() = default;

bool WelcomeScreenWrapper::isSignedIn() const { return m_loggedIn->value(); }

void WelcomeScreenWrapper::primaryAction()
{
    // m_router is a QPointer, so nothing happens once the router is destroyed.
    if (m_router) m_router->go(isSignedIn() ? QStringLiteral("/servers/add") : QStringLiteral("/login"));
}

void WelcomeScreenWrapper::secondaryAction()
{
    if (m_router) m_router->go(QStringLiteral("/login"));
}
