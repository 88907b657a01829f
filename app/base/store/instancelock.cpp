/*
 * Opens or creates a lock file and tries to lock it without waiting, using a byte lock on Windows
 * and flock elsewhere. On success the descriptor moves into the returned object, and closing it in
 * the destructor releases the lock. Each path sets the outcome, so that pointer must not be null.
 */
#include "instancelock.h"

#include <QDir>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/locking.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(const QString &folder, Outcome *outcome, QString *error)
{
    QDir().mkpath(folder);
    const QByteArray path = QDir(folder).filePath(QStringLiteral(".lock")).toLocal8Bit();
#ifdef _WIN32
    const int fd = _open(path.constData(), _O_RDWR | _O_CREAT, 0600);
    if (fd < 0) {
        *outcome = Outcome::failed;
        return nullptr;
    }
    if (_locking(fd, _LK_NBLCK, 1) != 0) {
        _close(fd);
        *outcome = Outcome::heldByAnother;
        return nullptr;
    }
#else
    // Close-on-exec keeps programs started by this process from inheriting the descriptor and
    // holding the lock after it exits.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        *outcome = Outcome::failed;
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        *outcome = err == EWOULDBLOCK ? Outcome::heldByAnother : Outcome::failed;
        if (error) *error = QString::fromLocal8Bit(std::strerror(err));
        return nullptr;
    }
#endif
    *outcome = Outcome::acquired;
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock()
{
#ifdef _WIN32
    _close(m_fd);
#else
    ::close(m_fd);
#endif
}
