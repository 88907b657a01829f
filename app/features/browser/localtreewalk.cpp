/*
 * Gathers the folders and files below a local root into one LocalTree. collect resolves the root
 * once and walk passes that canonical path down, so isInside can judge link targets against it at
 * any depth. A root that does not exist yields an empty tree.
 */
#include "localtreewalk.h"

#include <QDir>
#include <QFileInfo>

namespace localtree {

namespace {

constexpr int maxDepth = 64;

// A broken link has an empty canonical path and is refused. The added slash keeps a root /d/up
// from accepting /d/upper/x.
bool isInside(const QString &path, const QString &canonicalRoot)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    return !target.isEmpty() && target.startsWith(canonicalRoot + QLatin1Char('/'));
}

void walk(const QString &folder, const QString &relative, const QString &canonicalRoot, LocalTree &tree, int depth)
{
    if (depth > maxDepth) return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QList<QFileInfo> folders;
    for (const QFileInfo &info : entries) {
        const QString rel = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
        // Tested before isDir and isFile, since those look at the link's target and a linked
        // folder would be entered.
        if (info.isSymLink()) {
            if (info.isFile() && isInside(info.filePath(), canonicalRoot))
                tree.files.append(LocalFile{rel, info.filePath(), info.size()});
            else
                ++tree.skippedLinks;
            continue;
        }
        if (info.isDir()) {
            tree.folders.append(rel);
            folders.append(info);
        } else if (info.isFile()) {
            tree.files.append(LocalFile{rel, info.filePath(), info.size()});
        }
    }
    // Entered after the loop, so a folder's own files come before those of its subfolders.
    for (const QFileInfo &info : folders) {
        const QString rel = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
        walk(info.filePath(), rel, canonicalRoot, tree, depth + 1);
    }
}

} // namespace

LocalTree collect(const QString &root)
{
    LocalTree tree;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty()) return tree;
    walk(root, QString(), canonicalRoot, tree, 0);
    return tree;
}

} // namespace localtree
