#pragma once
// Location patterns with path parameters: "/servers/:id/edit" matches
// "/servers/12/edit" with id = "12". Parameters are required, non-empty path
// segments; the query is not part of the pattern.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

struct RouteLocation
{
    QString path;                  // without query
    QHash<QString, QString> query; // decoded query parameters
    QString text;                  // the location as navigated to
};

RouteLocation parseLocation(const QString &location);

class RoutePattern
{
public:
    explicit RoutePattern(const QString &pattern);
    const QString &pattern() const { return m_pattern; }
    // The path parameters when the path matches.
    std::optional<QHash<QString, QString>> match(const QString &path) const;

private:
    QString m_pattern;
    QStringList m_segments;
};
