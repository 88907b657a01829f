/*
 * Keeps routes and their parsed patterns in two parallel vectors and searches them in the order
 * they were added, so a more specific route must be added before a general one.
 */
#include "routetable.h"

void RouteTable::add(RouteDefinition route)
{
    // Must come before the move, which empties the route's pattern.
    m_patterns.emplace_back(route.pattern);
    m_routes.push_back(std::move(route));
}

std::optional<std::pair<const RouteDefinition *, RouteMatch>> RouteTable::match(const QString &location) const
{
    const RouteLocation parsed = parseLocation(location);
    for (size_t i = 0; i < m_routes.size(); ++i) {
        if (auto params = m_patterns[i].match(parsed.path)) {
            RouteMatch m{m_routes[i].name, location, *params, parsed.query};
            // Points into the vector, so the result is valid only until the next `add`.
            return std::make_pair(&m_routes[i], m);
        }
    }
    return std::nullopt;
}
