/*
 * Asks login1 over D-Bus, without blocking, for a lock against sleep and keeps the returned file
 * descriptor for as long as the lock is wanted. Two flags and the descriptor carry the state:
 * start() records the wish and sends the call, the reply handler stores the descriptor or closes
 * it at once if stop() came first, and stop() and the destructor close whatever is held.
 */
#include "loginmanagerkeepalive.h"

#include "base/logging/logger.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
}

LoginManagerKeepAlive::LoginManagerKeepAlive(std::shared_ptr<Logger> logger, QObject *parent)
    : QObject(parent), m_logger(std::move(logger))
{}

LoginManagerKeepAlive::~LoginManagerKeepAlive() { release(); }

void LoginManagerKeepAlive::unavailable(const QString &why)
{
    if (m_saidUnavailable) return;
    m_saidUnavailable = true;
    if (m_logger) m_logger->i(QStringLiteral("[KeepAlive] No login manager to keep the system awake: ") + why);
}

void LoginManagerKeepAlive::start(const QString &body)
{
    m_wanted = true;
    // One request or one lock at a time. A start() that follows a stop() while the call is pending
    // sends nothing new: m_wanted is true again, so the pending reply is kept.
    if (m_fd >= 0 || m_asking) return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        unavailable(QStringLiteral("no system bus"));
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Varnex") << body << QStringLiteral("block");
    m_asking = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_asking = false;
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError()) {
            unavailable(reply.error().message());
            return;
        }
        // The reply closes its own descriptor when it goes away, so a duplicate keeps the lock.
        // Close-on-exec stops child programs from inheriting it and prolonging the lock.
        const int fd = reply.value().isValid() ? ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
        if (fd < 0) {
            unavailable(QStringLiteral("no lock was handed out"));
            return;
        }
        if (!m_wanted) {
            ::close(fd); // stopped while asking
            return;
        }
        m_fd = fd;
        if (m_logger) m_logger->d(QStringLiteral("[KeepAlive] Holding the sleep inhibitor"));
    });
}

void LoginManagerKeepAlive::stop()
{
    m_wanted = false;
    release();
}

void LoginManagerKeepAlive::release()
{
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
    if (m_logger) m_logger->d(QStringLiteral("[KeepAlive] Released the sleep inhibitor"));
}
