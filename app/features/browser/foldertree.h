#pragma once
// The rules by which listings grow the browser's folder tree. Pure functions
// over immutable nodes: each returns a new tree.
#include "fileitemmodel.h"
#include "foldertreeitem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace foldertree {

// The directories of a listing as new nodes (no children, not loading,
// expanded when their path is in `expanded`), sorted by name compared
// lower-cased by character code (no locale collation).
QList<FolderTreeItem> nodesOf(const QList<FileItemModel> &listing, const QSet<QString> &expanded);

// The node whose path is `path` gets `children` and is shown open; the nodes
// on the way to it are copied with their children updated; every other node
// stays as it is. A path outside the tree changes nothing.
QList<FolderTreeItem> replaceChildren(const QList<FolderTreeItem> &tree, const QString &path,
                                      const QList<FolderTreeItem> &children);

// After a listing of `path`: its folders become the whole tree when `path`
// is "/" or the tree is empty; otherwise they fill the node of `path`.
QList<FolderTreeItem> afterListing(const QList<FolderTreeItem> &tree, const QString &path,
                                   const QList<FolderTreeItem> &nodes);

// The node with that path, wherever it is, replaced by change(node).
QList<FolderTreeItem> changeNode(const QList<FolderTreeItem> &tree, const QString &path,
                                 const std::function<FolderTreeItem(const FolderTreeItem &)> &change);

} // namespace foldertree
