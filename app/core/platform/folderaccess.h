#pragma once
// Local folder access for downloads.
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace FolderAccess {
// True when a file can be created and deleted in the folder; leaves nothing behind.
bool canWrite(const QString &path);
// Desktop folders need no bookmark: both complete at once.
inline QCoro::Task<void> remember(QString /*path*/) { co_return; }
inline QCoro::Task<QStringList> reopen() { co_return QStringList{}; }
} // namespace FolderAccess
