#pragma once
// One card of the server list as it is shown: the profile's display values
// and its connection state (built by the list's wrapper, tested without a
// window), plus the shared protocol look and the "last connected" wording.
#include "core/servers/serverconnectionstates.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct ServerListItem
{
    QString id;
    QString name;
    QString host;
    int port = 0;
    QString protocol; // "sftp", "ftps" or "ftp"
    bool isConnected = false;
    bool isFavorite = false;
    std::optional<QDateTime> lastConnected;
    ConnectionState connectionState = ConnectionState::disconnected;
    std::optional<QString> errorMessage;

    bool operator==(const ServerListItem &) const = default;
};

// One item per profile, in list order; a profile without a state entry is disconnected.
QList<ServerListItem> buildServerListItems(const QList<ServerModel> &servers,
                                           const QHash<QString, ServerWithState> &states);

// Icon and colour by protocol text, in any letter case: SFTP lock blue, FTPS
// shield green, FTP cloud amber, anything else cloud grey.
struct ProtocolLook
{
    QString icon;
    QColor color;
};
ProtocolLook protocolLook(const QString &protocol);

// "Just now" under a minute, then "{n}m ago", "{n}h ago", "{n}d ago" under
// seven days, else month/day/year of `when` without leading zeros.
QString formatLastConnected(const QDateTime &when, const QDateTime &now);

// The line under the address: the error message when the state is error and
// there is one, else the last-connected line, else "".
struct DetailLine
{
    QString text;
    bool isError = false;
};
DetailLine detailLine(const ServerListItem &item, const QDateTime &now);
