#include "approutes.h"

#include "compositionroot.h"
#include "core/router/approuter.h"
#include "features/settings/trustedserverscontroller.h"
#include "routes/featureroutes.h"
#include "routes/routepage.h"
#include "shared/controls/qmldialogpresenter.h"

namespace {
// Declared before their screens exist: they show the error screen until then.
void addPendingRoutes(RouteTable &routes)
{
    const QUrl pending = routePage("ErrorScreen.qml");
    routes.add({QStringLiteral("/settings"), QStringLiteral("settings"), pending, RouteTransition::fade, {}});
}
} // namespace

void registerAppRoutes(AppRouter &router, ServiceRegistry &registry)
{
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
    addPendingRoutes(routes);
#ifdef VARNEX_DEVELOPMENT_BUILD
    // Development-only pages, reached with --route.
    routes.add({QStringLiteral("/dev/gallery"),
                QStringLiteral("devGallery"),
                routePage("KitGallery.qml", "Shared"),
                RouteTransition::fade,
                {}});
    routes.add({QStringLiteral("/dev/trusted-servers"), QStringLiteral("devTrustedServers"),
                routePage("TrustedServersScreen.qml", "Settings"), RouteTransition::fade,
                [&registry](const RouteMatch &) -> QObject * {
                    return new TrustedServersController(registry.get(trustedHostsProvider),
                                                        std::make_shared<QmlDialogPresenter>());
                }});
#endif
}
