/*
 * Shows notifications through a backend that is set up before the first one. show awaits
 * ensureReady, where all callers share the future in m_ready, and then calls the backend. Standard
 * exceptions are logged at both steps and go no further, so a set-up that failed this way still
 * counts as finished: it is not repeated, and show tries the backend anyway.
 */
#include "desktopnotifications.h"

#include "base/logging/debugline.h"
#include "freedesktopnotifications.h"

#include <QCoroFuture>
#include <QPromise>

DesktopNotifications::DesktopNotifications(std::unique_ptr<NotificationBackend> backend) : m_backend(std::move(backend))
{}

QCoro::Task<void> DesktopNotifications::initialise()
{
    const QString applicationName = QStringLiteral("Varnex");
    try {
        co_await m_backend->initialise(applicationName);
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Notifications] desktop setup failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> DesktopNotifications::ensureReady()
{
    if (!m_ready) {
        // Later callers wait on the same set-up instead of starting another.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        // Stored before the co_await, so a call that arrives while set-up is suspended finds the
        // future and waits on it.
        m_ready = promise->future();
        co_await initialise();
        promise->finish();
        co_return;
    }
    co_await *m_ready;
}

QCoro::Task<void> DesktopNotifications::show(QString title, QString body)
{
    co_await ensureReady();
    try {
        co_await m_backend->show(title, body);
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Notifications] desktop notification failed: ") + QString::fromUtf8(e.what()));
    }
}

namespace AppNotifications {
DesktopNotifications &instance()
{
    static DesktopNotifications notifications(std::make_unique<FreedesktopNotifications>());
    return notifications;
}
} // namespace AppNotifications
