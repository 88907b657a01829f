#pragma once
// Desktop notifications. The notification system is set up at most once,
// on first use; every caller waits for that same set-up. Failures are only
// printed to the debug output: callers are never failed.
#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

// The operating system's side, replaceable in tests.
class NotificationBackend
{
public:
    virtual ~NotificationBackend() = default;
    virtual QCoro::Task<void> initialise(QString applicationName) = 0;
    virtual QCoro::Task<void> show(QString title, QString body) = 0;
};

class DesktopNotifications
{
public:
    explicit DesktopNotifications(std::unique_ptr<NotificationBackend> backend);

    QCoro::Task<void> ensureReady();
    QCoro::Task<void> show(QString title, QString body);

private:
    QCoro::Task<void> initialise();

    std::unique_ptr<NotificationBackend> m_backend;
    std::optional<QFuture<void>> m_ready; // the one pending or finished set-up
};

namespace AppNotifications {
// The single instance, created on first use with the platform's backend.
DesktopNotifications &instance();
} // namespace AppNotifications
