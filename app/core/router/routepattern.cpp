/*
 * Splits locations into path and query, and matches paths against patterns segment by segment.
 * Pattern and path go through the same splitting, so their segments line up by index.
 */
#include "routepattern.h"

#include <QUrl>
#include <QUrlQuery>

// "/browser/3?path=%2Fa" gives the path "/browser/3" and the query value "/a". An empty path, as
// in "?x=1", becomes "/", and for a repeated key the last value stays.
RouteLocation parseLocation(const QString &location)
{
    RouteLocation out;
    out.text = location;
    const int q = location.indexOf(QLatin1Char('?'));
    out.path = q < 0 ? location : location.left(q);
    if (out.path.isEmpty()) out.path = QStringLiteral("/");
    if (q >= 0) {
        const QUrlQuery query(location.mid(q + 1));
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) out.query.insert(key, value);
    }
    return out;
}

namespace {
// Dropping one trailing empty part makes "/a/b/" equal to "/a/b".
QStringList segmentsOf(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    // "/a/b" -> ["", "a", "b"]; "/" -> ["", ""]: keep the leading empty part only.
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
    return parts;
}
} // namespace

RoutePattern::RoutePattern(const QString &pattern) : m_pattern(pattern), m_segments(segmentsOf(pattern)) {}

std::optional<QHash<QString, QString>> RoutePattern::match(const QString &path) const
{
    const QStringList parts = segmentsOf(path);
    // Equal counts also keep the index below in range for both lists.
    if (parts.size() != m_segments.size()) return std::nullopt;
    QHash<QString, QString> params;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &expected = m_segments.at(i);
        if (expected.startsWith(QLatin1Char(':'))) {
            if (parts.at(i).isEmpty()) return std::nullopt;
            // Decoded only after splitting, so an escaped slash stays inside its segment: "a%2Fb"
            // yields "a/b". Literal segments are compared undecoded and case-sensitively.
            params.insert(expected.mid(1), QUrl::fromPercentEncoding(parts.at(i).toUtf8()));
        } else if (expected != parts.at(i)) {
            return std::nullopt;
        }
    }
    return params;
}
