#pragma once
// One server of the browser's sidebar.
#include "foldertreeitem.h"

#include <QList>
#include <QString>

struct BrowserServerItem
{
    QString id;       // server profile id
    QString name;     // profile name
    QString protocol; // protocol name as stored in the profile
    bool isConnected = false;
    bool isFavorite = false;
    QList<FolderTreeItem> folderTree; // empty except for the server being browsed

    bool operator==(const BrowserServerItem &) const = default;
};
