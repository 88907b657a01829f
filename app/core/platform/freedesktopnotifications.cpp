/*
 * Sends desktop notifications as D-Bus method calls on the session bus. Both public methods build
 * a message and await `call`, which turns a missing bus or an error reply into an exception, so a
 * caller sees failure only as a throw.
 */
#include "freedesktopnotifications.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>
#include <stdexcept>

namespace {
// Serves as both the service and the interface name in the calls below.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QCoro::Task<QDBusMessage> call(QDBusMessage message)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw std::runtime_error("no session bus");
    // Waits at most 5000 ms; a time-out arrives as an error message and so throws below.
    const QDBusMessage reply = co_await bus.asyncCall(message, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw std::runtime_error((reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString());
    co_return reply;
}
} // namespace

QCoro::Task<void> FreedesktopNotifications::initialise(QString applicationName)
{
    m_applicationName = applicationName;
    // Proves a notification server is there before the first notification.
    const QDBusMessage question =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetServerInformation"));
    co_await call(question);
}

QCoro::Task<void> FreedesktopNotifications::show(QString title, QString body)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The argument types form the signature Notify expects, hence the explicit quint32 and qint32.
    // Id 0 asks for a new notification instead of replacing one, and -1 leaves the expiry to the
    // server.
    message << m_applicationName << quint32(0) << QString() << title << body << QStringList() << QVariantMap()
            << qint32(-1);
    co_await call(message);
}
