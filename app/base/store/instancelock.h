#pragma once
// Keeps a second running instance from writing to the same box store: an
// exclusive advisory lock on a file in the store's folder, held for the run
// and released by the system when the process ends (also on a crash).
#include <QString>
#include <memory>

class InstanceLock
{
public:
    enum class Outcome { acquired, heldByAnother, failed };

    // Tries to take the lock of `folder` without waiting.
    static std::unique_ptr<InstanceLock> tryAcquire(const QString &folder, Outcome *outcome, QString *error = nullptr);
    ~InstanceLock();

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd;
};
