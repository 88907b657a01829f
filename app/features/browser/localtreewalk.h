#pragma once
// Walks a local folder for a folder upload. Symbolic links to folders are
// never entered; a link to a file is followed only when the file lies inside
// the walked folder, so nothing outside the folder the user dropped is sent.
#include <QList>
#include <QString>
#include <QStringList>

namespace localtree {

struct LocalFile
{
    QString relativePath; // below the root, components joined with "/"
    QString localPath;
    qint64 size = 0;
};

struct LocalTree
{
    QStringList folders; // relative, parents before their children
    QList<LocalFile> files;
    int skippedLinks = 0;
};

// Blocking (reads the disk): run it off the UI thread.
LocalTree collect(const QString &root);

} // namespace localtree
