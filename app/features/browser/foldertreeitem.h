#pragma once
// One folder of the browser's folder tree, identified by its path. Only
// children, isLoading and isExpanded ever change.
#include <QList>
#include <QString>
#include <optional>

struct FolderTreeItem
{
    QString name;
    QString path;
    QList<FolderTreeItem> children; // empty until the folder has been listed
    bool isLoading = false;         // its listing is in flight
    bool isExpanded = false;

    bool operator==(const FolderTreeItem &) const = default;

    FolderTreeItem copyWith(std::optional<QList<FolderTreeItem>> newChildren = std::nullopt,
                            std::optional<bool> loading = std::nullopt,
                            std::optional<bool> expanded = std::nullopt) const
    {
        FolderTreeItem copy = *this;
        if (newChildren) copy.children = *newChildren;
        if (loading) copy.isLoading = *loading;
        if (expanded) copy.isExpanded = *expanded;
        return copy;
    }
};
