/*
 * Fills the router's table for the run: the error page and the splash route are set here, then one
 * function per feature area adds its own entries. The registry is passed on to those functions so
 * that their pages can get services.
 */
#include "approutes.h"

#include "compositionroot.h"
#include "core/router/approuter.h"
#include "routes/featureroutes.h"
#include "routes/routepage.h"

void registerAppRoutes(AppRouter &router, ServiceRegistry &registry)
{
    // Must be a reference: entries added to a copy would never reach the router.
    RouteTable &routes = router.routes();
    router.setErrorPage(routePage("ErrorScreen.qml"));
    routes.add({QStringLiteral("/splash"),
                QStringLiteral("splash"),
                routePage("SplashScreen.qml"),
                RouteTransition::fade,
                {}});
    addAuthRoutes(routes, registry);
    addServerRoutes(routes, registry);
    addNodejsRoutes(routes, registry);
    addTransfersRoutes(routes, registry);
    addBrowserRoutes(routes, registry);
    addSettingsRoutes(routes, registry);
#ifdef VARNEX_DEVELOPMENT_BUILD
    // Development-only pages, reached with --route.
    routes.add({QStringLiteral("/dev/gallery"),
                QStringLiteral("devGallery"),
                routePage("KitGallery.qml", "Shared"),
                RouteTransition::fade,
                {}});
#endif
}
