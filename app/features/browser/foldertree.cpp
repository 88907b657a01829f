/*
 * Turns folder listings into tree nodes and merges them into an existing tree. A listing goes
 * through nodesOf to become sorted nodes, which afterListing either takes as the whole tree or
 * hands to replaceChildren to hang under their folder. changeNode edits a node by the same
 * copy-and-rebuild recursion, leaving the input tree untouched.
 */
#include "foldertree.h"

#include <algorithm>

namespace foldertree {

QList<FolderTreeItem> nodesOf(const QList<FileItemModel> &listing, const QSet<QString> &expanded)
{
    QList<FolderTreeItem> nodes;
    for (const FileItemModel &entry : listing) {
        if (entry.type != FileItemType::directory) continue;
        FolderTreeItem node;
        node.name = entry.name;
        node.path = entry.path;
        node.isExpanded = expanded.contains(entry.path);
        nodes.append(std::move(node));
    }
    // Lower-cased once per node, not once per comparison.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(nodes.size());
    // The index leads from a sorted key back to its node: b, A gives (b, 0), (a, 1), and sorting
    // puts A first.
    for (qsizetype i = 0; i < nodes.size(); ++i) keys.append({nodes.at(i).name.toLower(), i});
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<FolderTreeItem> sorted;
    sorted.reserve(nodes.size());
    for (const auto &key : keys) sorted.append(nodes.at(key.second));
    return sorted;
}

QList<FolderTreeItem> replaceChildren(const QList<FolderTreeItem> &tree, const QString &path,
                                      const QList<FolderTreeItem> &children)
{
    QList<FolderTreeItem> out;
    out.reserve(tree.size());
    for (const FolderTreeItem &node : tree) {
        // The listing has arrived, so loading ends and the node opens. Otherwise the added slash
        // keeps the descent to real ancestors: for /a/bc, the node /a is entered but /a/b is not.
        if (node.path == path)
            out.append(node.copyWith(children, false, true));
        else if (path.startsWith(node.path + QLatin1Char('/')))
            out.append(node.copyWith(replaceChildren(node.children, path, children)));
        else
            out.append(node);
    }
    return out;
}

QList<FolderTreeItem> afterListing(const QList<FolderTreeItem> &tree, const QString &path,
                                   const QList<FolderTreeItem> &nodes)
{
    if (path == QLatin1String("/") || tree.isEmpty()) return nodes;
    return replaceChildren(tree, path, nodes);
}

QList<FolderTreeItem> changeNode(const QList<FolderTreeItem> &tree, const QString &path,
                                 const std::function<FolderTreeItem(const FolderTreeItem &)> &change)
{
    QList<FolderTreeItem> out;
    out.reserve(tree.size());
    for (const FolderTreeItem &node : tree) {
        // A matching node is handed to change whole and its children are not searched; elsewhere
        // each node with children is entered, with no test of the path prefix.
        if (node.path == path)
            out.append(change(node));
        else if (!node.children.isEmpty())
            out.append(node.copyWith(changeNode(node.children, path, change)));
        else
            out.append(node);
    }
    return out;
}

} // namespace foldertree
