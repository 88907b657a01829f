/*
 * Registers the welcome, sign-in, password and recovery-key routes; each entry pairs a QML page
 * with a factory that builds the wrapper object behind it. Registering takes no service from the
 * registry. The factories do that when they run for a match, so they get what the registry holds
 * at that moment. They keep a pointer to the registry, which therefore has to outlive the route
 * table.
 */
#include "featureroutes.h"

#include "../compositionroot.h"
#include "../sessionrouting.h"
#include "core/router/approuter.h"
#include "core/router/routetable.h"
#include "features/auth/authnotifier.h"
#include "features/auth/changepasswordscreenwrapper.h"
#include "features/auth/forgotpasswordscreenwrapper.h"
#include "features/auth/loginscreenwrapper.h"
#include "features/auth/recoverwithkeyscreenwrapper.h"
#include "features/auth/recoverykeysetupscreenwrapper.h"
#include "features/auth/registerscreenwrapper.h"
#include "features/auth/welcomescreenwrapper.h"
#include "features/servers/serversnotifier.h"
#include "routepage.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {

// The logo is the shell's; the sign-in screens show it through their wrappers.
const QUrl logo(QStringLiteral("qrc:/qt/qml/Varnex/images/varnex-logo.svg"));

// After a recovery or a recovery-key set-up: the first server, else adding one.
ServersHome serversHome(ServiceRegistry &registry)
{
    // The capture stores a pointer, and the lookup runs at each call of the returned function. It
    // thus sees the servers present after the recovery, not those known when the screen was built.
    return [registry = &registry] { return firstServerOr(registry, QStringLiteral("/servers/add")); };
}

// Sets the logo before the factory hands the wrapper on, so Wrapper needs a setLogoSource() that
// accepts the URL. The arguments are forwarded unchanged to its constructor.
template <typename Wrapper, typename... Args> QObject *withLogo(Args &&...args)
{
    auto *wrapper = new Wrapper(std::forward<Args>(args)...);
    wrapper->setLogoSource(logo);
    return wrapper;
}

} // namespace

void addAuthRoutes(RouteTable &routes, ServiceRegistry &registry)
{
    // The helpers copy this pointer and are copied into the factories themselves, so no factory
    // refers to a local of this function after it has returned.
    ServiceRegistry *services = &registry;
    // Asking for authProvider starts the session restore. Behind a lambda this waits for the first
    // factory that calls it and does not happen while routes are added.
    const auto auth = [services] { return services->get(authProvider); };
    // The wrappers get a plain pointer without a share in the router; it stays valid because the
    // router is kept for the rest of the run.
    const auto router = [services] { return services->get(appRouterProvider).get(); };

    routes.add({QStringLiteral("/"), QStringLiteral("home"), routePage("WelcomeScreen.qml", "Auth"),
                RouteTransition::fade, [services, router](const RouteMatch &) -> QObject * {
                    return withLogo<WelcomeScreenWrapper>(services->get(isLoggedInProvider), router());
                }});
    routes.add(
        {QStringLiteral("/login"), QStringLiteral("login"), routePage("LoginScreen.qml", "Auth"), RouteTransition::fade,
         [auth, router](const RouteMatch &) -> QObject * { return withLogo<LoginScreenWrapper>(auth(), router()); }});
    routes.add({QStringLiteral("/register"), QStringLiteral("register"), routePage("RegisterScreen.qml", "Auth"),
                RouteTransition::fade, [auth, router](const RouteMatch &) -> QObject * {
                    return withLogo<RegisterScreenWrapper>(auth(), router());
                }});
    routes.add({QStringLiteral("/forgot-password"), QStringLiteral("forgotPassword"),
                routePage("ForgotPasswordScreen.qml", "Auth"), RouteTransition::fade,
                [auth, router](const RouteMatch &) -> QObject * {
                    return new ForgotPasswordScreenWrapper(
                        auth(), router(), ForgotPasswordScreenWrapper::defaultResetPage(),
                        [](const QUrl &url) { return QDesktopServices::openUrl(url); });
                }});
    routes.add({QStringLiteral("/change-password"), QStringLiteral("changePassword"),
                routePage("ChangePasswordScreen.qml", "Auth"), RouteTransition::slide,
                [auth, router](const RouteMatch &) -> QObject * {
                    return new ChangePasswordScreenWrapper(auth(), router());
                }});
    routes.add({QStringLiteral("/recovery-key-setup"), QStringLiteral("recoveryKeySetup"),
                routePage("RecoveryKeySetupScreen.qml", "Auth"), RouteTransition::slide,
                [services, auth, router](const RouteMatch &) -> QObject * {
                    return new RecoveryKeySetupScreenWrapper(
                        auth(), router(), serversHome(*services), [](const QString &text) {
                            // With no clipboard object the copy does nothing.
                            if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
                        });
                }});
    routes.add({QStringLiteral("/recover-with-key"), QStringLiteral("recoverWithKey"),
                routePage("RecoverWithKeyScreen.qml", "Auth"), RouteTransition::slide,
                [services, auth, router](const RouteMatch &) -> QObject * {
                    // The list is fetched inside the function because it is rebuilt after its last
                    // holder lets go; a shared pointer captured here would keep it alive as long
                    // as the wrapper has the function.
                    return new RecoverWithKeyScreenWrapper(auth(), router(), serversHome(*services), [services] {
                        // Rebuilt from what the recovery's sync stored.
                        services->get(serversProvider)->reload();
                    });
                }});
}
