#include "featureroutes.h"

#include "core/router/routetable.h"
#include "routepage.h"

void addServerRoutes(RouteTable &routes, ServiceRegistry &registry)
{
    Q_UNUSED(routes);
    Q_UNUSED(registry);
}
