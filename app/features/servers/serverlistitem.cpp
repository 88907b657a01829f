/*
 * Turns saved profiles and their live states into plain card values, and words the parts that
 * depend on protocol text or elapsed time. Profiles are copied into items first; protocolLook and
 * detailLine then work from a finished item's values, detailLine calling formatLastConnected for
 * the time part. Nothing is kept between calls and the current time comes in as an argument, so
 * the caller decides what "now" means.
 */
#include "serverlistitem.h"

#include "l10n/l10n.h"

QList<ServerListItem> buildServerListItems(const QList<ServerModel> &servers,
                                           const QHash<QString, ServerWithState> &states)
{
    QList<ServerListItem> items;
    items.reserve(servers.size());
    for (const ServerModel &s : servers) {
        ServerListItem item;
        item.id = s.id;
        item.name = s.name;
        item.host = s.host;
        item.port = int(s.port);
        item.protocol = protocolName(s.protocol);
        item.isFavorite = s.isFavorite;
        if (s.lastConnected) item.lastConnected = s.lastConnected->toDateTime();
        // An id missing from the hash leaves the item's defaults: disconnected, no message.
        const auto state = states.constFind(s.id);
        if (state != states.cend()) {
            item.connectionState = state->connectionState;
            item.errorMessage = state->errorMessage;
        }
        // Derived after the lookup, so the flag and the state cannot disagree.
        item.isConnected = item.connectionState == ConnectionState::connected;
        items << item;
    }
    return items;
}

ProtocolLook protocolLook(const QString &protocol)
{
    const QString p = protocol.toLower();
    if (p == QLatin1String("sftp")) return {QStringLiteral("lock"), QColor(0x58, 0xA6, 0xFF)};
    if (p == QLatin1String("ftps")) return {QStringLiteral("shield"), QColor(0x3F, 0xB9, 0x50)};
    if (p == QLatin1String("ftp")) return {QStringLiteral("cloud"), QColor(0xD2, 0x99, 0x22)};
    return {QStringLiteral("cloud"), QColor(0x8B, 0x94, 0x9E)};
}

QString formatLastConnected(const QDateTime &when, const QDateTime &now)
{
    const qint64 seconds = when.secsTo(now);
    // A `when` later than `now` gives negative seconds and also lands here.
    if (seconds < 60) return qtTrId("time_justNow");
    if (seconds < 3600) return l10n::text("time_minuteAgo", {{QStringLiteral("count"), seconds / 60}});
    // Integer division drops the rest: 7199 seconds is still 1 hour, 86399 is 23.
    if (seconds < 86400) return l10n::text("time_hourAgo", {{QStringLiteral("count"), seconds / 3600}});
    if (seconds < 7 * 86400) return l10n::text("time_dayAgo", {{QStringLiteral("count"), seconds / 86400}});
    // Reached from 604800 seconds on; the day is the local one, which can differ from the day in
    // the stored time's own zone.
    const QDate d = when.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

DetailLine detailLine(const ServerListItem &item, const QDateTime &now)
{
    if (item.connectionState == ConnectionState::error && item.errorMessage && !item.errorMessage->isEmpty())
        return {*item.errorMessage, true};
    if (item.lastConnected)
        return {l10n::text("servers_lastConnected",
                           {{QStringLiteral("when"), formatLastConnected(*item.lastConnected, now)}}),
                false};
    return {};
}
