#include "sessionrouting.h"

#include "compositionroot.h"

#include "core/router/approuter.h"
#include "features/auth/authnotifier.h"
#include "features/servers/serversnotifier.h"

namespace {

SignInStatus toSignInStatus(AuthStatus status)
{
    switch (status) {
    case AuthStatus::authenticated: return SignInStatus::signedIn;
    case AuthStatus::unauthenticated: return SignInStatus::signedOut;
    case AuthStatus::unknown: break;
    }
    return SignInStatus::unknown;
}

} // namespace

QCoro::Task<QString> firstServerOr(ServiceRegistry *registry, QString whenEmpty)
{
    const QString unreadable = QStringLiteral("/servers");
    try {
        auto servers = registry->get(serversProvider); // kept while we wait
        const QList<ServerModel> list = co_await servers->list();
        if (list.isEmpty()) co_return whenEmpty;
        co_return QStringLiteral("/browser/") + list.first().id + QStringLiteral("?autoConnect=false");
    } catch (const std::exception &) {
        co_return unreadable;
    }
}

void connectRouterToSession(AppRouter &router, ServiceRegistry &registry)
{
    std::shared_ptr<AuthNotifier> auth = registry.get(authProvider);
    router.setSignInStatus([auth] { return toSignInStatus(auth->status()); });
    // The signed-in home: the first server's browser without connecting, else the server list.
    router.setSignedInHome([registry = &registry] { return firstServerOr(registry, QStringLiteral("/servers")); });
    // Only a change of the status moves the user; other changes of the session do not.
    QObject::connect(auth.get(), &AuthNotifier::statusChanged, &router, [&router] { router.signInStatusChanged(); });
}
