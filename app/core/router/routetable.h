#pragma once
// The application's routes: location pattern, route name, the QML page that
// shows it, its transition and the C++ wrapper object built for each visit.
// Features add their routes at start-up through RouteTable::add.
#include "routepattern.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <vector>

// dialog: pushed in a wide window, the page opens as a dialog over the one
// beneath, which stays in view; otherwise it slides in (RouterView.qml).
enum class RouteTransition { fade, slide, dialog };

// One matched location.
struct RouteMatch
{
    QString name;
    QString location;
    QHash<QString, QString> params;
    QHash<QString, QString> query;
};

struct RouteDefinition
{
    QString pattern;
    QString name;
    QUrl page;
    RouteTransition transition = RouteTransition::fade;
    // Builds the screen wrapper handed to the page as its `wrapper` property
    // (may be empty: the page then needs none). The page owns the object.
    std::function<QObject *(const RouteMatch &)> wrapper;
};

class RouteTable
{
public:
    void add(RouteDefinition route);
    // The first route whose pattern matches the location's path.
    std::optional<std::pair<const RouteDefinition *, RouteMatch>> match(const QString &location) const;
    const std::vector<RouteDefinition> &routes() const { return m_routes; }

private:
    std::vector<RouteDefinition> m_routes;
    std::vector<RoutePattern> m_patterns;
};
