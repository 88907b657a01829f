#include "approutes.h"

#include "core/router/approuter.h"

namespace {
// A screen of the module `module` ("" for the shell's own, "Shared", "Settings", ...).
QUrl page(const char *file, const char *module = "")
{
    const QString folder = *module ? QLatin1String(module) + QLatin1Char('/') : QString();
    return QUrl(QStringLiteral("qrc:/qt/qml/Varnex/") + folder + QLatin1String(file));
}
} // namespace

void registerAppRoutes(AppRouter &router)
{
    RouteTable &routes = router.routes();
    router.setErrorPage(page("ErrorScreen.qml"));
    routes.add(
        {QStringLiteral("/splash"), QStringLiteral("splash"), page("SplashScreen.qml"), RouteTransition::fade, {}});
#ifdef VARNEX_DEVELOPMENT_BUILD
    // Development-only pages, reached with --route.
    routes.add({QStringLiteral("/dev/gallery"),
                QStringLiteral("devGallery"),
                page("KitGallery.qml", "Shared"),
                RouteTransition::fade,
                {}});
    routes.add({QStringLiteral("/dev/trusted-servers"),
                QStringLiteral("devTrustedServers"),
                page("TrustedServersScreen.qml", "Settings"),
                RouteTransition::fade,
                {}});
#endif
}
