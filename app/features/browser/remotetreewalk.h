#pragma once
// Walks a remote folder tree through FileOperationsService, for recursive
// delete and folder downloads. Symbolic links are never entered: a link is
// told by its link type in the listing's permission bits; deleting also
// removes every folder-looking entry as a file first, which takes away a
// link the listing did not mark and fails with INVALID_ARGUMENT only for a
// real folder. The depth is bounded so that no listing loop runs forever.
#include "engine/enginerecords.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class FileOperationsService;

namespace remotetree {

constexpr int maxDepth = 64;

// The listing marks the entry as a symbolic link.
bool isLink(const ApiFileEntry &entry);
// join(dir, name): dir + name when dir ends with "/", else dir + "/" + name.
QString join(const QString &dir, const QString &name);

// Every entry beneath `path` (links counted, not entered). Failures propagate.
QCoro::Task<qint64> countEntries(std::shared_ptr<FileOperationsService> files, QString path);

// Deletes everything beneath the folder `path` depth first, then the folder.
// `onDeleted` is told of each entry removed (the folder itself included).
// The first failure propagates; what was removed stays removed.
QCoro::Task<void> deleteTree(std::shared_ptr<FileOperationsService> files, QString path,
                             std::function<void()> onDeleted);

struct RemoteFile
{
    QString relativePath; // below the root, components joined with "/"
    QString remotePath;
    qint64 size = 0;
};

struct RemoteTree
{
    QStringList folders;    // relative, parents before their children
    QList<RemoteFile> files; // in listing order, folder by folder
    int skippedLinks = 0;
};

// The files and folders beneath `path`, for a download. Failures propagate.
QCoro::Task<RemoteTree> collect(std::shared_ptr<FileOperationsService> files, QString path);

} // namespace remotetree
