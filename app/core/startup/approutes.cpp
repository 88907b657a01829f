/*
 * Fills the router's table with an error page, the splash route and, in development builds, two
 * more routes; each page is a QML file in the compiled-in resources.
 */
#include "approutes.h"

#include "core/router/approuter.h"

namespace {
// Takes a bare file name: page("SplashScreen.qml") gives qrc:/qt/qml/Varnex/SplashScreen.qml.
QUrl page(const char *file) { return QUrl(QStringLiteral("qrc:/qt/qml/Varnex/") + QLatin1String(file)); }
} // namespace

void registerAppRoutes(AppRouter &router)
{
    RouteTable &routes = router.routes();
    router.setErrorPage(page("ErrorScreen.qml"));
    routes.add({QStringLiteral("/splash"), QStringLiteral("splash"), page("SplashScreen.qml"), RouteTransition::fade, {}});
#ifdef VARNEX_DEVELOPMENT_BUILD
    // Development-only pages, reached with --route.
    routes.add({QStringLiteral("/dev/gallery"), QStringLiteral("devGallery"), page("KitGallery.qml"),
                RouteTransition::fade, {}});
    routes.add({QStringLiteral("/dev/trusted-servers"), QStringLiteral("devTrustedServers"),
                page("TrustedServersScreen.qml"), RouteTransition::fade, {}});
#endif
}
