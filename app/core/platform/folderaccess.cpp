/*
 * Tests write access by doing it: creates a uniquely named file in the folder, closes it and
 * deletes it again, and any failing step gives false.
 */
#include "folderaccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace FolderAccess {

bool canWrite(const QString &path)
{
    if (path.isEmpty() || !QDir(path).exists()) return false;
    const QString name = QStringLiteral(".varnex-write-test-") +
                         QString::number(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000);
    // The platform's separator, as the folder path itself uses it.
    const QString probe = QDir::toNativeSeparators(QDir::cleanPath(path)) + QDir::separator() + name;
    QFile file(probe);
    // NewOnly makes the open fail if the name already exists, so the probe can't truncate or later
    // delete a user's file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    file.close();
    return QFile::remove(probe);
}

} // namespace FolderAccess
